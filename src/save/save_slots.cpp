#include "save/save_slots.h"

#include <algorithm>
#include <utility>

#include "frame/file.h"
#include "frame/interrupted_writes.h"
#include "frame/save_file_names.h"
#include "frame/settings.h"
#include "frame/slot_commit.h"
#include "frame/text_util.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "save/save_directory.h"
#include "save/save_thumbnail.h"
#include "save/slot_file_reader.h"
#include "script/choice_save.h"
#include "script/save_data.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "script/shared_flags.h"
#include "script/slot_saves.h"

using namespace save_slots;

namespace {

constexpr uint32_t kSystemFile = 0;
constexpr uint32_t kNewestAutoSlot = kFirstAutoSlot;
constexpr size_t kSaveStateValues[] = {CScriptFlags::kValueSaveExists, CScriptFlags::kValueContinueExists,
                                       CScriptFlags::kValueQuickSaveExists};

void ReportStoreTooSmall() { ShowScriptError(platform::Sjis("フラグバッファを超えて書き込みを行おうとしています")); }

// The stores must hold the directory and the save-state values.
bool HoldsSaveState(const CScriptFlags& flags) {
  return CSaveDirectory::HoldsDirectory(flags.raw) && flags.values.size() > CScriptFlags::kValueQuickSaveExists;
}

void SetValue(CScriptFlags& flags, size_t index, int32_t value) { flags.values[index] = CScriptValue(value); }

// The names of a slot's files, in the order a rotation moves them.
std::vector<std::string> SlotFileNames(uint32_t slot) {
  const uint32_t number = FileNumberOfSlot(slot);
  return {MakeFlagFileName(number), MakeSaveDataFileName(number), MakeThumbnailFileName(number),
          MakeSelectionFileName(number)};
}

void ReportNotMoved(const std::string& from, const std::string& to) {
  ShowScriptError(Format("%s\nold:%s\nnew:%s", platform::Sjis("ファイル名の変更に失敗しました").c_str(),
                         platform::DisplayPath(from).c_str(), platform::DisplayPath(to).c_str()));
}

void ReportDroppedSave(const std::string& file) {
  ShowScriptError(
      Format(platform::Sjis("%s のセーブは、ファイルが同じ時にセーブされたものではないため、移さずに外しました。").c_str(),
             platform::DisplayPath(file).c_str()));
}

void ReportNotMovable(const std::string& file) {
  ShowScriptError(Format(platform::Sjis("%s を読み込めないため、セーブ出来ませんでした。").c_str(),
                         platform::DisplayPath(file).c_str()));
}

void ReportSlotOutOfRange(uint32_t slot) {
  ShowScriptError(Format(platform::Sjis("セーブの番号 %u は範囲外です").c_str(), slot));
}

void ReportMissing(const std::string& name) {
  ShowScriptError(Format(platform::Sjis("%s が存在しません").c_str(), platform::DisplayPath(name).c_str()));
}

void ReportUnreadable(const std::string& name) {
  ShowScriptError(Format(platform::Sjis("%s を読み込めません").c_str(), platform::DisplayPath(name).c_str()));
}

// Reads one file of a slot into `into`; a missing file is refused unless `missingIsEmpty`. False
// after a script error.
template <typename Store>
bool ReadSlotFile(CSlotFileReader& reader, uint32_t number, const std::string& name, Store& into, bool missingIsEmpty) {
  std::vector<uint8_t> bytes;
  switch (reader.Read(number, name, &bytes)) {
    case CSlotFileReader::Result::kRead:
      if (into.Deserialize(bytes)) return true;
      ReportUnreadable(name);
      return false;
    case CSlotFileReader::Result::kMissing:
      if (missingIsEmpty) return true;
      ReportMissing(name);
      return false;
    case CSlotFileReader::Result::kRefused:
      break;
  }
  return false;
}

enum class SystemFile { kRead, kMissing, kRefused };

// Flag file 0, read once and checked against the ledger that `reader` opened; a refusal is told.
SystemFile ReadSystemFile(CSlotFileReader& reader, CScriptFlags& into) {
  const std::string name = MakeFlagFileName(kSystemFile);
  std::vector<uint8_t> bytes;
  switch (reader.Read(kSystemFile, name, &bytes)) {
    case CSlotFileReader::Result::kRead:
      if (into.Deserialize(bytes)) return SystemFile::kRead;
      ReportUnreadable(name);
      return SystemFile::kRefused;
    case CSlotFileReader::Result::kMissing:
      return SystemFile::kMissing;
    case CSlotFileReader::Result::kRefused:
      break;
  }
  return SystemFile::kRefused;
}

SystemFile ReadSystemFile(CScriptFlags& into) {
  CSlotFileReader reader;
  if (!reader.Open(MakeFlagFileName(kSystemFile))) return SystemFile::kRefused;
  return ReadSystemFile(reader, into);
}

// A slot the directory lists no more: the save-state values follow, as when the player deletes it.
void ForgetSlot(CScriptFlags& flags, uint32_t slot) {
  CSaveDirectory directory(flags.raw);
  if (slot == directory.GetLastNonAutoSlot()) SetValue(flags, CScriptFlags::kValueContinueExists, 0);
  if (slot == directory.GetLastOrdinarySlot()) directory.SetLastOrdinarySlot(0);
  if (slot == kFirstQuickSlot) SetValue(flags, CScriptFlags::kValueQuickSaveExists, 0);
  directory.MarkDeleted(slot);
  if (!directory.AnyUsed(0, kSlotCount)) SetValue(flags, CScriptFlags::kValueSaveExists, 0);
  if (!directory.AnyUsed(kFirstQuickSlot, kRotatedSlots)) SetValue(flags, CScriptFlags::kValueQuickSaveExists, 0);
}

bool FlagFileExists(uint32_t slot) {
  const auto host = platform::HostPath(MakeFlagFileName(FileNumberOfSlot(slot)));
  return host && platform::FileExists(*host);
}

// Saves whose files were taken from the folder (the folder deleted while the game ran, say):
// told once, with the files looked for.
void ReportGoneSaves(const std::vector<std::string>& files) {
  if (files.empty()) return;
  std::string names;
  for (const std::string& file : files) {
    if (!names.empty()) names += platform::Sjis("、");
    names += platform::DisplayPath(file);
  }
  ShowScriptError(Format(platform::Sjis("%s が見つからないため、そのセーブを一覧から外しました。").c_str(), names.c_str()));
}

bool IsFolderInPlace(const std::string& enginePath) {
  const auto host = platform::HostPath(enginePath);
  return host && platform::FolderExists(*host);
}

SaveSlotEntry NewEntry(const std::string* note) {
  const platform::LocalDateTime now = platform::LocalNow();
  SaveSlotEntry entry;
  entry.used = true;
  entry.year = static_cast<uint16_t>(now.year);
  entry.month = static_cast<uint16_t>(now.month);
  entry.day = static_cast<uint16_t>(now.day);
  entry.hour = static_cast<uint16_t>(now.hour);
  entry.minute = static_cast<uint16_t>(now.minute);
  entry.second = static_cast<uint16_t>(now.second);
  if (note) entry.note = *note;
  return entry;
}

}  // namespace

