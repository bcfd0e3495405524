// Files of the save folder that change as one: the files of a save slot, and with them any other
// file whose change belongs to the same save (flag file 0 with the slot directory).
//
// Each file is first staged: written whole and synced under its temporary name beside its
// target. Commit then writes the slot records of the staged files' numbers (what belongs
// together, see slot_records.h), syncs the folder, writes the commit record durably, renames
// every staged file over its target, syncs the folder and removes the commit record. A crash or
// failure before the commit record is on disk leaves every file as it was (the staged files are
// removed, or swept at the next start); after it, the renames are completed by whoever finds the
// record: a read of a slot, the next commit, or the next start.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/slot_records.h"
#include "platform/file_system.h"

class CSlotCommit {
 public:
  CSlotCommit() = default;
  CSlotCommit(const CSlotCommit&) = delete;
  CSlotCommit& operator=(const CSlotCommit&) = delete;
  ~CSlotCommit();  // abandons what is staged and not committed

  // Stages one file numbered `number` (an engine path in the save folder); the file itself stays
  // as it is until Commit. A file staged again replaces its earlier bytes. False on failure
  // (GetFailedFile and GetFailedError say where and why); what was staged before stays staged.
  bool Stage(uint32_t number, const std::string& enginePath, const std::vector<uint8_t>& bytes);
  // Puts every staged file in place as one. False on failure, with the file and the error.
  bool Commit();
  void Abandon();

  const std::string& GetFailedFile() const { return failedFile_; }  // an engine path
  uint32_t GetFailedError() const { return failedError_; }
  // After a failed Commit: whether its commit record may be on disk, so that the commit is
  // completed later instead of the files keeping their old contents.
  bool IsLeftToComplete() const { return leftToComplete_; }

 private:
  struct StagedFile {
    uint32_t number;
    bool recorded;  // listed in the slot record of its number (the records themselves are not)
    SlotFileSum sum;
    std::unique_ptr<platform::DurableFileWriter> writer;
  };

  bool StageFile(uint32_t number, bool recorded, const std::string& enginePath, const std::vector<uint8_t>& bytes);
  bool StageSlotRecords();
  bool WriteCommitRecord(const std::string& folder);
  void Release();
  bool Fail(const std::string& enginePath);
  // False, with the failure; the staged files are removed (nothing has happened) or kept for the
  // commit record that names them.
  bool AbandonAfterFailure(std::string enginePath, uint32_t error);
  bool ReleaseAfterFailure(std::string enginePath, uint32_t error);

  std::vector<StagedFile> staged_;
  std::string failedFile_;
  uint32_t failedError_ = 0;
  bool leftToComplete_ = false;
};

// Completes a commit that was cut off, when the save folder holds its record. True when no
// commit is left under way; false (LastFileError says why) when it cannot be completed now.
bool FinishInterruptedSlotCommit();

enum class SlotCheck {
  kTogether,       // every file of the slot record is the one its commit wrote
  kUnrecorded,     // no slot record: saved before records were written
  kMixed,          // a file differs from the record or is missing
  kUnreadable,     // a file or the record could not be read
  kDamagedRecord,  // the slot record itself is damaged
  kUnfinished,     // a commit under way could not be completed
};

struct SlotCheckResult {
  SlotCheck check;
  std::string file;  // the engine path the result is about (empty for kTogether, kUnrecorded)
  uint32_t error;    // the file error, for kUnreadable and kUnfinished
};

// Before a file numbered `number` is read: completes a commit that was cut off, then compares
// the files on disk with the slot record of that number.
SlotCheckResult CheckSlotFiles(uint32_t number);
