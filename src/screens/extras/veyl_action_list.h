// The heroine viewer's list of actions: kShownRows of the kActions rows from a first row, each row
// in three looks (at rest, lit, chosen) drawn once on a label layer of the document and copied
// onto the button layer, and the scroll thumb beside it, turned by the wheel a few rows at a time
// or dragged. It asks for no frame itself.
#pragma once
#include <cstdint>
#include <functional>

#include "ui/item_state.h"

class ISelect;
class VeylViewerCanvas;

class VeylActionList {
 public:
  VeylActionList(ISelect& screen, VeylViewerCanvas& canvas) : screen_(screen), canvas_(canvas) {}

  int32_t FirstRow() const { return firstRow_; }
  void Reset() { firstRow_ = 0; }

  // Every shown row afresh, the chosen action's row in its chosen look.
  void Draw(int32_t chosenAction);
  // Shown row r in the look (chosen for the chosen action's row, never beyond chosen).
  void DrawRow(int32_t row, ItemState state, int32_t chosenAction);
  void DrawThumb(ItemState state);
  // The wheel: the list kWheelRows up (step -1) or down (1), redrawn; false when it stayed.
  bool PageBy(int32_t step, int32_t chosenAction);
  // The thumb's drag, the list and the lit thumb redrawn as it moves; moved() after each move.
  void Drag(int32_t chosenAction, const std::function<void()>& moved);

 private:
  ISelect& screen_;
  VeylViewerCanvas& canvas_;
  int32_t firstRow_ = 0;
};
