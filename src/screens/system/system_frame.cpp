/*
 * Describes the tab bar shared by the system screens, works out where the arrow keys lead along
 * it, and gives access to the one set of frame parts. The tab cuts and FindTabPlace both read
 * kTabPlaces, and TabBeside asks OnTabRow, which rests on FindTabPlace, where it may stop. Holds
 * and the holder count go through the same shared object, found by type on the program's shelf.
 */
#include "screens/system/system_frame.h"

#include "graphics/glyph_font.h"
#include "graphics/sprite_layer.h"
#include "ui/parts_shelf.h"
#include "ui/shared_parts.h"
#include "ui/text_table.h"

namespace system_frame {

namespace {

constexpr ScreenText kTabHelpTexts[] = {
    {kTabSettings, "システム設定を開きます"}, {kTabSoundSettings, "サウンド設定を開きます"},
    {kTabBacklog, "履歴画面を開きます"},      {kTabSave, "セーブ画面を開きます"},
    {kTabLoad, "ロード画面を開きます"},       {kTabNotebook, "捜査手帳を開きます"},
    {kTabTitle, "タイトル画面に戻ります"},    {kTabQuit, "ゲームを終了します"},
};

constexpr std::array<SheetCut, kTabCount> MakeTabCuts() {
  std::array<SheetCut, kTabCount> cuts{};
  for (size_t n = 0; n < kTabCount; ++n) {
    cuts[n] = {kTabPlaces[n].tab, 0, 0, kTabWidth, kTabHeight, kTabPlaces[n].column, 0, 0, kTabHeight};
  }
  return cuts;
}

}  // namespace

// Ordered as kTabPlaces, not by tab number: there is no entry for tab 6, so index 6 is tab 7.
const std::array<SheetCut, kTabCount> kTabCuts = MakeTabCuts();

std::string TabHelpText(int32_t tab) { return FindScreenText(kTabHelpTexts, tab); }

const TabPlace* FindTabPlace(int32_t tab) {
  for (const TabPlace& place : kTabPlaces) {
    if (place.tab == tab) return &place;
  }
  return nullptr;
}

bool OnTabRow(int32_t tab, const TabWalk& walk) {
  return FindTabPlace(tab) != nullptr || (tab == kTabDefaults && walk.throughDefaults);
}

std::optional<int32_t> TabBeside(int32_t tab, Arrow arrow, const TabWalk& walk) {
  if (arrow != Arrow::kLeft && arrow != Arrow::kRight) return std::nullopt;
  if (!OnTabRow(tab, walk)) return std::nullopt;
  const int32_t step = arrow == Arrow::kRight ? 1 : -1;
  // Tabs are numbered in the bar's order, left to right.
  for (int32_t next = tab + step; next >= 0 && next < static_cast<int32_t>(kTabAreas.count); next += step) {
    if (!OnTabRow(next, walk)) continue;
    // The gap is crossed when the step reaches or passes tab 6, so rightOfScreens also takes
    // precedence over a walked defaults tab. Right from 5 with neither set skips 6 and gives tab
    // 7. From tab 6 itself both tests fail and the plain neighbour is taken.
    if (tab < kTabDefaults && next >= kTabDefaults && walk.rightOfScreens) return walk.rightOfScreens;
    if (tab > kTabDefaults && next <= kTabDefaults && walk.leftOfLeaving) return walk.leftOfLeaving;
    return TabHit(next);
  }
  return std::nullopt;
}

// Defined here, where the sprite and font headers are included, because the unique_ptr members
// need complete types to destroy what they own.
Parts::Parts() = default;
Parts::~Parts() = default;

// Can be called on parts never built or already freed. The sheet is only forgotten, since the
// screen owns it; with basePicture gone, IsBuilt turns false.
void Parts::Free() {
  for (auto& tab : tabs) tab.reset();
  basePicture.reset();
  baseCopy.reset();
  upperWork.reset();
  lowerWork.reset();
  if (font) font->Release();
  font.reset();
  helpBar.reset();
  sheet = nullptr;
}

namespace {

::SharedParts<Parts>& Frame() { return ProgramPartsShelf().Of<Parts>(); }

}  // namespace

std::unique_ptr<PartsHold<Parts>> MakeFrameHold() { return std::make_unique<PartsHold<Parts>>(Frame()); }

uint32_t CountFrameHolders() { return Frame().CountHolders(); }

}  // namespace system_frame
