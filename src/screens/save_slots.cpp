/*
 * Saves, loads and deletes slots so that a save or deletion that fails leaves the document's flags
 * untouched. The work is done on a copy of the flags, whose raw bytes begin with the save
 * directory; the files are staged in one CSlotCommit, and the copy replaces the document's flags
 * only once the commit has succeeded. Flag file 0 carries the directory and the save-state values
 * for the whole folder, so it is staged with each save and deletion. Loading reads the files it
 * needs into locals before the document changes, and a load that succeeds leaves by an exception.
 */
#include "screens/save_slots.h"

#include <algorithm>
#include <utility>

#include "frame/file.h"
#include "frame/slot_commit.h"
#include "frame/text_util.h"
#include "frame/win_app.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "screens/save_directory.h"
#include "screens/save_thumbnail.h"
#include "script/choice_save.h"
#include "script/func_flag.h"
#include "script/func_save.h"
#include "script/func_select.h"
#include "script/save_data.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "script/slot_saves.h"

using namespace save_slots;

namespace {

constexpr uint32_t kSystemFile = 0;
constexpr uint32_t kNewestAutoSlot = kFirstAutoSlot;
// The values that travel with the directory: StageSystemFile copies them into flag file 0, and
// DeleteAll zeroes them.
constexpr size_t kSaveStateValues[] = {CScriptFlags::kValueSaveExists, CScriptFlags::kValueContinueExists,
                                       CScriptFlags::kValueQuickSaveExists};

void ReportStoreTooSmall() { ShowScriptError(platform::Sjis("フラグバッファを超えて書き込みを行おうとしています")); }

// The stores must hold the directory and the save-state values.
bool HoldsSaveState(const CScriptFlags& flags) {
  // Only the quick-save index is tested, so the other save-state values are covered as long as
  // their indexes are lower. The test is strict because an index of 7 needs 8 values.
  return CSaveDirectory::HoldsDirectory(flags.raw) && flags.values.size() > CScriptFlags::kValueQuickSaveExists;
}

// Does no range check of its own; callers test HoldsSaveState on the store first.
void SetValue(CScriptFlags& flags, size_t index, int32_t value) { flags.values[index] = CScriptValue(value); }

// The names of a slot's files, in the order a rotation moves them.
std::vector<std::string> SlotFileNames(uint32_t slot) {
  // StageRotation pairs the source and target names by position, so the order must be the same for
  // every slot.
  const uint32_t number = FileNumberOfSlot(slot);
  return {MakeFlagFileName(number), MakeSaveDataFileName(number), MakeThumbnailFileName(number),
          MakeSelectionFileName(number)};
}

void ReportNotMoved(const std::string& from, const std::string& to) {
  ShowScriptError(Format("%s\nold:%s\nnew:%s", platform::Sjis("ファイル名の変更に失敗しました").c_str(),
                         platform::DisplayPath(from).c_str(), platform::DisplayPath(to).c_str()));
}

void ReportSlotOutOfRange(uint32_t slot) {
  ShowScriptError(Format(platform::Sjis("セーブの番号 %u は範囲外です").c_str(), slot));
}

// Quick and auto saves pass a null note, which leaves the entry's note at its default.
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
  if (commit.Commit()) return true;
  ReportSlotNotWritten(commit);
  return false;
}

// Expects the caller to have checked that the target's raw bytes hold the directory. Returning
// true may mean that nothing was read, and on false the target is unchanged.
bool CSaveSlots::ReadDirectoryInto(CScriptFlags& flags) {
  std::vector<uint8_t> bytes;
  // A folder without flag file 0 has no saves yet: the directory in memory is all there is.
  if (ReadWholeFile(MakeFlagFileName(kSystemFile), &bytes) == WholeFileRead::kNotFound) return true;
  CScriptFlags file;
  if (!CFuncFlag().LoadFlagFile(kSystemFile, &file)) return false;
  if (!CSaveDirectory::HoldsDirectory(file.raw)) {
    ShowScriptError(platform::Sjis("フラグバッファを超えて読み込もうとしています"));
    return false;
  }
  // Only the directory block is taken from the file. Values, status bits and byte flags stay those
  // of the running game, so a value set before the reload survives it.
  std::copy_n(file.raw.begin(), kBlockSize, flags.raw.begin());
  return true;
}

bool CSaveSlots::ReloadDirectory() {
  if (!stores_.document) return false;
  CScriptFlags& flags = stores_.document->GetFlags();
  if (!HoldsSaveState(flags)) {
    ReportStoreTooSmall();
    return false;
  }
  return ReadDirectoryInto(flags);
}

