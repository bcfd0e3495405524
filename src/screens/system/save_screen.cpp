/*
 * Each save operation builds its own slots object from the context's document and settings, makes
 * one call on it and drops it. The pages are made once and kept, so PrepareStep and DoModal work
 * on the same dialog.
 */
#include "screens/system/save_screen.h"

#include "save/save_slots.h"
#include "screens/system/document_slots.h"
#include "screens/system/save_load_screen.h"

CSaveScreen::CSaveScreen(const ScreenContext& context) : context_(context) {}
CSaveScreen::~CSaveScreen() = default;

std::unique_ptr<CSaveSlots> CSaveScreen::Slots() const {
  return MakeDocumentSaveSlots(context_.document, context_.settings);
}

CScriptValue CSaveScreen::DoModal() {
  if (!pages_) pages_ = std::make_unique<CSaveDialog>(context_);
  return pages_->DoModal();
}

bool CSaveScreen::PrepareStep() {
  if (!pages_) pages_ = std::make_unique<CSaveDialog>(context_);
  return pages_->PrepareStep();
}

void CSaveScreen::AutoSave() {
  if (auto slots = Slots()) slots->AutoSave();
}

void CSaveScreen::QuickSave(int32_t reload) {
  if (auto slots = Slots()) slots->QuickSave(reload != 0);
}

void CSaveScreen::QuickLoad() {
  // The lambda holds a reference to the local slots, so it has to run before this call returns.
  if (auto slots = Slots()) LoadEndingSceneSkip(context_, [&slots] { return slots->QuickLoad(); });
}

void CSaveScreen::Continue() {
  if (auto slots = Slots()) LoadEndingSceneSkip(context_, [&slots] { return slots->Continue(); });
}
