// The two small files of the save folder by which a save slot's files change as one.
//
// The slot record "SlotSum%03u.dat" of a file number says what belongs together: the name, size
// and CRC-32 of each file of that number as the last commit left it. A load compares the files
// on disk with it. A slot saved before records were written has none and is not checked.
//
// The commit record "SlotCommit.dat" lies in the save folder only while a commit is under way:
// once it is on disk the commit has happened, and its renames (each staged file over its
// target) are completed by whoever finds it.
//
// Both: four magic bytes, u32 count, the entries, then the CRC-32 of every byte before it;
// little-endian. A slot entry is u8 name length, the name, u32 size, u32 CRC-32; a commit entry
// is u8 length and the staged name, u8 length and the target name. Names are plain file names
// of the save folder.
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
std::vector<uint8_t> SerializeSlotSums(const std::vector<SlotFileSum>& sums);
// False for a damaged record.
bool ParseSlotSums(const std::vector<uint8_t>& bytes, std::vector<SlotFileSum>* sums);

struct PendingRename {
  std::string staged;
  std::string target;
  bool operator==(const PendingRename&) const = default;
};

std::vector<uint8_t> SerializeCommitRecord(const std::vector<PendingRename>& renames);
// False for a damaged record, or one whose names are not plain names of the folder with each
// staged name the temporary name of its target.
bool ParseCommitRecord(const std::vector<uint8_t>& bytes, std::vector<PendingRename>* renames);