// Builds the new flag file 0 from the one on disk, replacing just the parts that belong to the
// folder, so the running game's other flags don't leak into an existing file. Saves merge the
// shared flags as well; deletions leave them as the file has them.
bool CSaveSlots::StageSystemFile(CSlotCommit& commit, const CScriptFlags& next, bool mergeSharedFlags) {
  const std::string name = MakeFlagFileName(kSystemFile);
  CScriptFlags file;
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(name, &bytes) == WholeFileRead::kNotFound) {
    // The folder's first flag file 0 is the store itself.
    file = next;
  } else if (!CFuncFlag().LoadFlagFile(kSystemFile, &file)) {
    return false;
  }
  // The merge below indexes the file's byte flags up to the size of the store's, so a shorter file
  // has to be refused here.
  if (!HoldsSaveState(file) || (mergeSharedFlags && file.byteFlags.size() < next.byteFlags.size())) {
    ReportStoreTooSmall();
    return false;
  }
  std::copy_n(next.raw.begin(), kBlockSize, file.raw.begin());
  for (size_t value : kSaveStateValues) file.values[value] = next.values[value];
  if (mergeSharedFlags) {
    for (size_t i = CScriptFlags::kSharedFlagStart; i < next.byteFlags.size(); ++i) {
      // The larger value wins, so a shared flag never goes down: 1 in the file and 0 in the game
      // stays 1, while 0 in the file and 2 in the game becomes 2.
      file.byteFlags[i] = std::max(file.byteFlags[i], next.byteFlags[i]);
    }
  }
  if (commit.Stage(kSystemFile, name, file.Serialize())) return true;
  ReportSlotNotWritten(commit);
  return false;
}

// Frees the first slot of a group for the new save by copying each slot to the next one; the last
// slot's entry is overwritten. It changes only the commit and the copied flags, so the caller can
// give up at any point by dropping both.
bool CSaveSlots::StageRotation(CSlotCommit& commit, CScriptFlags& next, uint32_t firstSlot) {
  CSaveDirectory directory(next.raw);
  // Runs from the top down because the directory entries are copied in place. With three slots
  // from 100, 101 goes to 102 and then 100 to 101; upwards, the entry of 100 would end up in all
  // three.
  for (uint32_t slot = firstSlot + kRotatedSlots - 1; slot > firstSlot; --slot) {
    const std::vector<std::string> from = SlotFileNames(slot - 1);
    const std::vector<std::string> to = SlotFileNames(slot);
    for (size_t kind = 0; kind < from.size(); ++kind) {
      std::vector<uint8_t> bytes;
      switch (ReadWholeFile(from[kind], &bytes)) {
        case WholeFileRead::kRead:
          // The copy lands with the new save; until then the slot keeps its own files.
          if (!commit.Stage(FileNumberOfSlot(slot), to[kind], bytes)) {
            ReportSlotNotWritten(commit);
            return false;
          }
          break;
        case WholeFileRead::kNotFound:
          break;  // a file of that kind from an older save stays at the target
        case WholeFileRead::kNotOpened:
        case WholeFileRead::kNotRead:
          // Going on would leave the directory naming a moved save without this file.
          ReportNotMoved(from[kind], to[kind]);
          return false;
      }
    }
    directory.Copy(slot - 1, slot);
  }
  return true;
}

// Stages everything a save writes: choices, flags and save data for the slot, then flag file 0,
// then the thumbnail. It also stores the script stack into the document's save-point data, which
// the caller must put back if the save fails.
bool CSaveSlots::StageSlotFiles(CSlotCommit& commit, CScriptFlags& next, uint32_t slot) {
  IScriptDocument& document = *stores_.document;
  const uint32_t number = FileNumberOfSlot(slot);
  // The flag file is written with the snapshot bit set and the history entry closed, so that the
  // loaded game knows it was restored.
  const bool entryWasOpen = next.TestStatus(CScriptFlags::kStatusEntryOpen);
  next.ClearStatusBits(CScriptFlags::kStatusEntryOpen);
  SetValue(next, CScriptFlags::kValueSaveExists, 1);
  // Goes with the last non-auto slot that Save records under the same condition, since that slot
  // is the one Continue loads.
  if (slot != kNewestAutoSlot) SetValue(next, CScriptFlags::kValueContinueExists, 1);
  next.SetStatusBits(CScriptFlags::kStatusSnapshot);
  CSaveData& savePoint = document.GetSavePointData();
  document.StoreScriptStack(savePoint);
  const bool staged = commit.Stage(number, MakeSelectionFileName(number), stores_.choices->Serialize()) &&
                      commit.Stage(number, MakeFlagFileName(number), next.Serialize()) &&
                      commit.Stage(number, MakeSaveDataFileName(number), savePoint.Serialize());
  // The snapshot and closed-entry states are meant for the slot's file alone. They are undone
  // before the result is tested, because this copy later becomes the running game's flags.
  next.ClearStatusBits(CScriptFlags::kStatusSnapshot);
  if (entryWasOpen) next.SetStatusBits(CScriptFlags::kStatusEntryOpen);
  if (!staged) {
    ReportSlotNotWritten(commit);
    return false;
  }
  // Has to follow the status bits' return: when the folder has no flag file 0 yet, the new one is
  // a full copy of these flags and would otherwise carry the snapshot bit.
  if (!StageSystemFile(commit, next, true)) return false;
  // Without a thumbnail source a zero-filled picture is staged, so the slot doesn't keep the
  // picture of the save it replaces.
  const std::vector<uint8_t> thumbnail =
      stores_.thumbnail ? stores_.thumbnail() : std::vector<uint8_t>(save_thumbnail::kBytes, 0);
  if (commit.Stage(number, MakeThumbnailFileName(number), thumbnail)) return true;
  ReportSlotNotWritten(commit);
  return false;
}

