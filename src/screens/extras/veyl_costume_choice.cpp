#include "screens/extras/veyl_costume_choice.h"

#include <string>
#include <vector>

#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "screens/extras/veyl_heroine.h"
#include "screens/extras/veyl_viewer_canvas.h"
#include "ui/select.h"

using namespace veyl_viewer;

namespace {

// Followed by the costume's files that cannot be loaded, one a line.
const char* const kCostumeFailure = "この衣装のデータを読み込めませんでした。";

}  // namespace

bool VeylCostumeChoice::IsUnlocked(int32_t costume) const {
  return costume >= 0 && costume < kCostumes && unlocked_[static_cast<size_t>(costume)];
}

void VeylCostumeChoice::DrawButtons() {
  for (int32_t c = 0; c < kCostumes; ++c) {
    // Only exactly 1 unlocks: any other value a flag may hold (2 included) leaves the costume locked.
    unlocked_[static_cast<size_t>(c)] = true;
    if (screen_.GetFlagByte(kCostumeFlag + c) == 1) {
      DrawButton(c, ItemState::kNormal);
    } else {
      canvas_.DrawLockedCostume(c, heroine_.Variant());
      unlocked_[static_cast<size_t>(c)] = false;
    }
  }
}

void VeylCostumeChoice::DrawButton(int32_t costume, ItemState state) {
  CSpriteLayer* buttons = canvas_.Buttons();
  CSpriteLayer* sheet = canvas_.Sheet();
  // A locked costume is drawn by DrawButtons alone: it shows no other state.
  if (!buttons || !sheet || !IsUnlocked(costume)) return;
  ScreenRenderLock lock(screen_);
  DrawSheetCut(*buttons, *sheet, CostumeCut(costume, heroine_.Variant()),
               ColumnOf(costume == heroine_.Costume() ? kChosen : state));
}

void VeylCostumeChoice::DrawPicture() { canvas_.DrawCostumePicture(heroine_.Costume(), heroine_.Variant()); }

bool VeylCostumeChoice::CanWear(int32_t costume, int32_t variant) {
  const std::vector<std::string> missing = heroine_.MissingFiles(costume, variant);
  if (missing.empty()) return true;
  // One box for the costume, however many of its files are missing.
  std::string text = platform::Sjis(kCostumeFailure);
  for (const std::string& name : missing) text += "\n" + name;
  screen_.GetContext().host->ShowError(text, 0);
  return false;
}

bool VeylCostumeChoice::Choose(int32_t costume) {
  if (!CanWear(costume, heroine_.Variant())) return false;
  const int32_t old = heroine_.Costume();
  heroine_.SetCostume(costume);
  DrawButton(old, ItemState::kNormal);
  DrawButton(costume, kChosen);
  DrawPicture();
  heroine_.Change();
  return true;
}

bool VeylCostumeChoice::ChooseVariant(int32_t variant) {
  if (!CanWear(heroine_.Costume(), variant)) return false;
  heroine_.SetVariant(variant);
  for (int32_t c = 0; c < kCostumes; ++c) DrawButton(c, ItemState::kNormal);
  DrawPicture();
  heroine_.Change();
  return true;
}
