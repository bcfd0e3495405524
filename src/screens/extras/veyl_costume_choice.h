// The heroine viewer's costume choice: the twelve costume buttons (a costume is open when its flag
// holds exactly 1; a locked one shows as locked and answers nothing), the picture of the costume
// she wears, and her change into another costume or pose variant, which is refused, telling the
// player which files are missing, when the stage cannot load it. It asks for no frame itself.
#pragma once
#include <array>
#include <cstdint>

#include "screens/extras/veyl_viewer_layout.h"
#include "ui/item_state.h"

class ISelect;
class VeylHeroine;
class VeylViewerCanvas;

class VeylCostumeChoice {
 public:
  VeylCostumeChoice(ISelect& screen, VeylViewerCanvas& canvas, VeylHeroine& heroine)
      : screen_(screen), canvas_(canvas), heroine_(heroine) {}

  bool IsUnlocked(int32_t costume) const;
  // Which costumes are open read afresh from their flags, and every button drawn at rest.
  void DrawButtons();
  // An open costume's button in the look (the costume she wears always chosen).
  void DrawButton(int32_t costume, ItemState state);
  void DrawPicture();

  // Whether she can come on in the costume in the variant; when not, the player is told once,
  // naming every file missing, and she is not touched.
  bool CanWear(int32_t costume, int32_t variant);
  // She changes into the costume, the buttons and the picture following; false when she cannot.
  bool Choose(int32_t costume);
  // Likewise into the pose variant of the costume she wears.
  bool ChooseVariant(int32_t variant);

 private:
  ISelect& screen_;
  VeylViewerCanvas& canvas_;
  VeylHeroine& heroine_;
  std::array<bool, veyl_viewer::kCostumes> unlocked_{};
};
