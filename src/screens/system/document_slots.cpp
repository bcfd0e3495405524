/*
 * Gives the save and load screens slot operations on whichever document is running. Each document
 * operation asks for a fresh context, builds a short-lived CSaveSlots on its stores and runs one
 * call on it. Without a context maker or a document the operation returns false.
 */
#include "screens/system/document_slots.h"

#include "frame/settings.h"
#include "graphics/sprite_layer.h"
#include "meswnd/scene_skip.h"
#include "save/save_slots.h"
#include "save/save_thumbnail.h"
#include "script/screen_document.h"
#include "script/script_document.h"

std::unique_ptr<CSaveSlots> MakeDocumentSaveSlots(IScreenDocument* document, const CSettings* settings) {
  if (!document) return nullptr;
  SaveSlotStores stores;
  stores.document = &document->GetStoryState();
  stores.choices = document->GetChoiceSave();
  // The picture is taken when the stores ask for it, not now. The document is held by plain
  // pointer, so the slots must not outlive it.
  stores.thumbnail = [document] { return ThumbnailOfLayer(document->GetCaptureLayer()); };
  stores.settings = settings;
  return std::make_unique<CSaveSlots>(std::move(stores));
}

bool LoadEndingSceneSkip(const ScreenContext& context, const std::function<bool()>& load) {
  try {
    return load();
  } catch (const tagDOCUMENT_CODE& code) {
    // A successful load arrives as a thrown restore code. It is passed on after the skip is
    // stopped, since the code that unwinds the running script still needs it.
    if (code.code == tagDOCUMENT_CODE::kRestoreScriptStack && context.settings->IsSceneSkip()) {
      scene_skip::Stop(context);
    }
    throw;
  }
}

std::unique_ptr<CSaveSlots> CDocumentSaveSlots::Slots() const {
  if (!makeContext_) return nullptr;
  const ScreenContext context = makeContext_();
  return MakeDocumentSaveSlots(context.document, context.settings);
}

bool CDocumentSaveSlots::ReloadDirectory() {
  const auto slots = Slots();
  return slots && slots->ReloadScreenState();
}

bool CDocumentSaveSlots::SaveSlot(uint32_t slot, const std::string* note) {
  const auto slots = Slots();
  return slots && slots->SaveSlot(slot, note);
}

bool CDocumentSaveSlots::QuickSave(bool reload) {
  const auto slots = Slots();
  return slots && slots->QuickSave(reload);
}

bool CDocumentSaveSlots::LoadSlot(uint32_t slot) {
  const auto slots = Slots();
  // Non-null slots prove that makeContext_ is set, so calling it again here cannot hit an empty
  // function.
  return slots && LoadEndingSceneSkip(makeContext_(), [&slots, slot] { return slots->LoadSlot(slot); });
}

bool CDocumentSaveSlots::DeleteSlot(uint32_t slot) {
  const auto slots = Slots();
  return slots && slots->DeleteSlot(slot);
}

bool CDocumentSaveSlots::DeleteAll() {
  const auto slots = Slots();
  return slots && slots->DeleteAll();
}

// Needs no document, unlike the operations above.
bool CDocumentSaveSlots::ReadThumbnail(uint32_t slot, std::vector<uint8_t>* pixels) {
  return ReadSlotThumbnail(slot, pixels);
}