// The common path of ordinary, quick and auto saves. The directory is reread before the rotation,
// which shifts its entries, and the new entry is set after it, since the rotation has by then
// copied the old first entry onwards.
bool CSaveSlots::Save(uint32_t slot, const std::string* note, Rotation rotation, bool reload) {
  if (slot >= kSlotCount) {
    ReportSlotOutOfRange(slot);
    return false;
  }
  if (!stores_.document || !stores_.choices) return false;
  IScriptDocument& document = *stores_.document;
  // A script's save of a slot waiting for its flag file lands first, as before any other save.
  document.GetSlotSaves().CommitPending();
  CScriptFlags& flags = document.GetFlags();
  if (!HoldsSaveState(flags)) {
    ReportStoreTooSmall();
    return false;
  }
  CScriptFlags next = flags;
  if (rotation == Rotation::kQuick) SetValue(next, CScriptFlags::kValueQuickSaveExists, 1);
  if (rotation == Rotation::kAuto) SetValue(next, CScriptFlags::kValueSaveExists, 1);
  if (reload && !ReadDirectoryInto(next)) return false;
  // Taken before StageSlotFiles stores the script stack, so that a failure can restore the table.
  CSaveData savePointBefore;
  savePointBefore.Assign(document.GetSavePointData());
  CSlotCommit commit;
  if (rotation != Rotation::kNone) {
    // The files to copy are read as the last commit left them.
    if (!FinishInterruptedSlotCommit()) {
      ShowScriptError(Format(platform::Sjis("中断されたセーブ %s を完了出来ません。\n%s").c_str(),
                             platform::DisplayPath(MakeSlotCommitFileName()).c_str(),
                             FileErrorText(platform::LastFileError()).c_str()));
      return false;
    }
    if (!StageRotation(commit, next, rotation == Rotation::kQuick ? kFirstQuickSlot : kFirstAutoSlot)) return false;
  }
  CSaveDirectory directory(next.raw);
  directory.Set(slot, NewEntry(note));
  // Saving slot 37 makes it both the last ordinary and the last non-auto slot. A quick save
  // updates only the second, and an auto save neither, so Continue does not pick up an auto save.
  if (slot < kFirstQuickSlot) directory.SetLastOrdinarySlot(static_cast<uint16_t>(slot));
  if (slot != kNewestAutoSlot) directory.SetLastNonAutoSlot(static_cast<uint16_t>(slot));
  if (!StageSlotFiles(commit, next, slot) || !CommitOrReport(commit)) {
    // Storing the script stack changed the save-point table; a save that did not land must not.
    document.GetSavePointData().Assign(savePointBefore);
    return false;
  }
  flags = std::move(next);
  return true;
}

bool CSaveSlots::SaveSlot(uint32_t slot, const std::string* note) { return Save(slot, note, Rotation::kNone, false); }

// The newest quick save is always in the group's first slot; the rotation has moved the earlier
// ones up.
bool CSaveSlots::QuickSave(bool reload) { return Save(kFirstQuickSlot, nullptr, Rotation::kQuick, reload); }

bool CSaveSlots::AutoSave() { return Save(kNewestAutoSlot, nullptr, Rotation::kAuto, true); }