bool CSaveSlots::CommitOrReport(CSlotCommit& commit) {
  const bool committed = commit.Commit();
  if (!committed) ReportSlotNotWritten(commit);
  TellSetAsideSaveFiles();  // a folder found in a file's place
  return committed;
}

bool CSaveSlots::ReadDirectoryInto(CScriptFlags& flags, bool withSaveValues) {
  CScriptFlags file;
  switch (ReadSystemFile(file)) {
    case SystemFile::kMissing:
      return true;  // a folder without flag file 0 has no saves yet: the directory in memory is all there is
    case SystemFile::kRefused:
      return false;
    case SystemFile::kRead:
      break;
  }
  if (!CSaveDirectory::HoldsDirectory(file.raw) || (withSaveValues && !HoldsSaveState(file))) {
    ShowScriptError(platform::Sjis("フラグバッファを超えて読み込もうとしています"));
    return false;
  }
  std::copy_n(file.raw.begin(), kBlockSize, flags.raw.begin());
  // A backlog jump restores the store of an earlier message, when there may have been no save
  // yet; the folder's saves are what the screens must offer.
  if (withSaveValues) {
    for (size_t value : {CScriptFlags::kValueSaveExists, CScriptFlags::kValueContinueExists}) {
      flags.values[value] = file.values[value];
    }
  }
  return true;
}

