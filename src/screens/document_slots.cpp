#include "screens/document_slots.h"

#include "screens/save_screen.h"
#include "screens/save_slots.h"
#include "screens/save_thumbnail.h"

namespace {

// The document can change between two runs of a screen (a load replaces its stores), so each
// operation takes the slots of the document that runs now.
class DocumentSaveLoadSlots final : public ISaveLoadSlots {
 public:
  bool ReloadDirectory() override {
    auto slots = MakeDocumentSaveSlots();
    return slots && slots->ReloadDirectory();
  }
  bool SaveSlot(uint32_t slot, const std::string* note) override {
    auto slots = MakeDocumentSaveSlots();
    return slots && slots->SaveSlot(slot, note);
  }
  bool QuickSave(bool reload) override {
    auto slots = MakeDocumentSaveSlots();
    return slots && slots->QuickSave(reload);
  }
  bool LoadSlot(uint32_t slot) override {
    auto slots = MakeDocumentSaveSlots();
    return slots && slots->LoadSlot(slot);
  }
  bool DeleteSlot(uint32_t slot) override {
    auto slots = MakeDocumentSaveSlots();
    return slots && slots->DeleteSlot(slot);
  }
  bool DeleteAll() override {
    auto slots = MakeDocumentSaveSlots();
    return slots && slots->DeleteAll();
  }
  bool ReadThumbnail(uint32_t slot, std::vector<uint8_t>* pixels) override { return ReadSlotThumbnail(slot, pixels); }
};

}  // namespace

std::unique_ptr<ISaveLoadSlots> MakeDocumentSaveLoadSlots() { return std::make_unique<DocumentSaveLoadSlots>(); }
