/*
 * Paints the viewer's items from the current state of the costume choice, the heroine and the
 * action list, which is read at every call and never kept here. DrawAll paints the whole screen
 * from the bottom up and hands the expressions and single buttons to Draw. Draw picks the part
 * that paints an item by the group in its hit id. Neither paints anything before the canvas has
 * its layers.
 */
#include "screens/extras/veyl_viewer_items.h"

#include "graphics/sprite_layer.h"
#include "screens/extras/veyl_action_list.h"
#include "screens/extras/veyl_costume_choice.h"
#include "screens/extras/veyl_heroine.h"
#include "screens/extras/veyl_viewer_canvas.h"
#include "screens/extras/veyl_viewer_layout.h"
#include "ui/select.h"

using namespace veyl_viewer;

void VeylViewerItems::DrawAll() {
  if (!canvas_.Base() || !canvas_.Buttons() || !canvas_.Sheet()) return;
  costumes_.DrawPicture();
  canvas_.DrawFrames();
  costumes_.DrawButtons();
  // Asking for the normal look is enough even for the expression she shows: Draw puts the chosen
  // look in its place.
  for (int32_t e = 0; e < kExpressions; ++e) Draw(Expression(e), ItemState::kNormal);
  for (int32_t id : {kPoseButton, kReturn, kHideButtons, kBlush, kUnlockAll}) Draw(id, ItemState::kNormal);
  canvas_.DrawZoomControl(ItemState::kNormal, heroine_.Zoom());
  actions_.DrawThumb(ItemState::kNormal);
  actions_.Draw(heroine_.Action());
}

bool VeylViewerItems::Draw(int32_t id, ItemState state) {
  CSpriteLayer* buttons = canvas_.Buttons();
  CSpriteLayer* sheet = canvas_.Sheet();
  if (HitId::IsNone(id) || !buttons || !sheet) return false;
  const HitId hit = HitId::Of(id);
  const auto index = static_cast<int32_t>(hit.index);
  // A locked costume is drawn by DrawAll alone: it shows no other state and no help line.
  if (hit.group == kCostumeGroup && !costumes_.IsUnlocked(index)) return false;
  ScreenRenderLock lock(screen_);
  switch (hit.group) {
    case kCostumeGroup:
      costumes_.DrawButton(index, state);
      break;
    case kExpressionGroup:
      // The shown expression overrides the look asked for, so moving the pointer on or off it
      // leaves it chosen.
      if (index < kExpressions) canvas_.DrawExpression(index, index == heroine_.Expression() ? kChosen : state);
      break;
    case kPoseGroup:
      DrawSheetCut(*buttons, *sheet, PoseCut(heroine_.Variant()), ColumnOf(state));
      break;
    case kActionRowGroup:
      actions_.DrawRow(index, state, heroine_.Action());
      break;
    case kZoomGroup:
      canvas_.DrawZoomControl(state, heroine_.Zoom());
      break;
    case kScrollBarGroup:
      actions_.DrawThumb(state);
      break;
    case kBlushGroup:
      // While she blushes the pointer changes nothing here, as the fourth look replaces whatever
      // state was asked for.
      DrawSheetItem(*buttons, *sheet, kButtonCuts, id, ColumnOf(heroine_.Blush() != 0 ? kBlushOn : state));
      break;
    default:
      DrawSheetItem(*buttons, *sheet, kButtonCuts, id, ColumnOf(state));
      break;
  }
  return true;
}
