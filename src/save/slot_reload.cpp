#include "save/slot_reload.h"

#include <utility>

#include "script/choice_save.h"
#include "script/func_flag.h"
#include "script/func_save.h"
#include "script/func_select.h"
#include "script/save_data.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "script/shared_flags.h"
#include "script/slot_saves.h"

namespace {

// As a script saves a slot: the choice file, then the save data staged and committed with the
// flag file. 1 when every file was written.
bool WriteSlot(IStoryState& document, uint32_t number) {
  if (CFuncSelect().SaveChoiceFile(number) != 1) return false;
  CSaveData& savePoint = document.GetSavePointData();
  document.StoreScriptStack(savePoint);
  CSlotSaves& slots = document.GetSlotSaves();
  slots.StageSaveData(number, savePoint.Serialize());
  return slots.WriteFlagFile(number, document.GetFlags().Serialize()) == 1;
}

struct SlotState {
  CChoiceSave choices;
  CSaveData saveData;
  CScriptFlags flags;
};

bool ReadSlot(uint32_t number, SlotState& state) {
  if (!CFuncSelect::ReadChoiceFile(number, state.choices)) return false;
  if (ReadSaveDataFile(number, state.saveData) != SaveDataRead::kRead) return false;
  return CFuncFlag().LoadFlagFile(number, &state.flags) == 1;
}

}  // namespace

bool SaveAndReloadSlot(IStoryState& document, CChoiceSave* choices, uint32_t number) {
  if (!choices) return false;
  // Storing the script stack changes the save-point table; a save that does not happen must not.
  CSaveData savePointBefore;
  savePointBefore.Assign(document.GetSavePointData());
  SlotState state;
  if (!WriteSlot(document, number) || !ReadSlot(number, state)) {
    document.GetSavePointData().Assign(savePointBefore);
    return false;
  }
  *choices = std::move(state.choices);
  document.GetSaveData().Assign(state.saveData);
  document.GetSavePointData().Assign(state.saveData);
  shared_flags::KeepRunning(state.flags.byteFlags, document.GetFlags().byteFlags);
  document.GetFlags() = std::move(state.flags);
  return true;
}
