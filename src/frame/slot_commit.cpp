#include "frame/slot_commit.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "frame/file.h"
#include "frame/save_file_names.h"
#include "frame/set_aside.h"
#include "frame/text_util.h"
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

std::mutex g_setAsideMutex;
std::vector<std::string> g_setAside;  // engine paths of the kept copies, not yet told
std::vector<std::string> g_remade;    // engine paths of files made again where none was, not yet told

bool SetAside(const std::string& hostPath, std::string* keptEnginePath = nullptr) {
  const std::optional<std::string> kept = SetAsideDamagedFile(hostPath);
  if (!kept) return false;
  std::lock_guard<std::mutex> lock(g_setAsideMutex);
  g_setAside.push_back(EngineFile(FileName(*kept)));
  if (keptEnginePath) *keptEnginePath = g_setAside.back();
  return true;
}

// Renames `from` over `to`; a folder in the target's place is set aside first.
bool RenameOverTarget(const std::string& from, const std::string& to) {
  if (platform::RenameFile(from, to)) return true;
  if (!platform::FolderExists(to) || !SetAside(to)) return false;
  return platform::RenameFile(from, to);
}

struct RecordOnDisk {
  int which;
  SlotCommitRecord record;
};

// How a look at the folder takes a damaged or unreadable bookkeeping file: the start sets it
// aside and makes it again from the rest; later in the run a read that fails may be passing, and
// the operation fails instead.
enum class Damaged { kSetAside, kFail };

// The two commit records, the newer first. A missing one is none. A damaged one is none too: a
// record torn while it was written belongs to a commit that did not happen, and one damaged since
// is no use; at the start it is set aside, as is one that cannot be read, so that the next commit
// writes a whole one in its place. False when one cannot be read (later in the run) or set aside.
bool ReadRecords(std::optional<RecordOnDisk>* newer, std::optional<RecordOnDisk>* older, std::string* file,
                 Damaged damaged = Damaged::kFail) {
  newer->reset();
  older->reset();
  for (int which = 0; which < kRecordCount; ++which) {
    std::vector<uint8_t> bytes;
    SlotCommitRecord record;
    const std::string name = MakeSlotCommitFileName(which);
    const WholeFileRead read = ReadWholeFile(name, &bytes);
    if (read == WholeFileRead::kNotFound) continue;
    if (read != WholeFileRead::kRead || !ParseCommitRecord(bytes, &record)) {
      if (damaged == Damaged::kFail && read == WholeFileRead::kRead) continue;
      if (damaged == Damaged::kSetAside && SetAside(HostOf(name))) continue;
      if (file) *file = name;
      return false;
    }
    RecordOnDisk found{which, std::move(record)};
    if (!*newer || newer->value().record.generation < found.record.generation) {
      *older = std::move(*newer);
      *newer = std::move(found);
    } else {
      *older = std::move(found);
    }
  }
  return true;
}

