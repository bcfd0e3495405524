// The looks of the heroine viewer's items on its button layer, each from what the heroine shows:
// the costume she wears and her expression stay chosen, the blush button stays on while she
// blushes, the action she plays stays chosen in the list. It asks for no frame itself.
#pragma once
#include <cstdint>

#include "ui/item_state.h"

class ISelect;
class VeylActionList;
class VeylCostumeChoice;
class VeylHeroine;
class VeylViewerCanvas;

class VeylViewerItems {
 public:
  VeylViewerItems(ISelect& screen, VeylViewerCanvas& canvas, VeylCostumeChoice& costumes, VeylActionList& actions,
                  VeylHeroine& heroine)
      : screen_(screen), canvas_(canvas), costumes_(costumes), actions_(actions), heroine_(heroine) {}

  // Every item at rest, the frames and the costume picture under them on the base layer; the
  // costumes open read afresh.
  void DrawAll();
  // The item in the look; false when it has none to show (no item, a locked costume, no layers).
  bool Draw(int32_t id, ItemState state);

 private:
  ISelect& screen_;
  VeylViewerCanvas& canvas_;
  VeylCostumeChoice& costumes_;
  VeylActionList& actions_;
  VeylHeroine& heroine_;
};
