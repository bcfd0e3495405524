#include "save/system_file_repair.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "frame/file.h"
#include "frame/save_file_names.h"
#include "frame/slot_commit.h"
#include "platform/folders.h"
#include "save/save_directory.h"
#include "script/script_flags.h"
#include "script/shared_flags.h"
#include "script/slot_saves.h"

using namespace save_slots;

namespace {

constexpr uint32_t kSystemFile = 0;

enum class SystemFileState { kWhole, kMissing, kDamaged };


// A flag file whose bytes match the ledger (when the ledger lists it) and read as a store.
std::optional<CScriptFlags> ReadFlagFile(const SlotLedger& ledger, uint32_t number, bool* found) {
  const std::string name = MakeFlagFileName(number);
  std::vector<uint8_t> bytes;
  const WholeFileRead read = ReadWholeFile(name, &bytes);
  *found = read != WholeFileRead::kNotFound;
  if (read != WholeFileRead::kRead) return std::nullopt;
  const SlotLedgerEntry* listed = LedgerListsNumber(ledger, number) ? FindInLedger(ledger, RecordedSlotFileName(name)) : nullptr;
  if (listed && SumOfFile(listed->sum.name, bytes) != listed->sum) return std::nullopt;
  CScriptFlags flags;
  if (!flags.Deserialize(bytes)) return std::nullopt;
  return flags;
}

// The slot whose entry a save's own flag file holds: rotated saves were made in the first slot of
// their rotation and copied on from there.
uint32_t SlotSavedAs(uint32_t slot) {
  if (slot >= kFirstAutoSlot) return kFirstAutoSlot;
  if (slot >= kFirstQuickSlot) return kFirstQuickSlot;
  return slot;
}

// An empty store of the same sizes.
CScriptFlags EmptyLike(const CScriptFlags& shape) {
  CScriptFlags empty;
  empty.byteFlags.assign(shape.byteFlags.size(), 0);
  empty.wordFlags.assign(shape.wordFlags.size(), 0);
  empty.raw.assign(shape.raw.size(), 0);
  empty.systemValues.assign(shape.systemValues.size(), CScriptValue(0));
  empty.values.assign(shape.values.size(), CScriptValue(0));
  return empty;
}

using SaveTime = std::tuple<uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t>;
SaveTime TimeOf(const SaveSlotEntry& entry) {
  return {entry.year, entry.month, entry.day, entry.hour, entry.minute, entry.second};
}

// Flag file 0 made from the whole saves; none when there is no whole save.
std::optional<CScriptFlags> RebuildFromSlots(const SlotLedger& ledger) {
  std::optional<CScriptFlags> rebuilt;
  std::optional<std::pair<SaveTime, uint32_t>> newestOrdinary, newestNonAuto;
  for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
    const uint32_t number = FileNumberOfSlot(slot);
    const SlotCheck check = CheckSlotFiles(number).check;
    if (check != SlotCheck::kTogether && check != SlotCheck::kUnrecorded) continue;
    bool found = false;
    std::optional<CScriptFlags> own = ReadFlagFile(ledger, number, &found);
    // A game whose stores hold no directory makes no saves of its own to list.
    if (!own || !CSaveDirectory::HoldsDirectory(own->raw) || own->values.size() <= CScriptFlags::kValueQuickSaveExists) {
      continue;
    }
    const SaveSlotEntry entry = CSaveDirectory(own->raw).Get(SlotSavedAs(slot));
    if (!entry.used) continue;
    if (!rebuilt) rebuilt = EmptyLike(*own);
    CSaveDirectory directory(rebuilt->raw);
    directory.Set(slot, entry);
    const std::pair<SaveTime, uint32_t> made{TimeOf(entry), slot};
    if (slot < kFirstQuickSlot && (!newestOrdinary || *newestOrdinary < made)) newestOrdinary = made;
    if (slot <= kFirstQuickSlot && (!newestNonAuto || *newestNonAuto < made)) newestNonAuto = made;
    const size_t shared = std::min(own->byteFlags.size(), rebuilt->byteFlags.size());
    for (size_t i = CScriptFlags::kSharedFlagStart; i < shared; ++i) {
      rebuilt->byteFlags[i] = shared_flags::Join(i, rebuilt->byteFlags[i], own->byteFlags[i]);
    }
  }
  if (!rebuilt) return std::nullopt;
  CSaveDirectory directory(rebuilt->raw);
  if (newestOrdinary) directory.SetLastOrdinarySlot(static_cast<uint16_t>(newestOrdinary->second));
  if (newestNonAuto) directory.SetLastNonAutoSlot(static_cast<uint16_t>(newestNonAuto->second));
  rebuilt->values[CScriptFlags::kValueSaveExists] = CScriptValue(1);
  rebuilt->values[CScriptFlags::kValueContinueExists] = CScriptValue(newestNonAuto ? 1 : 0);
  rebuilt->values[CScriptFlags::kValueQuickSaveExists] =
      CScriptValue(directory.AnyUsed(kFirstQuickSlot, kRotatedSlots) ? 1 : 0);
  return rebuilt;
}

}  // namespace

bool RepairSystemFile() {
  SlotLedger ledger;
  const LedgerRead ledgerRead = ReadSlotLedger(&ledger);
  if (ledgerRead != LedgerRead::kRead && ledgerRead != LedgerRead::kNone) return false;
  const std::string name = MakeFlagFileName(kSystemFile);
  bool found = false;
  if (ReadFlagFile(ledger, kSystemFile, &found)) return true;
  if (!found && !LedgerListsNumber(ledger, kSystemFile)) return true;  // no save made it yet
  CSlotCommit commit;
  const std::optional<CScriptFlags> rebuilt = RebuildFromSlots(ledger);
  if (rebuilt) {
    if (!commit.Stage(kSystemFile, name, rebuilt->Serialize())) {
      ReportSlotNotWritten(commit);
      return false;
    }
  } else {
    commit.Unlist(kSystemFile);  // nothing to make it from: the folder is as before its first save
  }
  // The damaged file is kept under another name, and comes back to its own when the one made
  // again cannot take its place: a repair that fails leaves the folder as it found it.
  std::string kept;
  if (found && !SetAsideSaveFile(name, &kept)) return false;  // loads go on telling why it cannot be read
  if (!commit.Commit()) {
    ReportSlotNotWritten(commit);
    if (!kept.empty() && !commit.IsLeftToComplete()) PutBackSetAsideSaveFile(kept, name);
    return false;
  }
  if (!found && rebuilt) NoteRemadeSaveFile(name);
  return true;
}
