/*
 * Runs the choice functions of a script: the function number and its arguments come off the script
 * stack, and most of the work goes to the document's snapshot store. Back, forward and retry all
 * end in one restore routine, which overwrites the running variables and save data and then leaves
 * by an exception. Control therefore does not return to the script call that asked for the move.
 * The later jump to the choice reads the label number that the restore left in the system values,
 * so the restore has to come first.
 */
#include "script/func_select.h"

#include "frame/save_file_names.h"
#include "frame/text_util.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "script/choice_save.h"
#include "script/document.h"
#include "script/func_meswnd.h"
#include "script/game_parts.h"
#include "script/save_data.h"
#include "script/script.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "script/shared_flags.h"
#include "script/slot_saves.h"

namespace {

// Status bits a restore sets: the state came from a snapshot.
constexpr uint32_t kRestoredBits = 0x10000 | CScriptFlags::kStatusSnapshot;

}  // namespace

CFuncSelect::CFuncSelect() {
  // Without a document the pointer stays null; the functions that use the snapshots test for that
  // and do nothing.
  CTalvirDoc* doc = GetTalvirDoc();
  choices_ = doc ? doc->GetChoiceSave() : nullptr;
}

void CFuncSelect::Execute(CScript* script) {
  const int32_t function = PopInt();
  if (!engine_ || !flags_) return;
  switch (static_cast<SelectFunction>(function)) {
    case SelectFunction::kSetGroup: {
      const int32_t group = PopInt();
      // The group is emptied before it becomes current, so items added afterwards do not join
      // those of an earlier menu.
      if (std::vector<SelectItem>* items = engine_->GetSelectGroup(group)) items->clear();
      engine_->SetCurrentSelectGroup(group);
      break;
    }
    case SelectFunction::kClearSnapshots:
      if (choices_) choices_->Clear();
      break;
    case SelectFunction::kMenu: {
      // Before the game parts are made there is no menu: -1, as a menu left without a choice.
      IChoiceMenu* menu = GetGameParts()->GetChoiceMenu();
      PushValue(menu ? menu->DoModal() : CScriptValue(-1));
      break;
    }
    case SelectFunction::kBack:
      MoveTo(-1);
      break;
    case SelectFunction::kForward:
      MoveTo(1);
      break;
    case SelectFunction::kRetry:
      // An index of -1 means that no snapshot is current, so there is nothing to retry and no
      // error is shown.
      if (choices_ && choices_->GetCurrent() != -1 && CheckCurrent()) {
        RestoreChoice(choices_->Get(choices_->GetCurrent()));
      }
      break;
    case SelectFunction::kSaveFile:
      SaveChoiceFile(static_cast<uint32_t>(PopInt()));
      break;
    case SelectFunction::kLoadFile:
      LoadFile(static_cast<uint32_t>(PopInt()));
      break;
    case SelectFunction::kJumpToChoice:
      JumpToChoice(script);
      break;
    default:
      // Like every library: a number without a function does nothing.
      break;
  }
}

// Accepts -1 as "no current snapshot" and reports other indexes outside the store. Callers must
// have checked choices_ for null.
bool CFuncSelect::CheckCurrent() {
  const int32_t current = choices_->GetCurrent();
  if (current == -1 || choices_->IsValid(current)) return true;
  ShowScriptError(
      Format(platform::Sjis("選択肢保存の位置が範囲外です (%d / %zu)").c_str(), current, choices_->GetCount()));
  return false;
}

void CFuncSelect::MoveTo(int32_t step) {
  if (!choices_ || !CheckCurrent()) return;
  // With snapshot 3 current, back gives 2 and forward gives 4. From -1, forward gives 0, the first
  // snapshot, and back gives -2, which is not valid and is ignored without an error.
  const int32_t target = choices_->GetCurrent() + step;
  if (!choices_->IsValid(target)) return;
  // The index has to be set first, because RestoreChoice throws and does not come back here.
  choices_->SetCurrent(target);
  RestoreChoice(choices_->Get(target));
}