// Whether all of a record's commit reached the disk. Its renames begin only after the folder
// sync that puts every staged file there, so a staged file that is gone was either put in place
// or lost to a crash before that sync, and then no rename of the commit has happened and every
// target is still the version before it. A target that is that earlier version (or missing
// where there was none) shows the commit did not happen; one that is the record's version, or
// neither (damaged or replaced since), does not: one damaged file must not undo a whole commit of
// other files. A target that holds the record's version where the version before was another
// shows that the renames were made, and then the commit did happen, whatever another target
// shows: a file missing or old after its rename is that file's own fault (its slot is found
// mixed when read), not a commit to undo. `older` is the commit before it, when known, whose
// ledger it started from.
// When the commit before still has a staged file, this one's renames have not begun either (they
// come after its folder sync, which put the earlier renames on disk): a staged file gone was lost.
bool IsWhole(const std::string& folder, const SlotCommitRecord& record, const SlotCommitRecord* older) {
  const SlotLedger* before = older ? &older->ledger : nullptr;
  const bool renamesBegun =
      !older || std::none_of(older->renames.begin(), older->renames.end(), [&](const PendingRename& rename) {
        return platform::FileExists(HostFile(folder, rename.staged));
      });
  bool renamesShown = false;
  bool earlierShown = false;
  for (const PendingRename& rename : record.renames) {
    if (platform::FileExists(HostFile(folder, rename.staged))) continue;
    if (!renamesBegun) return false;
    const SlotFileSum& after = FindInLedger(record.ledger, rename.target)->sum;
    const SlotLedgerEntry* earlier = before ? FindInLedger(*before, rename.target) : nullptr;
    std::vector<uint8_t> bytes;
    switch (platform::ReadWholeHostFile(HostFile(folder, rename.target), 0xFFFFFFFEu, &bytes)) {
      case platform::WholeFileResult::kRead: {
        const SlotFileSum sum = SumOfFile(rename.target, bytes);
        if (sum == after) {
          if (earlier && earlier->sum != after) renamesShown = true;
          break;
        }
        // With nothing known of the version before, a target unlike the record's is taken for it.
        if (!before || (earlier && sum == earlier->sum)) earlierShown = true;
        break;
      }
      case platform::WholeFileResult::kNotOpened:
        if (platform::LastFileError() == platform::kErrorFileNotFound && !earlier) earlierShown = true;
        break;
      case platform::WholeFileResult::kNotRead:
        break;  // unreadable: it tells nothing either way
    }
  }
  return renamesShown || !earlierShown;
}

// Renames the staged files of a record that are still there; `renamed` is set when one was.
bool CompleteRenames(const std::string& folder, const SlotCommitRecord& record, bool* renamed) {
  for (const PendingRename& rename : record.renames) {
    const std::string staged = HostFile(folder, rename.staged);
    if (!platform::FileExists(staged)) continue;  // put in place before the commit was cut off
    if (!RenameOverTarget(staged, HostFile(folder, rename.target))) return false;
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

// Makes the ledger file say what `ledger` says. It is not synced: after a crash the start makes it
// again from the commit record.
bool WriteLedgerFile(const SlotLedger& ledger) {
  const std::vector<uint8_t> bytes = SerializeSlotLedger(ledger);
  return platform::WriteFileInPlace(HostOf(MakeSlotLedgerFileName()), bytes.data(), bytes.size(), false);
}

// The ledger from the newest record and the ledger file. The file may be newer than the record,
// when the record of the commit that wrote it was set aside or lost, or older, when a commit was
// cut off before it wrote the file. Each file keeps the entry, of either, that the file on disk
// matches, so that neither a whole save nor a commit that never happened is mistaken.
SlotLedger MergedLedger(const SlotLedger& record, const SlotLedger& file) {
  SlotLedger merged = record;
  for (const SlotLedgerEntry& entry : file) {
    const auto same = std::find_if(merged.begin(), merged.end(),
                                   [&](const SlotLedgerEntry& other) { return other.sum.name == entry.sum.name; });
    if (same != merged.end() && *same == entry) continue;
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(EngineFile(entry.sum.name), &bytes) != WholeFileRead::kRead ||
        SumOfFile(entry.sum.name, bytes) != entry.sum) {
      continue;
    }
    if (same != merged.end()) {
      *same = entry;
    } else {
      merged.push_back(entry);
    }
  }
  return merged;
}

// Brings the ledger file up to date with the newest commit, `current` (none: no record is left,
// and the ledger file is all that is known). A damaged or unreadable one is set aside first: made
// again from the record, or, without one, gone, so that loads find nothing recorded instead of
// refusing every slot.
bool SettleLedgerFile(const SlotCommitRecord* current, Damaged damaged) {
  const std::string name = MakeSlotLedgerFileName();
  SlotLedger onDisk;
  SlotLedger wanted = current ? current->ledger : SlotLedger();
  switch (ReadSlotLedger(&onDisk)) {
    case LedgerRead::kRead:
      if (!current || onDisk == wanted) return true;
      wanted = MergedLedger(current->ledger, onDisk);
      if (onDisk == wanted) return true;
      break;
    case LedgerRead::kNone:
      if (!current) return true;
      break;
    case LedgerRead::kUnreadable:
      if (damaged == Damaged::kFail) return false;
      [[fallthrough]];
    case LedgerRead::kDamaged:
      if (damaged == Damaged::kSetAside && !SetAside(HostOf(name))) return false;
      if (!current) return true;
      break;
  }
  return WriteLedgerFile(wanted);
}

// Completes or drops what the records on disk leave under way and brings the ledger file up to
// date with the newest commit.
bool Settle(const std::string& folder, std::string* file, Damaged damaged) {
  std::optional<RecordOnDisk> newer, older;
  if (!ReadRecords(&newer, &older, file, damaged)) return false;
  bool changed = false;
  const SlotCommitRecord* current = nullptr;
  if (newer) {
    if (file) *file = MakeSlotCommitFileName(newer->which);
    const bool olderIsBefore = older && older->record.generation + 1 == newer->record.generation;
    if (IsWhole(folder, newer->record, olderIsBefore ? &older->record : nullptr)) {
      // The commit before it may have renames left too, when its successor's folder sync did not
      // finish; they go first, as they went first.
      if (olderIsBefore && !CompleteRenames(folder, older->record, &changed)) {
        if (file) *file = MakeSlotCommitFileName(older->which);
        return false;
      }
      if (!CompleteRenames(folder, newer->record, &changed)) return false;
      current = &newer->record;
    } else {
      if (!DropRecord(folder, *newer)) return false;
      changed = true;
      if (older) {
        if (file) *file = MakeSlotCommitFileName(older->which);
        if (!CompleteRenames(folder, older->record, &changed)) return false;
        current = &older->record;
      }
    }
  }
  if (changed && !platform::SyncFolder(folder)) return false;
  if (!SettleLedgerFile(current, damaged)) {
    if (file) *file = MakeSlotLedgerFileName();
    return false;
  }
  return true;
}

}  // namespace

