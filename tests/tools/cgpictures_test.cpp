// The CG pictures tool's drawing (tools/cgpictures): a picture for every name of the CG table but
// those drawn by hand, each CG a small band on a screen its decoder fills, and the variants of a
// position in colours a player tells apart at a glance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cgpictures/cg_pictures.h"
#include "graphics/akb.h"
#include "platform/font_lookup.h"
#include "script/cg_table.h"

namespace {

class CGPicturesTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::ReleaseFontLookup(); }
};

TEST_F(CGPicturesTest, EveryTableNameButTheSkippedOnesIsMadeAndEachCGIsASmallFilledScreen) {
  // Skipped names are matched without regard to case, as the archive's member names are.
  std::vector<cgpictures::Picture> pictures;
  std::string error;
  ASSERT_TRUE(cgpictures::MakeGalleryPictures({"HG011400_01.AKB", "CGMode_Thm01.akb"}, &pictures, &error)) << error;
  std::set<std::string> expected;
  for (const cg_table::CGRow& cg : cg_table::CGRows()) {
    if (cg.number != cg_table::kEnd) expected.insert(cg.picture);
  }
  for (const cg_table::CGListEntry& position : cg_table::CGList()) {
    if (position.row) expected.insert(position.thumbnail);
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
    // The story shows the whole screen: the part not stored is filled with opaque black, as the
    // viewer shows it.
    EXPECT_TRUE(akb.GetFlags() & CAkb::kFillMargins);
    EXPECT_EQ(akb.GetMarginColour(), 0xFF000000u);
    EXPECT_LT(picture.file.size(), 16u * 1024) << "too large for the 261 of them";
  }
  EXPECT_EQ(made, expected);
}

// Neighbouring numbers are the variants of a position: any two of a position differ clearly in
// colour, not by a shade.
TEST_F(CGPicturesTest, TheVariantsOfAPositionHaveClearlyDifferentColours) {
  constexpr int kLeastDifference = 60;  // summed over red, green and blue
  for (const cg_table::CGListEntry& position : cg_table::CGList()) {
    if (!position.row) continue;
    for (uint32_t a = position.first; a < position.first + position.count; ++a) {
      for (uint32_t b = a + 1; b < position.first + position.count; ++b) {
        const uint32_t ca = cgpictures::CGColour(a), cb = cgpictures::CGColour(b);
        int difference = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          difference += std::abs(static_cast<int>(ca >> shift & 0xFF) - static_cast<int>(cb >> shift & 0xFF));
        }
        EXPECT_GE(difference, kLeastDifference) << "CG " << a << " and CG " << b;
      }
    }
  }
}

}  // namespace
