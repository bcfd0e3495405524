// The records of the save folder by which the files of a save slot change as one and a load
// knows them for one save's.
//
// The ledger "SlotSums.dat" says what belongs together: the file number (a slot's, or 0 for flag
// file 0 with the save directory), name, size and CRC-32C of every file as the last commit left
// it. A load compares the files on disk with it; a file number it does not list (saved before
// the ledger was written) is not checked.
//
// A commit record holds one commit: its generation (one more than the commit before), its renames
// (each staged file's temporary name and its target) and the ledger as it is once they are done.
// Two of them, "SlotCommitA.dat" and "SlotCommitB.dat", take turns: a commit writes its record
// over the older one, so that the newer one, from which its ledger was made, stays whole until
// the new one is on disk. The newest whole record is the durable ledger; "SlotSums.dat" is made
// from it and made again whenever the two differ.
//
// Both formats, little-endian: four magic bytes ("VSL2" ledger, "VSC2" commit record), then
//   ledger: u32 count, that many entries of u32 number, u8 name length, the name, u32 size, u32 CRC
//   commit record: u32 generation, u32 rename count, that many renames of u8 length and the staged
//     name, u8 length and the target name, then the ledger's count and entries
// and last the CRC-32C of every byte before it. Names are plain file names of the save folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SlotFileSum {
  std::string name;
  uint32_t size = 0;
  uint32_t crc = 0;
  bool operator==(const SlotFileSum&) const = default;
};

SlotFileSum SumOfFile(const std::string& name, const std::vector<uint8_t>& bytes);

struct SlotLedgerEntry {
  uint32_t number = 0;
  SlotFileSum sum;
  bool operator==(const SlotLedgerEntry&) const = default;
};
using SlotLedger = std::vector<SlotLedgerEntry>;

// The entry of a file name; null when the ledger does not list it.
const SlotLedgerEntry* FindInLedger(const SlotLedger& ledger, const std::string& name);
// Whether the ledger lists any file of the number.
bool LedgerListsNumber(const SlotLedger& ledger, uint32_t number);

std::vector<uint8_t> SerializeSlotLedger(const SlotLedger& ledger);
// False for a damaged ledger.
bool ParseSlotLedger(const std::vector<uint8_t>& bytes, SlotLedger* ledger);

struct PendingRename {
  std::string staged;
  std::string target;
  bool operator==(const PendingRename&) const = default;
};

struct SlotCommitRecord {
  uint32_t generation = 0;
  std::vector<PendingRename> renames;
  SlotLedger ledger;
  bool operator==(const SlotCommitRecord&) const = default;
};

std::vector<uint8_t> SerializeCommitRecord(const SlotCommitRecord& record);
// False for a damaged record, or one whose names are not plain names of the folder with each
// staged name the temporary name of its target and each target listed in the ledger.
bool ParseCommitRecord(const std::vector<uint8_t>& bytes, SlotCommitRecord* record);
