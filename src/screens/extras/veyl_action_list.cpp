/*
 * Draws a scrolling window of action rows through three layers. Draw renders each shown row's text
 * in every look, side by side on the label layer, assembles the list from those columns and copies
 * it to the button layer. DrawRow then changes one row's look by copying from the label layer, so
 * it relies on a Draw made since firstRow_ last changed. PageBy and Drag move firstRow_ and redraw
 * the list and thumb.
 */
#include "screens/extras/veyl_action_list.h"

#include <algorithm>
#include <string>

#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "screens/extras/veyl_viewer_canvas.h"
#include "screens/extras/veyl_viewer_layout.h"
#include "ui/select.h"

using namespace veyl_viewer;

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr int32_t kWholePixels = 1;
constexpr uint32_t kClear = 0;
constexpr int32_t kWheelRows = 5;
constexpr int32_t kRowLooks = 3;

}  // namespace

void VeylActionList::Draw(int32_t chosenAction) {
  CSpriteLayer* labels = screen_.FindSpriteLayer(kLabelLayer);
  CSpriteLayer* list = screen_.FindSpriteLayer(kListLayer);
  CSpriteLayer* buttons = canvas_.Buttons();
  if (!labels || !list || !buttons) return;
  ScreenRenderLock lock(screen_);
  // The layers still hold the rows of the previous position, so they are wiped before new text
  // goes on.
  labels->FillRect(0, 0, kScreenWidth, kScreenHeight, kClear, kWholePixels);
  list->FillRect(0, 0, kScreenWidth, kScreenHeight, kClear, kWholePixels);
  for (int32_t r = 0; r < kShownRows; ++r) {
    const int32_t y = kRowTop + kRowHeight * r;
    const int32_t action = firstRow_ + r;
    const std::string label = platform::Sjis(ActionLabel(action));
    for (int32_t s = 0; s < kRowLooks; ++s) {
      canvas_.DrawText(label, labels, kRowColours[s], kRowTextSize,
                       {kRowWidth * s, y, kRowWidth * (s + 1), y + kRowHeight});
    }
    // The looks differ only in x; a row keeps the same y on all the layers.
    list->Copy(kRowX, y, kRowWidth, kRowHeight, labels, action == chosenAction ? kRowWidth * ColumnOf(kChosen) : 0, y,
               kWholePixels);
  }
  buttons->Copy(kRowX, kRowTop, kRowWidth, kListHeight, list, kRowX, kRowTop, kWholePixels);
}

void VeylActionList::DrawRow(int32_t row, ItemState state, int32_t chosenAction) {
  CSpriteLayer* labels = screen_.FindSpriteLayer(kLabelLayer);
  CSpriteLayer* buttons = canvas_.Buttons();
  if (row >= kShownRows || !labels || !buttons) return;
  ScreenRenderLock lock(screen_);
  // The chosen action's row ignores the state passed in, so it keeps its chosen look when the
  // pointer comes or goes.
  const int32_t shown = ColumnOf(firstRow_ + row == chosenAction ? kChosen : std::min(state, kChosen));
  const int32_t y = kRowTop + kRowHeight * row;
  buttons->Copy(kRowX, y, kRowWidth, kRowHeight, labels, kRowWidth * shown, y, kWholePixels);
}

void VeylActionList::DrawThumb(ItemState state) {
  CSpriteLayer* buttons = canvas_.Buttons();
  if (!buttons || !canvas_.Sheet()) return;
  ScreenRenderLock lock(screen_);
  // The whole column is cleared because the thumb's old position is not remembered.
  buttons->ClearRect(kThumbColumn.left, kThumbColumn.top, kThumbColumn.Width(), kThumbColumn.Height());
  DrawSheetCut(*buttons, *canvas_.Sheet(), ThumbCut(firstRow_), ColumnOf(state));
}

bool VeylActionList::PageBy(int32_t step, int32_t chosenAction) {
  // Clamped at both ends: from row 3, a step of -1 gives -2 and so 0; another leaves it at 0 and
  // returns false without drawing.
  const int32_t row = std::clamp(firstRow_ + step * kWheelRows, 0, kLastFirstRow);
  if (row == firstRow_) return false;
  firstRow_ = row;
  Draw(chosenAction);
  DrawThumb(ItemState::kNormal);
  return true;
}

void VeylActionList::Drag(int32_t chosenAction, const std::function<void()>& moved) {
  kActionBar.Drag(screen_, [this, chosenAction, &moved](int32_t row) {
    // firstRow_ is set first because both draws read it; moved() comes last, when the layers
    // already show the new position.
    firstRow_ = row;
    Draw(chosenAction);
    DrawThumb(ItemState::kLit);
    moved();
  });
}
