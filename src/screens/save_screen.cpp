/*
 * Ties the game's save, load and continue commands to the running document. Each command builds
 * its own short-lived slot operations and does nothing without a document, while the save screen's
 * pages are kept after their first run.
 */
#include "screens/save_screen.h"

#include "graphics/sprite_layer.h"
#include "screens/document_slots.h"
#include "screens/save_load_screen.h"
#include "screens/save_slots.h"
#include "screens/save_thumbnail.h"
#include "script/document.h"

std::unique_ptr<CSaveSlots> MakeDocumentSaveSlots() {
  CTalvirDoc* document = GetTalvirDoc();
  if (!document) return nullptr;
  SaveSlotStores stores;
  stores.document = document;
  stores.choices = document->GetChoiceSave();
  // Captures the bare document pointer and reads the capture layer only when called, so these
  // slots must not outlive the document.
  stores.thumbnail = [document] { return ThumbnailOfLayer(document->GetCaptureLayer()); };
  return std::make_unique<CSaveSlots>(std::move(stores));
}

CSaveScreen::CSaveScreen() = default;
// Defined here because destroying the unique_ptr needs the full CSaveDialog, which the header only
// declares.
CSaveScreen::~CSaveScreen() = default;

CScriptValue CSaveScreen::DoModal() {
  if (!pages_) {
    pages_ = std::make_unique<CSaveDialog>(MakeScreenContext());
    pages_->SetSlots(MakeDocumentSaveLoadSlots());
  }
  return pages_->DoModal();
}

void CSaveScreen::AutoSave() {
  if (auto slots = MakeDocumentSaveSlots()) slots->AutoSave();
}

void CSaveScreen::QuickSave(int32_t reload) {
  if (auto slots = MakeDocumentSaveSlots()) slots->QuickSave(reload != 0);
}

void CSaveScreen::QuickLoad() {
  if (auto slots = MakeDocumentSaveSlots()) slots->QuickLoad();
}

void CSaveScreen::Continue() {
  if (auto slots = MakeDocumentSaveSlots()) slots->Continue();
}
