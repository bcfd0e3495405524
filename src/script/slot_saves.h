// Save slots as scripts write and read them.
//
// A script saves a slot in two calls: the save data (library 27 function 0), then the flag file
// of the same number (library 14 function 2). The save data is staged and waits for that flag
// file, and the two commit as one (frame/slot_commit.h). A staged save data that no flag file
// follows is committed alone before anything else reads or writes a file of its number, before
// another slot is saved (another save data or another whole flag file) and when the document
// ends, so that a script that writes only save data loses nothing. When the save data cannot be
// written, the flag file that follows is not written either: the slot keeps its previous save.
//
// Every failed write is a script error "%s が作成出来ません。\n%s" (the file and the reason), and
// a load refuses, with a script error, a slot whose files do not belong together.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/slot_commit.h"

class CSlotSaves {
 public:
  CSlotSaves() = default;
  CSlotSaves(const CSlotSaves&) = delete;
  CSlotSaves& operator=(const CSlotSaves&) = delete;
  ~CSlotSaves() = default;  // a staged save data not committed by then is dropped

  // Library 27 function 0.
  void StageSaveData(uint32_t number, const std::vector<uint8_t>& bytes);
  // Library 14 function 2: committed with the staged save data of the same number. 1 when written.
  int WriteFlagFile(uint32_t number, const std::vector<uint8_t>& bytes);
  // Before a file of the number is read or written by anything else.
  void BeforeAccess(uint32_t number);
  // Commits a staged save data alone (another slot is saved, or the document ends).
  void CommitPending();

 private:
  enum class State { kNone, kStaged, kFailed };

  CSlotCommit staged_;
  State state_ = State::kNone;
  uint32_t number_ = 0;
};

// Tells the player through the script-error path which file of a commit could not be written,
// and why.
void ReportSlotNotWritten(const CSlotCommit& commit);

// Writes one file of the files numbered `number` with its ledger entry; a failure is a script
// error. 1 when written.
int WriteSlotFile(uint32_t number, const std::string& name, const std::vector<uint8_t>& bytes);
// Before a file of the number is read: the files of the number must belong together (a slot saved
// before the ledger was written is taken as it is). False after a script error when not.
bool CanReadSlotFile(uint32_t number, const std::string& name);
