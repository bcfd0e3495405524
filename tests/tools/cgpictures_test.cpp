// The CG pictures tool's drawing (tools/cgpictures): a picture for every name of the CG table but
// those drawn by hand, each CG a scene of the story covering the screen, a position's further
// variants stored as differences of its first, and no word on any of them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cgpictures/cg_pictures.h"
#include "cgpictures/cg_scenes.h"
#include "graphics/akb.h"
#include "platform/font_lookup.h"
#include "script/cg_table.h"
#include "sheetmaker/sheet_recipe.h"

namespace {

class CGPicturesTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::ReleaseFontLookup(); }
};

std::string SampleSheet(const std::string& stem) {
  std::ifstream in(std::string(VORLENT_SOURCE_DIR) + "/demo/sheets/" + stem + ".sheet");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<cg_table::CGListEntry> Positions() {
  std::vector<cg_table::CGListEntry> positions = cg_table::CGList();
  positions.pop_back();  // the end entry
  return positions;
}

TEST_F(CGPicturesTest, EveryTableNameButTheSkippedOnesIsMadeEachCGCoveringTheScreen) {
  // Skipped names are matched without regard to case, as the archive's member names are.
  std::vector<cgpictures::Picture> pictures;
  std::string error;
  ASSERT_TRUE(cgpictures::MakeGalleryPictures({"HG011400_01.AKB", "CGMode_Thm01.akb"}, {}, &pictures, &error)) << error;
  std::set<std::string> expected;
  std::map<std::string, std::string> firstOfPosition;
  for (const cg_table::CGListEntry& position : Positions()) {
    expected.insert(position.thumbnail);
    for (uint32_t v = 0; v < position.count; ++v) {
      expected.insert(position.row[v].picture);
      firstOfPosition[position.row[v].picture] = position.row[0].picture;
    }
  }
  expected.insert("cgmode_thm00.akb");
  expected.insert("cgmode_thm02.akb");
  expected.erase("hg011400_01.akb");
  std::set<std::string> made;
  for (const cgpictures::Picture& picture : pictures) {
    SCOPED_TRACE(picture.name);
    EXPECT_TRUE(made.insert(picture.name).second) << "made twice";
    CAkb akb(picture.file.data(), picture.file.size());
    ASSERT_TRUE(akb.IsWellFormed());
    if (picture.name.rfind("hg", 0) != 0) continue;
    EXPECT_EQ(akb.GetCanvasWidth(), 1280u);
    EXPECT_EQ(akb.GetCanvasHeight(), 720u);
    const std::string& first = firstOfPosition[picture.name];
    if (picture.name == first || first == "hg011400_01.akb") {
      EXPECT_TRUE(akb.IsFullPicture()) << "the whole scene, as no generated picture lies under it";
      EXPECT_LT(picture.file.size(), 600u * 1024);
    } else {
      // A variant costs only its lights over the position's first picture.
      ASSERT_TRUE(akb.IsDifference());
      EXPECT_EQ(akb.GetBaseName(), first);
      EXPECT_LT(picture.file.size(), 48u * 1024);
    }
  }
  EXPECT_EQ(made, expected);
}

// A picture that names itself, or says its number, is a test card: no scene, no variant's lights
// and no character the scenes place draws a word, and the maker refuses a character that would.
TEST_F(CGPicturesTest, NoPictureDrawsText) {
  const std::vector<cg_table::CGListEntry> positions = Positions();
  std::set<std::string> characters;
  for (uint32_t p = 0; p < positions.size(); ++p) {
    const cgpictures::Scene scene = cgpictures::PositionScene(p);
    EXPECT_FALSE(cgpictures::HoldsText(scene.recipe)) << "position " << p;
    EXPECT_FALSE(scene.recipe.items.empty()) << "position " << p << " draws nothing";
    for (const cgpictures::FigurePlacement& figure : scene.figures) characters.insert(figure.sheet);
    for (uint32_t v = 1; v < positions[p].count; ++v) {
      EXPECT_FALSE(cgpictures::HoldsText(cgpictures::VariantLights(p, positions[p].first + v)))
          << "CG " << positions[p].first + v;
    }
  }
  ASSERT_FALSE(characters.empty());
  for (const std::string& stem : characters) {
    SCOPED_TRACE(stem);
    sheetmaker::Recipe recipe;
    std::string error;
    ASSERT_TRUE(sheetmaker::ParseRecipe(SampleSheet(stem), &recipe, &error)) << error;
    EXPECT_FALSE(cgpictures::HoldsText(recipe));
  }
  const std::map<std::string, std::string> labelled = {
      {"A01", "sheet 16 16\ncell name 0 0 16 16\n  text \"a\" size 12\n"},
      {"B01", "sheet 16 16\ncell name 0 0 16 16\n  text \"b\" size 12\n"}};
  std::vector<cgpictures::Picture> pictures;
  std::string error;
  EXPECT_FALSE(cgpictures::MakeGalleryPictures({}, labelled, &pictures, &error));
  EXPECT_NE(error.find("text"), std::string::npos) << error;
}

}  // namespace