bool SetAsideSaveFile(const std::string& enginePath, std::string* kept) {
  const auto host = platform::HostPath(enginePath);
  return host && SetAside(*host, kept);
}

bool PutBackSetAsideSaveFile(const std::string& kept, const std::string& enginePath) {
  const auto keptHost = platform::HostPath(kept);
  const auto host = platform::HostPath(enginePath);
  if (!keptHost || !host || !platform::RenameFileWithoutReplacing(*keptHost, *host)) return false;
  std::lock_guard<std::mutex> lock(g_setAsideMutex);
  std::erase(g_setAside, kept);
  return true;
}

void NoteRemadeSaveFile(const std::string& enginePath) {
  std::lock_guard<std::mutex> lock(g_setAsideMutex);
  g_remade.push_back(enginePath);
}

std::vector<std::string> TakeSetAsideSaveFiles() {
  std::lock_guard<std::mutex> lock(g_setAsideMutex);
  g_remade.clear();
  return std::exchange(g_setAside, {});
}

namespace {

std::string JoinedDisplayPaths(const std::vector<std::string>& files) {
  std::string names;
  for (const std::string& file : files) {
    if (!names.empty()) names += platform::Sjis("、");
    names += platform::DisplayPath(file);
  }
  return names;
}

}  // namespace