bool CSaveSlots::ReloadDirectory(bool withSaveValues) {
  if (!stores_.document) return false;
  CScriptFlags& flags = stores_.document->GetFlags();
  if (!HoldsSaveState(flags)) {
    ReportStoreTooSmall();
    return false;
  }
  return ReadDirectoryInto(flags, withSaveValues);
}

bool CSaveSlots::StageSystemFile(CSlotCommit& commit, const CScriptFlags& next, bool mergeSharedFlags) {
  const std::string name = MakeFlagFileName(kSystemFile);
  CScriptFlags file;
  switch (ReadSystemFile(file)) {
    case SystemFile::kMissing:
      file = next;  // the folder's first flag file 0 is the store itself
      break;
    case SystemFile::kRefused:
      return false;
    case SystemFile::kRead:
      break;
  }
  if (!HoldsSaveState(file) || (mergeSharedFlags && file.byteFlags.size() < next.byteFlags.size())) {
    ReportStoreTooSmall();
    return false;
  }
  std::copy_n(next.raw.begin(), kBlockSize, file.raw.begin());
  for (size_t value : kSaveStateValues) file.values[value] = next.values[value];
  if (mergeSharedFlags) {
    shared_flags::MergeIntoSystemFile(file.byteFlags, next.byteFlags, stores_.document->GetSharedFlagsReadEnd());
  }
  if (commit.Stage(kSystemFile, name, file.Serialize())) return true;
  ReportSlotNotWritten(commit);
  return false;
}

bool CSaveSlots::StageRotation(CSlotCommit& commit, CScriptFlags& next, uint32_t firstSlot,
                               std::vector<std::string>* gone) {
  CSaveDirectory directory(next.raw);
  for (uint32_t slot = firstSlot + kRotatedSlots - 1; slot > firstSlot; --slot) {
    const std::vector<std::string> from = SlotFileNames(slot - 1);
    const std::vector<std::string> to = SlotFileNames(slot);
    // Copies get new ledger entries from their bytes: files that did not belong together would
    // pass as a whole save after the move. Such a save drops out of the rotation instead, and the
    // rotation goes on. A save that cannot be read now may be whole: it is not moved, nor the
    // saves under it over it, and this save does not happen.
    const SlotCheckResult checked = CheckSlotFiles(FileNumberOfSlot(slot - 1));
    const SlotCheck check = checked.check;
    if (check == SlotCheck::kUnfinished) {
      ReportNotMoved(from.front(), to.front());
      return false;
    }
    if (check == SlotCheck::kUnreadable) {
      ReportNotMovable(checked.file);
      return false;
    }
    if (directory.IsUsed(slot - 1) && !FlagFileExists(slot - 1)) {
      // The save is gone from the folder: nothing moves, and the list says so.
      gone->push_back(from.front());
      ForgetSlot(next, slot);
      continue;
    }
    std::vector<std::vector<uint8_t>> files(from.size());
    std::vector<bool> present(from.size(), false);
    bool whole = check == SlotCheck::kTogether || check == SlotCheck::kUnrecorded;
    const std::string thumbnail = MakeThumbnailFileName(FileNumberOfSlot(slot - 1));
    for (size_t kind = 0; whole && kind < from.size(); ++kind) {
      if (from[kind] == thumbnail && !IsSlotThumbnailWhole(slot - 1)) {
        // The picture is not the save: a damaged one moves on blank.
        files[kind].assign(save_thumbnail::kBytes, 0);
        present[kind] = true;
        continue;
      }
      switch (ReadWholeFile(from[kind], &files[kind])) {
        case WholeFileRead::kRead:
          present[kind] = true;
          break;
        case WholeFileRead::kNotFound:
          break;  // a file of that kind from an older save stays at the target
        case WholeFileRead::kNotOpened:
        case WholeFileRead::kNotRead:
          if (IsFolderInPlace(from[kind])) {
            whole = false;  // the file is gone: what is left is not the save
            break;
          }
          ReportNotMovable(from[kind]);
          return false;
      }
    }
    if (!whole) {
      ReportDroppedSave(from.front());
      directory.MarkDeleted(slot);
      continue;
    }
    for (size_t kind = 0; kind < from.size(); ++kind) {
      // The copy lands with the new save; until then the slot keeps its own files.
      if (present[kind] && !commit.Stage(FileNumberOfSlot(slot), to[kind], files[kind])) {
        ReportSlotNotWritten(commit);
        return false;
      }
    }
    directory.Copy(slot - 1, slot);
  }
  return true;
}

