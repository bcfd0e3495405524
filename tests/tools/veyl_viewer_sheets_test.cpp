// The sample game's heroine viewer sheets (demo/sheets/viewer_p.sheet and tab_p.sheet) against the
// rectangles the viewer cuts: every part of the parts sheet lies in exactly one cut and every cut
// is painted whole; each costume picture fills its place, labels the expression cells the
// viewer's buttons lie over and is tinted like the heroine's coat in that costume.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sample_sheets.h"
#include "sheetmaker/sheet_recipe.h"

namespace {

using sheetmaker::Rect;

// The cuts are plain numbers, so a part moved in the sheet needs its row here moved too. The
// costume block takes x 0 to 1344 (12 columns of 112) and y 0 to 672 (2 variants of 3 states); the
// smaller parts lie below it or to its right.
std::vector<RecipeCut> ViewerCuts() {
  std::vector<RecipeCut> cuts;
  // Goes down by step from the first rectangle: the zoom knob's states start at y 672, 727 and
  // 782. Each call passes the cut's own height as the step, so the states touch without
  // overlapping.
  const auto states = [&](const std::string& what, Rect first, int32_t step, int32_t count) {
    for (int32_t s = 0; s < count; ++s) {
      cuts.push_back(
          {what + " state " + std::to_string(s), {first.x, first.y + step * s, first.width, first.height}, ""});
    }
  };
  for (int32_t v = 0; v < 2; ++v) {
    for (int32_t c = 0; c < 12; ++c) {
      // Costume 3 in variant 1 starts at x 336, with its states at y 336, 448 and 560.
      states("costume " + std::to_string(c) + " variant " + std::to_string(v), {112 * c, 336 * v, 112, 112}, 112, 3);
    }
  }
  cuts.push_back({"locked costume", {0, 740, 112, 112}, ""});
  cuts.push_back({"zoom track", {0, 672, 316, 68}, ""});
  states("zoom knob", {316, 672, 60, 55}, 55, 3);
  cuts.push_back({"expression pointed", {376, 728, 56, 56}, ""});
  cuts.push_back({"expression chosen", {376, 784, 56, 56}, ""});
  states("scroll thumb", {432, 672, 35, 50}, 50, 3);
  cuts.push_back({"costume frame", {467, 672, 243, 243}, ""});
  cuts.push_back({"top-right plate", {710, 672, 444, 105}, ""});
  cuts.push_back({"help-line plate", {710, 777, 373, 20}, ""});
  cuts.push_back({"blush label", {710, 797, 157, 36}, ""});
  states("blush", {1154, 672, 34, 33}, 33, 4);
  states("unlock all", {1188, 672, 71, 64}, 64, 3);
  states("pose button variant 1", {1344, 0, 173, 183}, 183, 3);
  states("pose button variant 0", {1517, 0, 173, 183}, 183, 3);
  states("return", {1344, 549, 78, 57}, 57, 3);
  states("hide buttons", {1422, 549, 78, 57}, 57, 3);
  cuts.push_back({"scroll-bar track", {1690, 0, 20, 440}, ""});
  cuts.push_back({"action list frame", {1712, 0, 261, 487}, ""});
  return cuts;
}

// The least sizes are the far edges of the cuts: the action list frame ends at x 1712 + 261 =
// 1973, the costume frame at y 672 + 243 = 915.
TEST(VeylViewerSheets, EveryPartLiesInOneCutAndEveryCutIsPaintedWhole) {
  const sheetmaker::Recipe recipe = ReadSheet("viewer_p.sheet");
  EXPECT_GE(recipe.width, 1973);
  EXPECT_GE(recipe.height, 915);
  ExpectPartsInOneCutAndCutsWhole(recipe, ViewerCuts());
}

TEST(VeylViewerSheets, EachCostumePictureFillsItsPlaceAndNumbersTheExpressionCells) {
  const sheetmaker::Recipe recipe = ReadSheet("tab_p.sheet");
  EXPECT_EQ(recipe.width, 4 * 224);
  EXPECT_EQ(recipe.height, 6 * 224);
  for (int32_t v = 0; v < 2; ++v) {
    for (int32_t c = 0; c < 12; ++c) {
      // Four pictures to a row and three rows to a variant: costume 5 in variant 1 stands at x
      // 224, y 224 * (3 + 1) = 896.
      const Rect place{224 * (c % 4), 224 * (3 * v + c / 4), 224, 224};
      bool filled = false;
      int32_t numbered = 0;
      for (const sheetmaker::Item& item : recipe.items) {
        // One painted item must have exactly this rectangle; a picture pieced together from
        // smaller items does not count as filled.
        if (item.rect == place && item.states[0].look.paint) filled = true;
        for (int32_t e = 0; e < 14; ++e) {
          // Cells run four to a row, so e = 13 lies at (56, 168) within the picture and must read
          // "14".
          const Rect cell{place.x + 56 * (e % 4), place.y + 56 * (e / 4), 56, 56};
          const sheetmaker::Look& look = item.states[0].look;
          // Each matching item counts, so a label given twice in its cell makes 15 and fails like
          // a missing one.
          if (Inside(item.rect, cell) && look.text && look.text->sjis == std::to_string(e + 1)) ++numbered;
        }
      }
      EXPECT_TRUE(filled) << "costume " << c << " variant " << v;
      EXPECT_EQ(numbered, 14) << "costume " << c << " variant " << v;
    }
  }
}

TEST(VeylViewerSheets, EachCostumePictureIsTintedLikeHerCoat) {
  // The heroine's costume table: "costume CODE", then her coat's top, bottom and edge colours in
  // variant a and in variant b, a row per costume in the viewer's order.
  std::vector<std::vector<std::string>> costumes;
  std::istringstream table(ReadHostFile(std::string(VORLENT_SOURCE_DIR) + "/demo/emote/costumes.txt"));
  for (std::string line; std::getline(table, line);) {
    std::istringstream words(line);
    const std::vector<std::string> row{std::istream_iterator<std::string>(words), {}};
    // The size is tested first, so a blank line, which gives no words, does not reach row[0].
    if (row.size() >= 8 && row[0] == "costume") costumes.push_back(row);
  }
  // Stops the test here, because the loops below index the table from 0 to 11.
  ASSERT_EQ(costumes.size(), 12u);
  const sheetmaker::Recipe recipe = ReadSheet("tab_p.sheet");
  for (int32_t v = 0; v < 2; ++v) {
    for (int32_t c = 0; c < 12; ++c) {
      const Rect place{224 * (c % 4), 224 * (3 * v + c / 4), 224, 224};
      std::string tint = "none";
      for (const sheetmaker::Item& item : recipe.items) {
        const sheetmaker::Look& look = item.states[0].look;
        // The loop runs on after a match, so with several painted items on the place the last one
        // gives the tint.
        if (item.rect != place || !look.paint) continue;
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", look.paint->from.r, look.paint->from.g,
                      look.paint->from.b);
        tint = colour;
      }
      // Words 0 and 1 are the keyword and the code, so the top colour is word 2 for variant a and
      // word 5 for variant b. They are compared as text: the table has to write "#" and capital
      // hex digits.
      EXPECT_EQ(tint, costumes[static_cast<size_t>(c)][static_cast<size_t>(2 + 3 * v)])
          << "costume " << c << " variant " << v;
    }
  }
}

}  // namespace
