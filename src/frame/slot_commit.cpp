#include "frame/slot_commit.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "frame/file.h"
#include "frame/win_app.h"
#include "platform/folders.h"
#include "platform/text_codec.h"

namespace {

constexpr int kRecordCount = 2;

// The save folder as a host path, without the trailing '/'.
std::optional<std::string> SaveFolderHost() {
  CWinApp* app = GetApp();
  if (!app) return std::nullopt;
  auto folder = platform::HostPath(app->GetSaveFolder());
  if (!folder) return std::nullopt;
  while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
  return folder;
}

std::string HostFile(const std::string& folder, const std::string& name) { return folder + "/" + name; }

std::string HostOf(const std::string& enginePath) { return platform::HostPath(enginePath).value_or(std::string()); }

// The engine path of a file of the save folder.
std::string EngineFile(const std::string& name) {
  CWinApp* app = GetApp();
  return (app ? app->GetSaveFolder() : std::string()) + platform::Utf8ToCp932(name).value_or(name);
}

std::string FileName(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// What this process knows of a save folder's commits. Only this process writes the folder while
// it runs (it holds the folder's lock), so a folder it settled stays settled until a commit of
// its own is cut off.
enum class FolderState { kUnknown, kSettled, kLeftToComplete };

std::mutex g_stateMutex;
std::map<std::string, FolderState> g_states;

FolderState StateOf(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_stateMutex);
  const auto found = g_states.find(folder);
  return found == g_states.end() ? FolderState::kUnknown : found->second;
}

void SetState(const std::string& folder, FolderState state) {
  std::lock_guard<std::mutex> lock(g_stateMutex);
  g_states[folder] = state;
}

struct RecordOnDisk {
  int which;
  SlotCommitRecord record;
};

// The two commit records, the newer first. A missing or damaged one is none: a record torn while
// it was written belongs to a commit that did not happen. False when one cannot be read.
bool ReadRecords(std::optional<RecordOnDisk>* newer, std::optional<RecordOnDisk>* older, std::string* file) {
  newer->reset();
  older->reset();
  for (int which = 0; which < kRecordCount; ++which) {
    std::vector<uint8_t> bytes;
    SlotCommitRecord record;
    switch (ReadWholeFile(MakeSlotCommitFileName(which), &bytes)) {
      case WholeFileRead::kRead:
        if (!ParseCommitRecord(bytes, &record)) continue;
        break;
      case WholeFileRead::kNotFound:
        continue;
      case WholeFileRead::kNotOpened:
      case WholeFileRead::kNotRead:
        if (file) *file = MakeSlotCommitFileName(which);
        return false;
    }
    RecordOnDisk read{which, std::move(record)};
    if (!*newer || newer->value().record.generation < read.record.generation) {
      *older = std::move(*newer);
      *newer = std::move(read);
    } else {
      *older = std::move(read);
    }
  }
  return true;
}

enum class Wholeness { kWhole, kNotWhole, kUnknown };

// Whether all of a record's commit reached the disk: every staged file is still there or is in
// place (its target is the file the record names). Only a crash before the commit's folder sync
// returned leaves one neither, and then no rename of it has happened.
Wholeness WholenessOf(const std::string& folder, const SlotCommitRecord& record) {
  for (const PendingRename& rename : record.renames) {
    if (platform::FileExists(HostFile(folder, rename.staged))) continue;
    std::vector<uint8_t> bytes;
    switch (platform::ReadWholeHostFile(HostFile(folder, rename.target), 0xFFFFFFFEu, &bytes)) {
      case platform::WholeFileResult::kRead:
        if (SumOfFile(rename.target, bytes) != FindInLedger(record.ledger, rename.target)->sum) {
          return Wholeness::kNotWhole;
        }
        break;
      case platform::WholeFileResult::kNotOpened:
        if (platform::LastFileError() == platform::kErrorFileNotFound) return Wholeness::kNotWhole;
        return Wholeness::kUnknown;
      case platform::WholeFileResult::kNotRead:
        return Wholeness::kUnknown;
    }
  }
  return Wholeness::kWhole;
}

// Renames the staged files of a record that are still there; `renamed` is set when one was.
bool CompleteRenames(const std::string& folder, const SlotCommitRecord& record, bool* renamed) {
  for (const PendingRename& rename : record.renames) {
    const std::string staged = HostFile(folder, rename.staged);
    if (!platform::FileExists(staged)) continue;  // put in place before the commit was cut off
    if (!platform::RenameFile(staged, HostFile(folder, rename.target))) return false;
    *renamed = true;
  }
  return true;
}

// Removes a record whose commit did not happen, and its staged files first.
bool DropRecord(const std::string& folder, const RecordOnDisk& dropped) {
  for (const PendingRename& rename : dropped.record.renames) {
    const std::string staged = HostFile(folder, rename.staged);
    if (platform::FileExists(staged) && !platform::RemoveFile(staged)) return false;
  }
  return platform::RemoveFile(HostOf(MakeSlotCommitFileName(dropped.which))) ||
         platform::LastFileError() == platform::kErrorFileNotFound;
}

// Makes the ledger file say what `ledger` says (when `unlessSaid`, only when it does not already).
// It is not synced: after a crash the start makes it again from the commit record.
bool WriteLedgerFile(const SlotLedger& ledger, bool unlessSaid) {
  const std::vector<uint8_t> wanted = SerializeSlotLedger(ledger);
  const std::string name = MakeSlotLedgerFileName();
  std::vector<uint8_t> bytes;
  if (unlessSaid && ReadWholeFile(name, &bytes) == WholeFileRead::kRead && bytes == wanted) return true;
  return platform::WriteFileInPlace(HostOf(name), wanted.data(), wanted.size(), false);
}

// Completes or drops what the records on disk leave under way and brings the ledger file up to
// date with the newest commit.
bool Settle(const std::string& folder, std::string* file) {
  std::optional<RecordOnDisk> newer, older;
  if (!ReadRecords(&newer, &older, file)) return false;
  if (!newer) return true;
  if (file) *file = MakeSlotCommitFileName(newer->which);
  bool changed = false;
  const SlotCommitRecord* current = &newer->record;
  switch (WholenessOf(folder, newer->record)) {
    case Wholeness::kWhole:
      // The commit before it may have renames left too, when its successor's folder sync did not
      // finish; they go first, as they went first.
      if (older && older->record.generation + 1 == newer->record.generation &&
          !CompleteRenames(folder, older->record, &changed)) {
        if (file) *file = MakeSlotCommitFileName(older->which);
        return false;
      }
      if (!CompleteRenames(folder, newer->record, &changed)) return false;
      break;
    case Wholeness::kNotWhole:
      if (!DropRecord(folder, *newer)) return false;
      changed = true;
      current = nullptr;
      if (older) {
        if (file) *file = MakeSlotCommitFileName(older->which);
        if (!CompleteRenames(folder, older->record, &changed)) return false;
        current = &older->record;
      }
      break;
    case Wholeness::kUnknown:
      return false;
  }
  if (changed && !platform::SyncFolder(folder)) return false;
  if (current && !WriteLedgerFile(current->ledger, true)) {
    if (file) *file = MakeSlotLedgerFileName();
    return false;
  }
  return true;
}

}  // namespace

