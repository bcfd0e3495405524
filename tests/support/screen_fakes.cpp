/*
 * Puts one line in the test's journal per request, in call order, so that a test can compare the
 * whole sequence across sounds, slots and dialogs that share a journal. The two register functions
 * install makers, and each screen made later writes to the same journal, which must therefore
 * outlive the registration.
 */
#include "support/screen_fakes.h"

#include <memory>

#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_flags.h"

namespace screen_fakes {

void JournalSound::PlayEffect(const std::string& name, int32_t) { journal_->push_back("sound " + name); }

bool JournalSaveSlots::SaveSlot(uint32_t slot, const std::string*) {
  journal_->push_back("save " + std::to_string(slot));
  return true;
}

bool JournalSaveSlots::QuickSave(bool) {
  journal_->push_back("quick save");
  return true;
}

bool JournalSaveSlots::LoadSlot(uint32_t slot) {
  journal_->push_back("load " + std::to_string(slot));
  // The journal line is already written, so a test sees the load even though the throw skips the
  // return.
  if (restartOnLoad) throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
  return true;
}

bool JournalSaveSlots::DeleteSlot(uint32_t slot) {
  journal_->push_back("delete " + std::to_string(slot));
  return true;
}

bool JournalSaveSlots::DeleteAll() {
  journal_->push_back("delete all");
  return true;
}

int32_t JournalConfirm::Create(int32_t kind, int32_t) {
  journal_->push_back("confirm " + std::to_string(kind));
  return 1;
}

CScriptValue JournalSaveScreen::DoModal() {
  journal_->push_back("save screen");
  return CScriptValue(-1);
}

void JournalSaveScreen::AutoSave() {
  const CScriptFlags* flags = flags_();
  const size_t guard = CScriptFlags::kValueAutoSaving;
  // A null store or one too short for the index reads as 0, so "guard 0" covers both a lowered
  // guard and an absent one.
  const int32_t up = flags && guard < flags->values.size() ? flags->values[guard].integer : 0;
  journal_->push_back("auto save, guard " + std::to_string(up));
}

void RegisterJournalSaveScreen(std::vector<std::string>* journal, std::function<const CScriptFlags*()> flags) {
  RegisterScreen<ScreenId::kSave>([journal, flags = std::move(flags)] {
    return std::unique_ptr<ISaveScreen>(std::make_unique<JournalSaveScreen>(journal, flags));
  });
}

void RegisterJournalConfirm(std::vector<std::string>* journal, int32_t answer) {
  // One maker serves both dialog kinds, so they give the same answer; it copies the journal
  // pointer and the answer and stays valid after this function returns.
  const auto make = [journal, answer] {
    return std::unique_ptr<IConfirmDialog>(std::make_unique<JournalConfirm>(journal, answer));
  };
  RegisterScreen<ScreenId::kConfirmDialog>(make);
  RegisterScreen<ScreenId::kConfirmDialogEx>(make);
}

}  // namespace screen_fakes
