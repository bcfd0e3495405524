// The tutorial overlay: one explanatory picture laid over the screen that shows it, faded in with
// a sound, and an OK button on it. Only OK (clicked, or decided with the pointer on it) and cancel
// close it, both with the same fade-out. The picture is "moveskip_tutorial.akb", the button's
// three pictures (normal, pointed at, pressed) lie one above the other in "OKbotton.akb", and
// "tutorial.area" holds the button's hit area (id 0).
#pragma once
#include <cstdint>
#include <memory>

#include "script/called_screens.h"
#include "ui/hover.h"
#include "ui/select.h"
#include "ui/sheet_cut.h"

class CSpriteLayer;

namespace tutorial {

constexpr const char* kPictureName = "moveskip_tutorial.akb";
constexpr const char* kButtonSheetName = "OKbotton.akb";
constexpr const char* kAreaName = "tutorial.area";
constexpr HitAreaGroup kKnownAreas[] = {{0, 1}};  // the button
constexpr const char* kSoundName = "ses_009.wav";
constexpr int32_t kSoundChannel = 4;
constexpr uint32_t kPriority = 15;
constexpr int32_t kFadeTicks = 8;

constexpr int32_t kOkButton = 0;
// The button on the picture, its states 44 rows apart in the sheet.
constexpr SheetCut kButtonCut = {kOkButton, 1028, 566, 102, 44, 0, 0, 0, 44};

}  // namespace tutorial

class CTutorial : public ISelect, public ITutorial {
 public:
  explicit CTutorial(const ScreenContext& context);
  ~CTutorial() override;

  int32_t CreateParts() override;
  void ReleaseParts();

  void Begin() override;
  void End() override;
  void Update() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnArrow(Arrow arrow) override;

  CSpriteLayer* GetPicture() const { return picture_.get(); }

 private:
  // The fade of the picture, played to its end before the screen goes on.
  void Fade(bool in);
  void DrawButton(int32_t item, ItemState state);

  HoverTracker hover_;
  std::unique_ptr<CSpriteLayer> buttons_;
  std::unique_ptr<CSpriteLayer> picture_;
};