bool CSaveSlots::StageSlotFiles(CSlotCommit& commit, CScriptFlags& next, uint32_t slot) {
  IStoryState& document = *stores_.document;
  const uint32_t number = FileNumberOfSlot(slot);
  // The flag file is written with the snapshot bit set and the history entry closed, so that the
  // loaded game knows it was restored.
  const bool entryWasOpen = next.TestStatus(CScriptFlags::kStatusEntryOpen);
  next.ClearStatusBits(CScriptFlags::kStatusEntryOpen);
  SetValue(next, CScriptFlags::kValueSaveExists, 1);
  if (slot != kNewestAutoSlot) SetValue(next, CScriptFlags::kValueContinueExists, 1);
  next.SetStatusBits(CScriptFlags::kStatusSnapshot);
  CSaveData& savePoint = document.GetSavePointData();
  document.StoreScriptStack(savePoint);
  const bool staged = commit.Stage(number, MakeSelectionFileName(number), stores_.choices->Serialize()) &&
                      commit.Stage(number, MakeFlagFileName(number), next.Serialize()) &&
                      commit.Stage(number, MakeSaveDataFileName(number), savePoint.Serialize());
  next.ClearStatusBits(CScriptFlags::kStatusSnapshot);
  if (entryWasOpen) next.SetStatusBits(CScriptFlags::kStatusEntryOpen);
  if (!staged) {
    ReportSlotNotWritten(commit);
    return false;
  }
  if (!StageSystemFile(commit, next, true)) return false;
  const std::vector<uint8_t> thumbnail =
      stores_.thumbnail ? stores_.thumbnail() : std::vector<uint8_t>(save_thumbnail::kBytes, 0);
  if (commit.Stage(number, MakeThumbnailFileName(number), thumbnail)) return true;
  ReportSlotNotWritten(commit);
  return false;
}

