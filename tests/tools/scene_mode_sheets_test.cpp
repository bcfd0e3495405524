// The sample game's scene replay sheets and hit areas (demo/sheets/SceneMode_p.sheet,
// scenemode_bg.sheet, scene_thumb*.sheet, demo/areas/scmode.txt) against the rectangles the
// screen cuts, draws and hit-tests: every part of the parts sheet lies in exactly one cut and every
// cut is painted whole (the cell frame is a border, clear inside; the digits are bare glyphs), the
// stills and previews name their scene, and the areas are the screen's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "sample_sheets.h"
#include "sheetmaker/sheet_recipe.h"
#include "support/test_support.h"

namespace {

using sheetmaker::Rect;

std::vector<RecipeCut> SceneModeCuts() {
  std::vector<RecipeCut> cuts;
  const auto fourStates = [&](const std::string& what, Rect first, const std::string& label) {
    for (int32_t s = 0; s < 4; ++s) {
      cuts.push_back({what + " state " + std::to_string(s),
                      {first.x, first.y + first.height * s, first.width, first.height},
                      label});
    }
  };
  // The still or the preview shows through the frame.
  cuts.push_back({"cell frame", {630, 0, 262, 150}, "", CutFill::kFrame});
  cuts.push_back({"pointed look", {630, 150, 262, 150}, ""});
  cuts.push_back({"locked cell", {630, 450, 262, 150}, "未解放"});
  fourStates("back", {630, 600, 78, 57}, "");
  fourStates("unlock all", {708, 600, 71, 64}, "");
  fourStates("previous page", {1186, 104, 80, 56}, "");
  fourStates("next page", {1266, 104, 80, 56}, "");
  fourStates("page tab", {906, 104, 80, 42}, "1");
  fourStates("CG gallery", {0, 0, 210, 164}, "CG");
  fourStates("music room", {420, 0, 210, 164}, "音楽");
  cuts.push_back({"side panel", {210, 328, 210, 164}, "回想"});
  cuts.push_back({"help bar", {0, 656, 513, 30}, ""});
  for (int32_t d = 0; d < 10; ++d) {
    cuts.push_back({"percent digit " + std::to_string(d), {43 * d, 686, 43, 48}, std::to_string(d), CutFill::kBare});
  }
  cuts.push_back({"percent sign", {430, 686, 43, 48}, "%", CutFill::kBare});
  return cuts;
}

// The texts of the items that lie inside the rectangle.
std::vector<std::string> TextsIn(const sheetmaker::Recipe& recipe, const Rect& rect) {
  std::vector<std::string> texts;
  for (const sheetmaker::Item& item : recipe.items) {
    if (Inside(item.rect, rect) && item.states[0].look.text) texts.push_back(item.states[0].look.text->sjis);
  }
  return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(SceneModeSheets, EveryPartLiesInOneCutAndEveryCutIsPaintedWholeAndLabelled) {
  const sheetmaker::Recipe recipe = ReadSheet("SceneMode_p.sheet");
  EXPECT_EQ(recipe.width, 1346);
  EXPECT_EQ(recipe.height, 856);
  ExpectPartsInOneCutAndCutsWhole(recipe, SceneModeCuts());
}

TEST(SceneModeSheets, TheStillsAndPreviewsNameTheirScenesAndThePreviewsDiffer) {
  const sheetmaker::Recipe stills = ReadSheet("scene_thumb.sheet");
  EXPECT_EQ(stills.width, 768);
  EXPECT_EQ(stills.height, 432);
  // Each scene's still shows one name, a name of its own, in words: no number or file name.
  std::vector<std::string> names;
  for (int32_t i = 0; i < 8; ++i) {
    const std::vector<std::string> texts = TextsIn(stills, {(i % 3) * 256, (i / 3) * 144, 256, 144});
    ASSERT_EQ(texts.size(), 1u) << "still " << i;
    const std::string& name = texts.front();
    EXPECT_FALSE(Has(names, name)) << "still " << i << " is named as another";
    EXPECT_EQ(name.find_first_of("0123456789_."), std::string::npos) << "still " << i;
    names.push_back(name);
  }
  // Its preview names it in each of its three pictures, each with a mark of its own place among them.
  for (int32_t i = 0; i < 8; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "scene_thumb%02d.sheet", i);
    const sheetmaker::Recipe preview = ReadSheet(file);
    EXPECT_EQ(preview.width, 768) << file;
    EXPECT_EQ(preview.height, 144) << file;
    for (int32_t f = 0; f < 3; ++f) {
      const std::vector<std::string> texts = TextsIn(preview, {256 * f, 0, 256, 144});
      EXPECT_TRUE(Has(texts, names[static_cast<size_t>(i)])) << file << " picture " << f;
      std::string place;
      for (int32_t k = 0; k < 3; ++k) place += k == f ? "●" : "○";
      EXPECT_TRUE(Has(texts, platform::Sjis(place))) << file << " picture " << f;
    }
  }
}

TEST(SceneModeSheets, TheAreasAreTheCellsAndItemsTheScreenDraws) {
  std::istringstream lines(ReadHostFile(std::string(VORLENT_SOURCE_DIR) + "/demo/areas/scmode.txt"));
  std::vector<std::vector<int32_t>> areas;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<int32_t> area(6);
    for (int32_t& field : area) fields >> field;
    areas.push_back(area);
  }
  std::vector<std::vector<int32_t>> expected;
  for (int32_t i = 0; i < 9; ++i) {
    const int32_t x = 324 + (i % 3) * 290;
    const int32_t y = 160 + (i / 3) * 157;
    expected.push_back({0, i, x, y, x + 262, y + 150});
  }
  expected.insert(expected.end(), {{1, 0, 1148, 274, 1228, 330},
                                   {1, 1, 1148, 430, 1228, 486},
                                   {2, 0, 1148, 336, 1228, 378},
                                   {3, 0, 1191, 651, 1269, 708},
                                   {4, 0, 1203, 9, 1274, 73},
                                   {10, 0, 38, 121, 248, 285},
                                   {10, 2, 38, 479, 248, 643}});
  EXPECT_EQ(areas, expected);
}

TEST(SceneModeSheets, TheBackgroundKeepsThePercentageClearAndItsWordsOffTheCells) {
  const sheetmaker::Recipe recipe = ReadSheet("scenemode_bg.sheet");
  EXPECT_EQ(recipe.width, 1280);
  EXPECT_EQ(recipe.height, 720);
  const Rect percentage{1040, 97, 172, 48};
  int32_t words = 0;
  for (const sheetmaker::Item& item : recipe.items) {
    SCOPED_TRACE(item.name);
    EXPECT_FALSE(Overlap(item.rect, percentage));
    if (!item.states[0].look.text) continue;
    ++words;
    for (int32_t i = 0; i < 9; ++i) {
      EXPECT_FALSE(Overlap(item.rect, {324 + (i % 3) * 290, 160 + (i / 3) * 157, 262, 150})) << "a word under a cell";
    }
  }
  EXPECT_GT(words, 0) << "the screen is not named";
}

}  // namespace