// Returns only on failure, and then with false. The document's choices, save data and flags are
// replaced after all the reads have succeeded, so a missing or unreadable file leaves the running
// game in place.
bool CSaveSlots::LoadSlot(uint32_t slot) {
  if (slot >= kSlotCount) {
    ReportSlotOutOfRange(slot);
    return false;
  }
  if (!stores_.document || !stores_.choices) return false;
  IScriptDocument& document = *stores_.document;
  const uint32_t number = FileNumberOfSlot(slot);
  CScriptFlags& flags = document.GetFlags();
  // The shared flags of the game that ends go into flag file 0 before the loaded game's replace
  // them; the load goes on without them when they cannot.
  CFuncFlag().SaveFlagFile(kSystemFile, &flags);
  CChoiceSave choices;
  CSaveData saveData;
  CScriptFlags loaded;
  CScriptFlags system;
  // Flag file 0 is read again after the write above, to supply the folder's quick-save value
  // below.
  if (!CFuncSelect::ReadChoiceFile(number, choices) || ReadSaveDataFile(number, saveData) != SaveDataRead::kRead ||
      !CFuncFlag().LoadFlagFile(number, &loaded) || !CFuncFlag().LoadFlagFile(kSystemFile, &system)) {
    return false;
  }
  // The quick-save flag is the folder's, not the slot's.
  if (loaded.values.size() > CScriptFlags::kValueQuickSaveExists &&
      system.values.size() > CScriptFlags::kValueQuickSaveExists) {
    loaded.values[CScriptFlags::kValueQuickSaveExists] = system.values[CScriptFlags::kValueQuickSaveExists];
  }
  *stores_.choices = std::move(choices);
  document.GetSaveData().Assign(saveData);
  // The loaded data also becomes the save point, so a save made right after loading starts from
  // it.
  document.GetSavePointData().Assign(saveData);
  flags = std::move(loaded);
  SetConfigInt("/Config/OneMes", 0);
  // Unwinds out of the running script so that its stack can be restored from the data just
  // assigned. Code after a call to LoadSlot runs only when the load has failed.
  throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
}

bool CSaveSlots::Continue() {
  if (!stores_.document) return false;
  // Works on a copy, so rereading the directory does not alter the running game if the load is
  // then refused.
  CScriptFlags system = stores_.document->GetFlags();
  if (!HoldsSaveState(system)) {
    ReportStoreTooSmall();
    return false;
  }
  if (!ReadDirectoryInto(system)) return false;
  // The slot number comes from a file: one past the directory is refused, not loaded.
  return LoadSlot(CSaveDirectory(system.raw).GetLastNonAutoSlot());
}

// Needs a document, which both callers check. On success the caller's flags are moved into the
// document and must not be used again.
bool CSaveSlots::WriteSystemFile(CScriptFlags& next) {
  CSlotCommit commit;
  if (!StageSystemFile(commit, next, false) || !CommitOrReport(commit)) return false;
  stores_.document->GetFlags() = std::move(next);
  return true;
}

// Only the directory and the save-state values change; the slot's own files stay on disk. Auto
// slots are refused here and can be removed only by DeleteAll.
bool CSaveSlots::DeleteSlot(uint32_t slot) {
  if (!stores_.document || slot >= kFirstAutoSlot) return false;
  const CScriptFlags& flags = stores_.document->GetFlags();
  if (!HoldsSaveState(flags)) return false;
  CScriptFlags next = flags;
  CSaveDirectory directory(next.raw);
  if (!directory.IsUsed(slot)) return false;
  if (slot == directory.GetLastNonAutoSlot()) SetValue(next, CScriptFlags::kValueContinueExists, 0);
  // Zero is the reset value but also a valid slot number, so it does not by itself say that slot 0
  // is used.
  if (slot == directory.GetLastOrdinarySlot()) directory.SetLastOrdinarySlot(0);
  if (slot == kFirstQuickSlot) SetValue(next, CScriptFlags::kValueQuickSaveExists, 0);
  directory.MarkDeleted(slot);
  // Asked after the slot is marked deleted; before that, the slot itself would still count as
  // used.
  if (!directory.AnyUsed(0, kSlotCount)) SetValue(next, CScriptFlags::kValueSaveExists, 0);
  if (!directory.AnyUsed(kFirstQuickSlot, kRotatedSlots)) SetValue(next, CScriptFlags::kValueQuickSaveExists, 0);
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
  // Covers the quick and auto slots too, unlike DeleteSlot, which stops short of the auto ones.
  for (uint32_t slot = 0; slot < kSlotCount; ++slot) directory.MarkDeleted(slot);
  for (size_t value : kSaveStateValues) SetValue(next, value, 0);
  return WriteSystemFile(next);
}