CSlotCommit::~CSlotCommit() { Abandon(); }

bool CSlotCommit::Stage(uint32_t number, const std::string& enginePath, const std::vector<uint8_t>& bytes) {
  failedFile_.clear();
  failedError_ = 0;
  leftToComplete_ = false;
  const auto folder = SaveFolderHost();
  const auto host = platform::HostPath(enginePath);
  if (!folder || !host || host->substr(0, host->find_last_of('/')) != *folder) {
    // The commit records and the ledger lie in the save folder and name its files only.
    failedFile_ = enginePath;
    failedError_ = platform::kErrorAccessDenied;
    return false;
  }
  const std::string name = FileName(*host);
  std::erase_if(staged_, [&name](const StagedFile& file) { return file.sum.name == name; });
  auto writer = std::make_unique<platform::DurableFileWriter>();
  if (!BeginDurableWrite(*writer, enginePath) || !writer->Write(bytes.data(), bytes.size())) return Fail(enginePath);
  // Synced at the commit, all together: by then the disk has most of the bytes of every file.
  writer->StartSync();
  staged_.push_back({number, SumOfFile(name, bytes), std::move(writer)});
  return true;
}

bool CSlotCommit::Commit() {
  leftToComplete_ = false;
  if (staged_.empty()) return true;
  const auto folder = SaveFolderHost();
  const std::string first = EngineFile(staged_.front().sum.name);
  if (!folder) return AbandonAfterFailure(first, platform::kErrorPathNotFound);
  std::string file;
  if (!FinishInterruptedSlotCommit(&file)) return AbandonAfterFailure(file, platform::LastFileError());
  std::optional<RecordOnDisk> newer, older;
  if (!ReadRecords(&newer, &older, &file)) return AbandonAfterFailure(file, platform::LastFileError());

  SlotCommitRecord record;
  if (newer) {
    record.generation = newer->record.generation + 1;
    record.ledger = newer->record.ledger;
  } else {
    // No record yet (or none left): the ledger file is all that is known of earlier saves.
    record.generation = 1;
    ReadSlotLedger(&record.ledger);
  }
  for (const StagedFile& staged : staged_) {
    record.renames.push_back({FileName(staged.writer->TemporaryPath()), staged.sum.name});
    const auto same = std::find_if(record.ledger.begin(), record.ledger.end(),
                                   [&](const SlotLedgerEntry& entry) { return entry.sum.name == staged.sum.name; });
    if (same != record.ledger.end()) {
      *same = {staged.number, staged.sum};
    } else {
      record.ledger.push_back({staged.number, staged.sum});
    }
  }
  // The staged files are on disk before a record names them.
  for (StagedFile& staged : staged_) {
    if (!staged.writer->Stage()) return AbandonAfterFailure(EngineFile(staged.sum.name), platform::LastFileError());
  }
  // Over the older record: the newer one, which the ledger came from, stays whole until this one is
  // on disk. One folder sync puts the staged files' names and this record there together.
  const int which = newer ? 1 - newer->which : 0;
  const std::vector<uint8_t> bytes = SerializeCommitRecord(record);
  if (!platform::WriteFileInPlace(HostOf(MakeSlotCommitFileName(which)), bytes.data(), bytes.size(), true) ||
      !platform::SyncFolder(*folder)) {
    return RecordNotWritten(*folder, which, platform::LastFileError());
  }
  // From here the commit has happened; what is not done now is done from the record.
  for (StagedFile& staged : staged_) {
    if (!staged.writer->PutInPlace()) {
      SetState(*folder, FolderState::kLeftToComplete);
      return ReleaseAfterFailure(EngineFile(staged.sum.name), platform::LastFileError());
    }
  }
  staged_.clear();
  if (!WriteLedgerFile(record.ledger, false)) {
    SetState(*folder, FolderState::kLeftToComplete);
    return ReleaseAfterFailure(MakeSlotLedgerFileName(), platform::LastFileError());
  }
  return true;
}

