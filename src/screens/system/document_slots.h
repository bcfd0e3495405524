// The save slots of the running document: the slot operations on its stores, its thumbnail taken
// from its capture layer. The save and load screens reach them through their context (registered
// once with the screens); the save screen object runs them for the button bar, the game commands
// and the title.
#pragma once
#include <functional>
#include <memory>

#include "ui/screen_context.h"

class CSaveSlots;
class CSettings;
class IScreenDocument;

// The slot operations on the document; none without one.
std::unique_ptr<CSaveSlots> MakeDocumentSaveSlots(IScreenDocument* document, const CSettings* settings);

// Runs a load the player asked for. A load that happens leaves the running game through the
// document's restore code; a scene skip that game ran ends with it (scene_skip.h). A load that
// does not happen leaves the skip as it was; its result is returned.
bool LoadEndingSceneSkip(const ScreenContext& context, const std::function<bool()>& load);

// The contexts' save slots: each operation runs on the document and with the settings of the
// context made at that moment, since the screens are registered before the document is made.
class CDocumentSaveSlots final : public ISaveLoadSlots {
 public:
  // The maker of the program's contexts (none yet: every operation fails).
  void SetContextMaker(std::function<ScreenContext()> makeContext) { makeContext_ = std::move(makeContext); }

  bool ReloadDirectory() override;
  bool SaveSlot(uint32_t slot, const std::string* note) override;
  bool QuickSave(bool reload) override;
  bool LoadSlot(uint32_t slot) override;
  bool DeleteSlot(uint32_t slot) override;
  bool DeleteAll() override;
  bool ReadThumbnail(uint32_t slot, std::vector<uint8_t>* pixels) override;

 private:
  std::unique_ptr<CSaveSlots> Slots() const;

  std::function<ScreenContext()> makeContext_;
};
