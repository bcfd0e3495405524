// The sample game's CG gallery sheets (demo/sheets/CGmode_p.sheet and cgmode_bg.sheet) against
// the rectangles the gallery and the CG viewer cut and draw: every part of the parts sheet lies in
// exactly one cut and every cut is painted whole, each labelled cut says what it is, the digits
// are bare glyphs, and the background keeps clear where the gallery draws over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_sheets.h"
#include "sheetmaker/sheet_recipe.h"

namespace {

using sheetmaker::Rect;

// The cuts, state s of a four-state part at its first rectangle moved s steps down.
std::vector<RecipeCut> GalleryCuts() {
  std::vector<RecipeCut> cuts;
  const auto fourStates = [&](const std::string& what, Rect first, int32_t step, const std::string& label) {
    for (int32_t s = 0; s < 4; ++s) {
      cuts.push_back(
          {what + " state " + std::to_string(s), {first.x, first.y + step * s, first.width, first.height}, label});
    }
  };
  cuts.push_back({"thumbnail frame", {630, 0, 234, 134}, ""});
  cuts.push_back({"pointed cell", {630, 134, 234, 134}, ""});
  cuts.push_back({"pressed cell", {630, 268, 234, 134}, ""});
  cuts.push_back({"locked cell", {630, 402, 234, 134}, ""});
  fourStates("return", {630, 536, 78, 57}, 57, "");
  fourStates("unlock all", {708, 536, 71, 64}, 64, "");
  fourStates("previous page", {864, 0, 54, 40}, 40, "");
  fourStates("next page", {918, 0, 54, 40}, 40, "");
  for (int32_t i = 0; i < 3; ++i)
    fourStates("page tab " + std::to_string(i), {972 + 74 * i, 0, 74, 40}, 40, std::to_string(i + 1));
  fourStates("gallery tab", {0, 0, 210, 164}, 164, "CG");
  fourStates("scene replay tab", {210, 0, 210, 164}, 164, "回想");
  fourStates("music room tab", {420, 0, 210, 164}, 164, "音楽");
  cuts.push_back({"help bar", {0, 656, 513, 30}, ""});
  for (int32_t d = 0; d < 10; ++d) {
    const std::string digit = std::to_string(d);
    cuts.push_back({"percent digit " + digit, {43 * d, 686, 43, 48}, digit, CutFill::kBare});
    cuts.push_back({"counter digit " + digit, {17 * d, 734, 17, 26}, digit, CutFill::kBare});
    cuts.push_back({"small digit " + digit, {187 + 14 * d, 734, 14, 20}, digit, CutFill::kBare});
  }
  cuts.push_back({"percent sign", {430, 686, 43, 48}, "%", CutFill::kBare});
  cuts.push_back({"counter slash", {170, 734, 17, 26}, "/", CutFill::kBare});
  cuts.push_back({"viewer bar", {0, 855, 1280, 65}, ""});
  return cuts;
}

TEST(CGGallerySheets, EveryPartLiesInOneCutAndEveryCutIsPaintedWholeAndLabelled) {
  const sheetmaker::Recipe recipe = ReadSheet("CGmode_p.sheet");
  EXPECT_EQ(recipe.width, 1280);
  EXPECT_EQ(recipe.height, 920);
  ExpectPartsInOneCutAndCutsWhole(recipe, GalleryCuts());
}

TEST(CGGallerySheets, TheBackgroundKeepsThePercentageClearAndItsWordsOffTheGrid) {
  const sheetmaker::Recipe recipe = ReadSheet("cgmode_bg.sheet");
  EXPECT_EQ(recipe.width, 1280);
  EXPECT_EQ(recipe.height, 720);
  // The gallery draws its percentage here in 43x48 digits, and the thumbnails over the cells.
  const Rect percentage{1040, 97, 172, 48};
  std::vector<Rect> cells;
  for (int32_t k = 0; k < 12; ++k) cells.push_back({276 + 239 * (k % 4), 164 + 139 * (k / 4), 234, 134});
  int32_t words = 0;
  for (const sheetmaker::Item& item : recipe.items) {
    SCOPED_TRACE(item.name);
    EXPECT_FALSE(Overlap(item.rect, percentage));
    if (!item.states[0].look.text) continue;
    ++words;
    for (const Rect& cell : cells) EXPECT_FALSE(Overlap(item.rect, cell)) << "a word under the thumbnails";
  }
  EXPECT_GT(words, 0) << "the screen is not named";
}

}  // namespace