bool CSlotCommit::RecordNotWritten(const std::string& folder, int which, uint32_t error) {
  const std::string record = MakeSlotCommitFileName(which);
  const std::string recordHost = HostOf(record);
  // A record that may be on disk whole must be gone for sure before the staged files it names go.
  if (!platform::FileExists(recordHost) || (platform::RemoveFile(recordHost) && platform::SyncFolder(folder))) {
    return AbandonAfterFailure(record, error);
  }
  // The commit may have happened: the staged files stay for whoever completes it or drops it.
  SetState(folder, FolderState::kLeftToComplete);
  return ReleaseAfterFailure(record, error);
}

void CSlotCommit::Abandon() { staged_.clear(); }

void CSlotCommit::Release() {
  for (StagedFile& file : staged_) file.writer->Release();
  staged_.clear();
}

bool CSlotCommit::Fail(const std::string& enginePath) {
  failedFile_ = enginePath;
  failedError_ = platform::LastFileError();
  return false;
}

bool CSlotCommit::AbandonAfterFailure(std::string enginePath, uint32_t error) {
  Abandon();
  failedFile_ = std::move(enginePath);
  failedError_ = error;
  return false;
}

bool CSlotCommit::ReleaseAfterFailure(std::string enginePath, uint32_t error) {
  Release();
  failedFile_ = std::move(enginePath);
  failedError_ = error;
  leftToComplete_ = true;
  return false;
}