void TellSetAsideSaveFiles() {
  std::vector<std::string> remade;
  {
    std::lock_guard<std::mutex> lock(g_setAsideMutex);
    remade = std::exchange(g_remade, {});
  }
  const std::vector<std::string> kept = TakeSetAsideSaveFiles();
  std::string text;
  if (!kept.empty()) {
    text = Format(platform::Sjis("壊れていたセーブの管理ファイルを %s として残し、残りのファイルから作り直しました。").c_str(),
                  JoinedDisplayPaths(kept).c_str());
  }
  if (!remade.empty()) {
    text += Format(platform::Sjis("%s が見つからないため、残りのセーブファイルから作り直しました。").c_str(),
                   JoinedDisplayPaths(remade).c_str());
  }
  if (!text.empty()) ShowAppError(text, 0);
}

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
  if (staged_.empty() && unlisted_.empty()) return true;
  const auto folder = SaveFolderHost();
  const std::string first = staged_.empty() ? MakeSlotLedgerFileName() : EngineFile(staged_.front().sum.name);
  if (!folder) return AbandonAfterFailure(first, platform::kErrorPathNotFound);
  std::string file;
  if (!FinishInterruptedSlotCommit(&file)) return AbandonAfterFailure(file, platform::LastFileError());
  std::optional<RecordOnDisk> newer, older;
  if (!ReadRecords(&newer, &older, &file)) return AbandonAfterFailure(file, platform::LastFileError());

  SlotCommitRecord record;
  if (newer) {
    record.generation = newer->record.generation + 1;
    record.ledger = newer->record.ledger;
    // The commit after this record may have lost its own (set aside damaged, or gone) and left
    // its entries in the ledger file only: its saves stay whole.
    SlotLedger onDisk;
    if (ReadSlotLedger(&onDisk) == LedgerRead::kRead && onDisk != record.ledger) {
      record.ledger = MergedLedger(record.ledger, onDisk);
    }
  } else {
    // No record yet (or none left): the ledger file is all that is known of earlier saves.
    record.generation = 1;
    ReadSlotLedger(&record.ledger);
  }
  for (uint32_t number : unlisted_) {
    std::erase_if(record.ledger, [number](const SlotLedgerEntry& entry) { return entry.number == number; });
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
    if (!PutInPlace(*staged.writer)) {
      SetState(*folder, FolderState::kLeftToComplete);
      return ReleaseAfterFailure(EngineFile(staged.sum.name), platform::LastFileError());
    }
  }
  staged_.clear();
  unlisted_.clear();
  if (!WriteLedgerFile(record.ledger)) {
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

bool CSlotCommit::PutInPlace(platform::DurableFileWriter& writer) {
  if (writer.PutInPlace()) return true;
  if (!platform::FolderExists(writer.TargetPath()) || !SetAside(writer.TargetPath())) return false;
  return writer.PutInPlace();
}

void CSlotCommit::Abandon() {
  staged_.clear();
  unlisted_.clear();
}

void CSlotCommit::Release() {
  for (StagedFile& file : staged_) file.writer->Release();
  staged_.clear();
  unlisted_.clear();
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

namespace {

bool SettleFolder(std::string* file, Damaged damaged) {
  const auto folder = SaveFolderHost();
  if (!folder) return true;
  const bool settled = Settle(*folder, file, damaged);
  SetState(*folder, settled ? FolderState::kSettled : FolderState::kLeftToComplete);
  return settled;
}

}  // namespace

bool FinishInterruptedSlotCommit(std::string* file) {
  const auto folder = SaveFolderHost();
  if (!folder || StateOf(*folder) == FolderState::kSettled) return true;
  // A folder not yet looked at in this run is looked at as the start does.
  return SettleFolder(file, StateOf(*folder) == FolderState::kUnknown ? Damaged::kSetAside : Damaged::kFail);
}

bool RecoverSlotCommits(std::string* file) { return SettleFolder(file, Damaged::kSetAside); }

std::string RecordedSlotFileName(const std::string& enginePath) { return FileName(HostOf(enginePath)); }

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
  const std::string thumbnail = FileName(HostOf(MakeThumbnailFileName(number)));
  std::vector<uint8_t> bytes;
  for (const SlotLedgerEntry& entry : ledger) {
    if (entry.number != number || entry.sum.name == thumbnail) continue;
    const std::string engineFile = EngineFile(entry.sum.name);
    switch (ReadWholeFile(engineFile, &bytes)) {
      case WholeFileRead::kRead:
        if (SumOfFile(entry.sum.name, bytes) != entry.sum) return {SlotCheck::kMixed, engineFile, 0};
        break;
      case WholeFileRead::kNotFound:
        return {SlotCheck::kMixed, engineFile, 0};
      case WholeFileRead::kNotOpened:
      case WholeFileRead::kNotRead:
        // A folder in the file's place is the file gone; anything else may pass.
        if (platform::FolderExists(HostOf(engineFile))) return {SlotCheck::kMixed, engineFile, 0};
        return {SlotCheck::kUnreadable, engineFile, platform::LastFileError()};
    }
  }
  return {SlotCheck::kTogether, std::string(), 0};
}