void CFuncSelect::RestoreChoice(const ChoiceSnapshot& snapshot) {
  // The variables come from Stores(), while the label and the save data below are taken from the
  // snapshot itself.
  const ChoiceSnapshot& stores = snapshot.Stores();
  flags_->name = stores.name;
  // The choice's store, with what the player unlocked or saw since it was taken.
  std::vector<uint8_t> running = std::move(flags_->byteFlags);
  flags_->byteFlags = stores.byteFlags;
  // This must follow the assignment above: it merges the running flags into the restored ones,
  // which the assignment would otherwise overwrite.
  shared_flags::KeepRunning(flags_->byteFlags, running);
  flags_->wordFlags = stores.wordFlags;
  flags_->systemValues = stores.systemValues;
  flags_->values = stores.values;
  // A store read from a file may hold fewer system values than the engine uses.
  if (flags_->systemValues.size() < CScriptFlags::kSystemValueCount) {
    flags_->systemValues.resize(CScriptFlags::kSystemValueCount);
  }
  // JumpToChoice reads this value after the restart. It is written after the resize so that the
  // index exists.
  flags_->systemValues[CScriptFlags::kChoiceLabel] = snapshot.Label();
  flags_->SetStatusBits(kRestoredBits);
  document_->GetSaveData().Assign(snapshot.saveData);
  document_->GetSavePointData().Assign(snapshot.saveData);
  // Nothing after the throw runs, so the whole state must be in place by now.
  throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
}

int CFuncSelect::SaveChoiceFile(uint32_t number) {
  if (!choices_) return 0;
  return WriteSlotFile(number, MakeSelectionFileName(number), choices_->Serialize());
}

bool CFuncSelect::ReadChoiceFile(uint32_t number, CChoiceSave& into) {
  const std::string name = MakeSelectionFileName(number);
  if (!CanReadSlotFile(number, name)) return false;
  // A missing file gets its own message; an unreadable and a damaged one share the message below
  // the switch.
  switch (into.LoadFile(name)) {
    case CChoiceSave::LoadResult::kLoaded:
      return true;
    case CChoiceSave::LoadResult::kNotFound:
      ShowScriptError(Format(platform::Sjis("%s が存在しません").c_str(), platform::DisplayPath(name).c_str()));
      return false;
    case CChoiceSave::LoadResult::kNotRead:
    case CChoiceSave::LoadResult::kDamaged:
      break;
  }
  ShowScriptError(Format(platform::Sjis("%s を読み込めません").c_str(), platform::DisplayPath(name).c_str()));
  return false;
}

void CFuncSelect::LoadFile(uint32_t number) {
  if (choices_) ReadChoiceFile(number, *choices_);
}

void CFuncSelect::JumpToChoice(CScript*) {
  document_->JumpToRestoreLabel();
  // Fetched after the jump, so the choice is looked up in the script that the jump leaves current.
  CScript* current = document_->GetCurrentScript();
  if (!current) return;
  const ScriptValues& system = flags_->systemValues;
  // A store too short to hold the label gives -1, which JumpChoice receives as 4294967295 while
  // the error text still shows -1.
  const int32_t index = system.size() > CScriptFlags::kChoiceLabel ? system[CScriptFlags::kChoiceLabel].integer : -1;
  if (!current->JumpChoice(static_cast<uint32_t>(index))) {
    ShowScriptError(Format(platform::Sjis("選択肢ラベルの番号が範囲外です (%d)").c_str(), index));
  }
}

void RegisterChoiceLibraries() {
  // The lambda delays construction until the library is needed, so the constructor looks up the
  // document then and not at registration.
  RegisterLibrary(LibraryId::kSelect, [] { return std::make_unique<CFuncSelect>(); });
  RegisterMesWndLibrary();
}