bool FinishInterruptedSlotCommit(std::string* file) {
  const auto folder = SaveFolderHost();
  if (!folder || StateOf(*folder) == FolderState::kSettled) return true;
  return RecoverSlotCommits(file);
}

bool RecoverSlotCommits(std::string* file) {
  const auto folder = SaveFolderHost();
  if (!folder) return true;
  const bool settled = Settle(*folder, file);
  SetState(*folder, settled ? FolderState::kSettled : FolderState::kLeftToComplete);
  return settled;
}

LedgerRead ReadSlotLedger(SlotLedger* ledger) {
  ledger->clear();
  std::vector<uint8_t> bytes;
  switch (ReadWholeFile(MakeSlotLedgerFileName(), &bytes)) {
    case WholeFileRead::kRead:
      return ParseSlotLedger(bytes, ledger) ? LedgerRead::kRead : LedgerRead::kDamaged;
    case WholeFileRead::kNotFound:
      return LedgerRead::kNone;
    case WholeFileRead::kNotOpened:
    case WholeFileRead::kNotRead:
      break;
  }
  return LedgerRead::kUnreadable;
}

SlotCheckResult CheckSlotFiles(uint32_t number) {
  std::string file;
  if (!FinishInterruptedSlotCommit(&file)) return {SlotCheck::kUnfinished, file, platform::LastFileError()};
  const std::string ledgerFile = MakeSlotLedgerFileName();
  SlotLedger ledger;
  switch (ReadSlotLedger(&ledger)) {
    case LedgerRead::kRead:
      break;
    case LedgerRead::kNone:
      return {SlotCheck::kUnrecorded, std::string(), 0};
    case LedgerRead::kUnreadable:
      return {SlotCheck::kUnreadable, ledgerFile, platform::LastFileError()};
    case LedgerRead::kDamaged:
      return {SlotCheck::kDamagedRecord, ledgerFile, 0};
  }
  if (!LedgerListsNumber(ledger, number)) return {SlotCheck::kUnrecorded, std::string(), 0};
  std::vector<uint8_t> bytes;
  for (const SlotLedgerEntry& entry : ledger) {
    if (entry.number != number) continue;
    const std::string engineFile = EngineFile(entry.sum.name);
    switch (ReadWholeFile(engineFile, &bytes)) {
      case WholeFileRead::kRead:
        if (SumOfFile(entry.sum.name, bytes) != entry.sum) return {SlotCheck::kMixed, engineFile, 0};
        break;
      case WholeFileRead::kNotFound:
        return {SlotCheck::kMixed, engineFile, 0};
      case WholeFileRead::kNotOpened:
      case WholeFileRead::kNotRead:
        return {SlotCheck::kUnreadable, engineFile, platform::LastFileError()};
    }
  }
  return {SlotCheck::kTogether, std::string(), 0};
}