bool CSaveSlots::Save(uint32_t slot, const std::string* note, Rotation rotation, bool reload) {
  if (slot >= kSlotCount) {
    ReportSlotOutOfRange(slot);
    return false;
  }
  if (!stores_.document || !stores_.choices) return false;
  IStoryState& document = *stores_.document;
  // A script's save of a slot waiting for its flag file lands first, as before any other save.
  document.GetSlotSaves().CommitPending();
  RepairSaveFolderIfPending();
  CScriptFlags& flags = document.GetFlags();
  if (!HoldsSaveState(flags)) {
    ReportStoreTooSmall();
    return false;
  }
  CScriptFlags next = flags;
  if (rotation == Rotation::kQuick) SetValue(next, CScriptFlags::kValueQuickSaveExists, 1);
  if (rotation == Rotation::kAuto) SetValue(next, CScriptFlags::kValueSaveExists, 1);
  // The auto save runs under its guard, which its callers set only when it was 0: the saved game
  // holds the value from before the guard, or once loaded it would skip its next auto save.
  if (rotation == Rotation::kAuto) SetValue(next, CScriptFlags::kValueAutoSaving, 0);
  if (reload && !ReadDirectoryInto(next)) return false;
  CSaveData savePointBefore;
  savePointBefore.Assign(document.GetSavePointData());
  CSlotCommit commit;
  const uint32_t firstRotated = rotation == Rotation::kQuick ? kFirstQuickSlot : kFirstAutoSlot;
  std::vector<std::string> gone;
  if (rotation != Rotation::kNone) {
    // The files to copy are read as the last commit left them.
    std::string unfinished;
    if (!FinishInterruptedSlotCommit(&unfinished)) {
      ShowScriptError(Format(platform::Sjis("中断されたセーブ %s を完了出来ません。\n%s").c_str(),
                             platform::DisplayPath(unfinished).c_str(),
                             FileErrorText(platform::LastFileError()).c_str()));
      return false;
    }
    if (!StageRotation(commit, next, firstRotated, &gone)) return false;
  }
  // Every other save the directory lists must still be in the folder: flag file 0 lists only what
  // a load can find.
  for (uint32_t other = 0; other < kSlotCount; ++other) {
    const bool rotated = rotation != Rotation::kNone && other >= firstRotated && other < firstRotated + kRotatedSlots;
    if (other == slot || rotated || !CSaveDirectory(next.raw).IsUsed(other) || FlagFileExists(other)) continue;
    gone.push_back(MakeFlagFileName(FileNumberOfSlot(other)));
    ForgetSlot(next, other);
  }
  ReportGoneSaves(gone);
  CSaveDirectory directory(next.raw);
  directory.Set(slot, NewEntry(note));
  if (slot < kFirstQuickSlot) directory.SetLastOrdinarySlot(static_cast<uint16_t>(slot));
  if (slot != kNewestAutoSlot) directory.SetLastNonAutoSlot(static_cast<uint16_t>(slot));
  if (!StageSlotFiles(commit, next, slot)) {
    // Storing the script stack changed the save-point table; a save that did not land must not.
    document.GetSavePointData().Assign(savePointBefore);
    return false;
  }
  if (!CommitOrReport(commit)) {
    // A commit whose record reached the disk lands later, from the record: the store in memory
    // says what the folder will say, or a later write of flag file 0 from it would undo the save.
    if (commit.IsLeftToComplete()) {
      flags = std::move(next);
    } else {
      document.GetSavePointData().Assign(savePointBefore);
    }
    return false;
  }
  flags = std::move(next);
  return true;
}

bool CSaveSlots::SaveSlot(uint32_t slot, const std::string* note) { return Save(slot, note, Rotation::kNone, false); }

bool CSaveSlots::QuickSave(bool reload) { return Save(kFirstQuickSlot, nullptr, Rotation::kQuick, reload); }

bool CSaveSlots::AutoSave() { return Save(kNewestAutoSlot, nullptr, Rotation::kAuto, true); }

namespace {

// Carries the running game's shared flags into flag file 0 (shared_flags.h) and writes the file
// back when that changed anything. False when the file could not be read.
bool MergeSharedFlagsInto(CSlotFileReader& reader, CScriptFlags& system, const CScriptFlags& flags, size_t readEnd) {
  if (ReadSystemFile(reader, system) != SystemFile::kRead) return false;
  if (system.byteFlags.size() < flags.byteFlags.size()) {
    ReportStoreTooSmall();
    return true;
  }
  if (shared_flags::MergeIntoSystemFile(system.byteFlags, flags.byteFlags, readEnd)) {
    WriteSlotFile(kSystemFile, MakeFlagFileName(kSystemFile), system.Serialize());
  }
  return true;
}

}  // namespace

