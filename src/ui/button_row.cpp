/*
 * Maps hit ids to the buttons of one row, draws them from a sheet and handles a decide on them.
 * Drawing and pressing both ask the rule first, so a held look overrides the caller's. SetSheet
 * must come before drawing, or Draw accepts the index and leaves the target untouched.
 */
#include "ui/button_row.h"

#include "graphics/layer.h"
#include "ui/hit_id.h"
#include "ui/select.h"

ButtonRow::ButtonRow(const Look& look, std::function<ItemState(uint32_t)> rule, std::function<ILayer*(uint32_t)> target)
    : look_(look), rule_(std::move(rule)), target_(std::move(target)) {}

std::optional<uint32_t> ButtonRow::IndexOf(int32_t id) const {
  if (HitId::IsNone(id)) return std::nullopt;
  const HitId hit = HitId::Of(id);
  if (hit.group != look_.group || !FindCut(hit.index)) return std::nullopt;
  return hit.index;
}

const SheetCut* ButtonRow::FindCut(uint32_t index) const {
  return FindSheetCut(look_.cuts, static_cast<int32_t>(index));
}

bool ButtonRow::Draw(ISelect& screen, uint32_t index, ItemState state) const {
  const SheetCut* cut = FindCut(index);
  if (!cut) return false;
  ILayer* target = target_ ? target_(index) : nullptr;
  // Still true: the result says whether the row has the index, not whether anything was drawn.
  if (!target || !sheet_) return true;
  const ItemState held = HeldState(index);
  // Only the sheet position shifts by the origin; the place on the target stays that of the cut.
  SheetCut placed = *cut;
  placed.sheetX += origin_.x;
  placed.sheetY += origin_.y;
  ScreenRenderLock lock(screen);
  if (look_.clearFirst) target->FillRect(cut->x, cut->y, cut->width, cut->height, 0, 1);
  // With kLit asked for and kOff held, column 3 is drawn, not 1.
  DrawSheetCut(*target, *sheet_, placed, ColumnOf(held != ItemState::kNormal ? held : state), look_.blend);
  return true;
}

void ButtonRow::DrawAll(ISelect& screen, ItemState state) const {
  for (const SheetCut& cut : look_.cuts) Draw(screen, static_cast<uint32_t>(cut.item), state);
}

bool ButtonRow::Press(ISelect& screen, uint32_t index, const std::function<void()>& sound) const {
  if (!FindCut(index) || IsUnavailable(index)) return false;
  if (sound) sound();
  Draw(screen, index, ItemState::kPressed);
  // The pressed button shows while the keys are held.
  screen.GetContext().host->Redraw();
  // Waits only after the redraw, or the pressed look would not be seen during the hold.
  screen.WaitDecideRelease();
  return true;
}
