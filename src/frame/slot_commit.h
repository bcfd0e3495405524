// Files of the save folder that change as one: the files of a save slot, and with them any other
// file whose change belongs to the same save (flag file 0 with the slot directory).
//
// Each file is first staged: written whole under its temporary name beside its target, its bytes
// set on their way to the disk. Commit syncs every staged file, then writes its commit record (the
// renames and the ledger as it will be, see slot_records.h) over the older of the two records and
// syncs it, and syncs the folder once: from then on the staged files, their names and the record
// are on disk, and the commit has happened.
// It renames every staged file over its target and writes the ledger file for loads to read.
//
// A crash or failure before the folder sync has returned leaves every file as it was, or the new
// ones when all of the commit reached the disk anyway: a record whose staged files did not all get
// there is known by a staged file missing while its target is not the file the record names, and
// is dropped with its staged files; renames begin only after the sync. After it the renames are
// completed by whoever finds the record: a read of a slot or the next commit when this process
// was the one cut off, the next start otherwise. Completing is idempotent: a staged file that is
// gone was put in place already. The renames need no folder sync of their own: the record stays
// whole until the commit after next writes over it, and the next commit's folder sync puts them on
// disk before its own renames begin; when a crash comes first, the start completes them from the
// record (those of the commit before the newest first, as they went first).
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
  // The commit also takes every file of `number` out of the ledger: what was there is gone and
  // nothing takes its place (a damaged file set aside with nothing to make it again from).
  void Unlist(uint32_t number) { unlisted_.push_back(number); }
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
    SlotFileSum sum;
    std::unique_ptr<platform::DurableFileWriter> writer;
  };

  void Release();
  // Renames the staged file over its target; a folder in the target's place is set aside first.
  static bool PutInPlace(platform::DurableFileWriter& writer);
  bool Fail(const std::string& enginePath);
  // False after the record could not be written or synced: the staged files are removed once the
  // record is gone for sure, else kept for whoever finds it.
  bool RecordNotWritten(const std::string& folder, int which, uint32_t error);
  // False, with the failure; the staged files are removed (nothing has happened) or kept for the
  // commit record that names them.
  bool AbandonAfterFailure(std::string enginePath, uint32_t error);
  bool ReleaseAfterFailure(std::string enginePath, uint32_t error);

  std::vector<StagedFile> staged_;
  std::vector<uint32_t> unlisted_;
  std::string failedFile_;
  uint32_t failedError_ = 0;
  bool leftToComplete_ = false;
};

// Completes a commit that was cut off, when the save folder may hold one: the first time this
// process looks at the folder and after a commit of its own was left to complete. True when no
// commit is left under way; false when it cannot be completed now (LastFileError says why and
// `file`, when given, which file as an engine path).
bool FinishInterruptedSlotCommit(std::string* file = nullptr);
// The same from what the folder holds, whatever this process knows of it: the start does this
// before anything reads the folder.
bool RecoverSlotCommits(std::string* file = nullptr);

// A damaged bookkeeping file of the save folder (a commit record, the ledger, flag file 0), or
// anything in the place of a file a commit puts there, is kept under another name (see
// set_aside.h) and made again from what is whole. These are the kept files' engine paths since
// the last call, for the player to be told of once.
// Moves it and notes it; false on failure. `kept`, when given, takes the kept copy's engine path.
bool SetAsideSaveFile(const std::string& enginePath, std::string* kept = nullptr);
// Undoes a set-aside whose replacement could not be made: the kept copy takes its name again
// (only while nothing else has it) and is no longer noted. False when it could not.
bool PutBackSetAsideSaveFile(const std::string& kept, const std::string& enginePath);
// Notes a file that was gone and was made again.
void NoteRemadeSaveFile(const std::string& enginePath);
std::vector<std::string> TakeSetAsideSaveFiles();
// Tells the player in one line which files were set aside or made again, when any were.
void TellSetAsideSaveFiles();

enum class SlotCheck {
  kTogether,       // every file the ledger lists for the number is the one its commit wrote
  kUnrecorded,     // the ledger lists no file of the number: saved before it was written
  kMixed,          // a file differs from the ledger or is missing
  kUnreadable,     // a file or the ledger could not be read
  kDamagedRecord,  // the ledger itself is damaged
  kUnfinished,     // a commit under way could not be completed
};

struct SlotCheckResult {
  SlotCheck check;
  std::string file;  // the engine path the result is about (empty for kTogether, kUnrecorded)
  uint32_t error;    // the file error, for kUnreadable and kUnfinished
};

// Before a file numbered `number` is read: completes a commit that was cut off, then compares
// the files on disk with what the ledger says of that number. The thumbnail is not part of the
// save: a damaged one leaves the rest loadable (the picture is shown blank).
SlotCheckResult CheckSlotFiles(uint32_t number);

// The plain name the ledger lists a file of the save folder by (an engine path given).
std::string RecordedSlotFileName(const std::string& enginePath);

enum class LedgerRead { kRead, kNone, kUnreadable, kDamaged };
// The ledger file as loads read it (kNone: not there, nothing is recorded).
LedgerRead ReadSlotLedger(SlotLedger* ledger);