bool CSaveSlots::LoadSlot(uint32_t slot) {
  if (slot >= kSlotCount) {
    ReportSlotOutOfRange(slot);
    return false;
  }
  if (!stores_.document || !stores_.choices) return false;
  IStoryState& document = *stores_.document;
  const uint32_t number = FileNumberOfSlot(slot);
  CScriptFlags& flags = document.GetFlags();
  document.GetSlotSaves().CommitPending();
  const std::string flagFile = MakeFlagFileName(number);
  // One look at the ledger serves flag file 0 and the slot: writing flag file 0 back changes only
  // what it says of that file.
  CSlotFileReader reader;
  if (!reader.Open(flagFile)) return false;
  // The shared flags of the game that ends go into flag file 0 before the loaded game's replace
  // them; a failure is told and the load goes on.
  CScriptFlags system;
  const bool systemRead = MergeSharedFlagsInto(reader, system, flags, document.GetSharedFlagsReadEnd());
  // Every file is read into a copy; the game changes only once all of them were read.
  CChoiceSave choices;
  CSaveData saveData;
  CScriptFlags loaded;
  if (!ReadSlotFile(reader, number, MakeSelectionFileName(number), choices, false) ||
      !ReadSlotFile(reader, number, MakeSaveDataFileName(number), saveData, true) ||
      !ReadSlotFile(reader, number, flagFile, loaded, false)) {
    return false;
  }
  // The picture is not part of the save: a damaged one is told, and the load goes on.
  if (!IsSlotThumbnailWhole(slot)) {
    ShowScriptError(Format(platform::Sjis("%s が壊れているため、画像なしで読み込みます。").c_str(),
                           platform::DisplayPath(MakeThumbnailFileName(number)).c_str()));
  }
  // The quick-save flag is the folder's, not the slot's.
  if (systemRead && loaded.values.size() > CScriptFlags::kValueQuickSaveExists &&
      system.values.size() > CScriptFlags::kValueQuickSaveExists) {
    loaded.values[CScriptFlags::kValueQuickSaveExists] = system.values[CScriptFlags::kValueQuickSaveExists];
  }
  // What the player unlocked, saw or read stays unlocked, seen and read in the loaded game.
  shared_flags::KeepRunning(loaded.byteFlags, flags.byteFlags);
  *stores_.choices = std::move(choices);
  document.GetSavePointData().Assign(saveData);
  document.GetSaveData().Assign(std::move(saveData));
  flags = std::move(loaded);
  if (stores_.settings) stores_.settings->SetOneMes(false);
  throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
}

bool CSaveSlots::Continue() {
  if (!stores_.document) return false;
  CScriptFlags system = stores_.document->GetFlags();
  if (!HoldsSaveState(system)) {
    ReportStoreTooSmall();
    return false;
  }
  if (!ReadDirectoryInto(system)) return false;
  // The slot number comes from a file: one past the directory is refused, not loaded.
  return LoadSlot(CSaveDirectory(system.raw).GetLastNonAutoSlot());
}

bool CSaveSlots::WriteSystemFile(CScriptFlags& next) {
  CSlotCommit commit;
  if (!StageSystemFile(commit, next, false)) return false;
  const bool committed = CommitOrReport(commit);
  // As after a save: a commit left to complete lands later, and the store says so now.
  if (committed || commit.IsLeftToComplete()) stores_.document->GetFlags() = std::move(next);
  return committed;
}

bool CSaveSlots::DeleteSlot(uint32_t slot) {
  if (!stores_.document || slot >= kFirstAutoSlot) return false;
  const CScriptFlags& flags = stores_.document->GetFlags();
  if (!HoldsSaveState(flags)) return false;
  CScriptFlags next = flags;
  if (!CSaveDirectory(next.raw).IsUsed(slot)) return false;
  ForgetSlot(next, slot);
  return WriteSystemFile(next);
}

bool CSaveSlots::DeleteAll() {
  if (!stores_.document) return false;
  const CScriptFlags& flags = stores_.document->GetFlags();
  if (!HoldsSaveState(flags)) {
    ReportStoreTooSmall();
    return false;
  }
  CScriptFlags next = flags;
  CSaveDirectory directory(next.raw);
  directory.SetLastOrdinarySlot(0);
  for (uint32_t slot = 0; slot < kSlotCount; ++slot) directory.MarkDeleted(slot);
  for (size_t value : kSaveStateValues) SetValue(next, value, 0);
  return WriteSystemFile(next);
}

