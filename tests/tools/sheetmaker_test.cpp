/*
 * Checks that a sheet recipe is parsed, drawn and written out exactly as its text says. Most tests
 * draw a recipe in memory through Make and then compare single pixels, or measure the result with
 * BoundsOf and CountOf. The last two run the built programs through the shell instead: ReadPng
 * loads the picture back so that it can be compared with the same recipe drawn in memory, and the
 * encoded copy is decoded by the engine's own class. Pixels are 32-bit values with alpha in the
 * top byte, then red, green and blue, and are not premultiplied. The font tables are the one state
 * the tests share within the process, and the fixture releases them after each test.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "graphics/akb.h"
#include "graphics/dib.h"
#include "platform/font_lookup.h"
#include "sheetmaker/sheet_drawing.h"
#include "sheetmaker/sheet_recipe.h"
#include "support/test_support.h"

namespace {

using sheetmaker::Sheet;

// Text looks its font up through fontconfig, whose tables outlive a test unless released.
class Sheetmaker : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT ends a test early, so the next test never starts with tables
  // left over.
  void TearDown() override { platform::ReleaseFontLookup(); }
};

// Draws a recipe that is meant to be good. A failure is recorded with the parser's message but
// does not stop the test: the caller gets a default Sheet, which is why several tests assert the
// width before they read pixels.
Sheet Make(const std::string& recipe) {
  std::string error;
  std::optional<Sheet> sheet = sheetmaker::MakeSheet(recipe, &error);
  EXPECT_TRUE(sheet) << error;
  return sheet.value_or(Sheet{});
}

// The shift is on an unsigned value, so 0x40FF0000 gives 0x40 with nothing carried into the upper
// bits.
uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

// Holds edges, where a recipe gives a width and a height: the cell "3 2 20 10" is the box {3, 2,
// 23, 12}.
struct Box {
  int32_t left, top, right, bottom;  // right and bottom exclusive
  bool Holds(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The bounding box of the pixels that match; empty (left >= right) when none does.
template <typename Match>
Box BoundsOf(const Sheet& sheet, Match match) {
  // Starts inside out, so the first match sets all four edges, and a sheet without a match keeps
  // left = width and right = 0.
  Box box{sheet.width, sheet.height, 0, 0};
  for (int32_t y = 0; y < sheet.height; ++y) {
    for (int32_t x = 0; x < sheet.width; ++x) {
      if (!match(sheet.At(x, y))) continue;
      // The + 1 keeps right and bottom exclusive: a single match at 5,7 gives {5, 7, 6, 8}.
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    }
  }
  return box;
}

// Counts exact matches only, so pixels blended along a glyph's edge are left out. The area is not
// clipped here and must lie within the sheet.
int CountOf(const Sheet& sheet, const Box& area, uint32_t pixel) {
  int count = 0;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    // The comparison adds 1 for a match and 0 otherwise.
    for (int32_t x = area.left; x < area.right; ++x) count += sheet.At(x, y) == pixel;
  }
  return count;
}

// Each case gives a recipe with one mistake, the line the message must start with and a piece of
// its wording.
TEST_F(Sheetmaker, RecipeErrorsNameTheirLine) {
  struct Case {
    const char* recipe;
    int line;
    const char* mentions;
  };
  // Lines count from 1, with comments and blank lines included. A fault of the item as a whole,
  // such as states without a step or a copy past the sheet, names the item's own line; a faulty
  // change to a state names the line of that change, even when "states" comes after it. Some
  // limits are about room: a border of 4 needs 8 pixels, more than a height of 6. With a step of 0
  // 7, a 5x4 cell's second copy would end at 7 + 4 = 11 on a sheet 10 high. A fill and a gradient
  // count as the same property, so one state cannot change both.
  const Case cases[] = {
      {"", 1, "no 'sheet WIDTH HEIGHT'"},
      {"# only a comment\ncell a 0 0 1 1\n", 2, "starts with 'sheet"},
      {"sheet 0 10", 1, "out of range"},
      {"sheet 10 ten", 1, "'ten' is not a number"},
      {"sheet 10 10 10", 1, "expected 'sheet WIDTH HEIGHT'"},
      {"sheet 10 10\nsheet 10 10", 2, "'sheet' given twice"},
      {"sheet 10 10\nbackground fill #000000\nbackground fill #000000", 3, "'background' given twice"},
      {"sheet 10 10\nbackground #000000", 2, "expected 'background fill"},
      {"sheet 10 10\nfont ＭＳ", 2, "expected 'font"},
      {"sheet 10 10\n\n  fill #FFFFFF", 3, "none is declared yet"},
      {"sheet 10 10\ncell a 0 0 5 5\n  fil #FFFFFF", 3, "unknown word 'fil'"},
      {"sheet 10 10\ncell a 0 0 5 5\n  fill #12345", 3, "'#12345' is not a colour"},
      {"sheet 10 10\ncell a 0 0 5 5\n  fill #GG0000", 3, "is not a colour"},
      {"sheet 10 10\ncell a 0 0 5 5\n  fill #FF0000 #00FF00", 3, "expected 'fill COLOUR'"},
      {"sheet 10 10\ncell a 0 0 5 5\n  fill #FF0000\n  gradient vertical #000000 #FFFFFF", 4,
       "already has a fill or a gradient"},
      {"sheet 10 10\ncell a 0 0 5 5\n  gradient diagonal #000000 #FFFFFF", 3, "'vertical' or 'horizontal'"},
      {"sheet 10 10\ncell a 0 0 10 6\n  border 4 #000000", 3, "out of range"},
      {"sheet 10 10\ncell a 0 0 10 6\n  border 1 #000000\n  border 1 #000000", 4, "already has a border"},
      {"sheet 10 10\ncell a 0 0 10 6\n  radius 4", 3, "out of range"},
      {"sheet 10 10\nellipse a 0 0 10 6\n  radius 2", 3, "an ellipse has none"},
      {"sheet 10 10\ntriangle a 0 0 10 6\n  radius 2", 3, "a triangle has none"},
      {"sheet 10 10\ntriangle a 0 0 10 6\n  point sideways", 3, "'up', 'down', 'left' or 'right'"},
      {"sheet 10 10\ntriangle a 0 0 10 6\n  point up\n  point down", 4, "'point' given twice"},
      {"sheet 10 10\ncell a 0 0 10 6\n  point up", 3, "cell 'a' is not one"},
      {"sheet 10 10\ntriangle a 0 0 10", 2, "expected 'triangle NAME X Y WIDTH HEIGHT'"},
      {"sheet 10 10\ncell 1a 0 0 5 5", 2, "'1a' is not a name"},
      {"sheet 10 10\ncell a 0 0 5 5\ncell b 5 5 5 5\nellipse a 0 0 5 5", 4, "the item on line 2"},
      {"sheet 10 10\ncell a 0 0 0 5", 2, "the width 0 is out of range"},
      {"sheet 10 10\ncell a 6 0 5 5", 2, "reaches past the 10x10 sheet"},
      {"sheet 10 10\ncell a 0 0 5 5\n  text size 12", 3, "expected 'text \"STRING\""},
      {"sheet 10 10\ncell a 0 0 5 5\n  text \"a\" sise 12", 3, "unknown text option 'sise'"},
      {"sheet 10 10\ncell a 0 0 5 5\n  text \"a\" size", 3, "'size' needs a value"},
      {"sheet 10 10\ncell a 0 0 5 5\n  text \"a\" align middle", 3, "'left', 'centre' or 'right'"},
      {"sheet 10 10\ncell a 0 0 5 5\n  text \"unclosed", 3, "no closing '\"'"},
      {"sheet 10 10\ncell a 0 0 5 5\n  text \"a\"b", 3, "a blank must follow"},
      {"sheet 10 10\ncell a 0 0 5 5\n  text \"ok \xF0\x9F\x98\x80\"", 3, "has no Shift-JIS form"},
      {"sheet 10 10\ncell a 0 0 5 5\n  text \"a\"\n  text \"b\"", 4, "already has a text"},
      // States: the copies' geometry, the step, and changes to states that do not exist.
      {"sheet 10 10\ncell a 0 0 5 5\n  states on off", 2, "2 states but no 'step DX DY'"},
      {"sheet 10 10\ncell a 0 0 5 5\n  states on off\n  step 4 4", 2, "overlap"},
      {"sheet 10 10\ncell a 0 0 5 4\n  states on off\n  step 0 7", 2, "in state 'off' at 0,7 5x4 reaches past"},
      {"sheet 10 10\ncell a 0 0 5 5\n  states on on", 3, "listed twice"},
      {"sheet 10 10\ncell a 0 0 5 5\n  states on off\n  states on off", 4, "'states' given twice"},
      {"sheet 10 10\ncell a 0 0 5 5\n  step 0 5\n  step 0 5", 4, "'step' given twice"},
      {"sheet 20 20\ncell a 0 0 5 5\n  states on off\n  step 0 5\n  over: fill #000000\ncell b 10 10 5 5", 5,
       "'a' has no state 'over'"},
      {"sheet 20 20\ncell a 0 0 5 5\n  off: fill #000000\n  states on off\n  step 0 5\n  off: border 1 #FFFFFF\n"
       "  off: gradient vertical #000000 #FFFFFF",
       7, "changes 'gradient' twice"},
      {"sheet 20 20\ncell a 0 0 5 5\n  states on off\n  step 0 5\n  off: radius 2", 5, "a state changes 'fill'"},
      {"sheet 20 20\ncell a 0 0 5 5\n  states on off\n  step 0 5\n  off: text colour #FFFFFF", 5, "which has none"},
      {"sheet 20 20\ncell a 0 0 5 5\n  states on off\n  step 0 5\n  off: text \"x\" colour red", 5,
       "'red' is not a colour"},
      {"sheet 20 20\nhover: fill #000000", 2, "'hover:' belongs to a cell, an ellipse or a triangle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    sheetmaker::Recipe recipe;
    // A width that no case uses. Had the parser stored its 10 or 20 before failing, the check at
    // the end of the loop would see it.
    recipe.width = 77;
    std::string error;
    EXPECT_FALSE(sheetmaker::ParseRecipe(c.recipe, &recipe, &error));
    EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_EQ(recipe.width, 77) << "a failed parse leaves the recipe alone";
  }
}

// A button in three states down a column and a tab in two states across a row, each state with
// its own colours: every pixel of the sheet is the background, a border or a fill of exactly the
// state whose rectangle holds it.
TEST_F(Sheetmaker, CellsAndTheirStatesCoverExactlyTheirRectangles) {
  // The button's copies are 13 rows apart but 10 high, leaving 3 rows of background between them;
  // the tab's step equals its width, so its two copies touch.
  const Sheet sheet = Make(
      "sheet 60 50\n"
      "background fill #102030\n"
      "cell button 3 2 20 10   # states one row apart, with a gap\n"
      "  fill #FF0000\n"
      "  border 2 #00FF00\n"
      "  states normal hover pressed\n"
      "  step 0 13\n"
      "  hover: fill #0000FF\n"
      "  pressed: border 3 #FFFF00\n"
      "cell tab 30 40 9 7\n"
      "  fill #FF000080\n"
      "  states off on\n"
      "  step 9 0\n"
      "  on: fill #FFFFFF\n");
  ASSERT_EQ(sheet.width, 60);
  ASSERT_EQ(sheet.height, 50);
  struct Copy {
    Box box;
    int32_t border;
    uint32_t borderColour, fillColour;
  };
  // The boxes follow from first corner plus step: the button's tops are 2, 15 and 28. A state
  // keeps what it does not change, so hover still has the green border and pressed the red fill.
  // For the translucent tab, alpha 0x80 is 128 of 255: red becomes (255 * 128 + 16 * 127) / 255,
  // about 136 or 0x88, while green 0x20 and blue 0x30 fall to 0x10 and 0x18.
  const Copy copies[] = {
      {{3, 2, 23, 12}, 2, 0xFF00FF00, 0xFFFF0000},
      {{3, 15, 23, 25}, 2, 0xFF00FF00, 0xFF0000FF},
      {{3, 28, 23, 38}, 3, 0xFFFFFF00, 0xFFFF0000},
      // Half-transparent red over the background's dark blue.
      {{30, 40, 39, 47}, 0, 0, 0xFF881018},
      {{39, 40, 48, 47}, 0, 0, 0xFFFFFFFF},
  };
  for (int32_t y = 0; y < sheet.height; ++y) {
    for (int32_t x = 0; x < sheet.width; ++x) {
      // The copies do not overlap, so at most one of them replaces the background colour.
      uint32_t expected = 0xFF102030;
      for (const Copy& c : copies) {
        if (!c.box.Holds(x, y)) continue;
        // The distance to the nearest side, 0 on the outermost pixels, so a border of 2 covers
        // distances 0 and 1. At 4,8 in the first copy the four distances are 1, 18, 6 and 3; the
        // least is 1, which makes it border.
        const int32_t edge = std::min({x - c.box.left, c.box.right - 1 - x, y - c.box.top, c.box.bottom - 1 - y});
        expected = edge < c.border ? c.borderColour : c.fillColour;
      }
      ASSERT_EQ(sheet.At(x, y), expected) << "at " << x << "," << y;
    }
  }

  sheetmaker::Recipe recipe;
  std::string error;
  ASSERT_TRUE(sheetmaker::ParseRecipe(
      "sheet 60 50\ncell button 3 2 20 10\n  states normal hover pressed\n  step 0 13\nellipse sun 40 0 30 30\n",
      &recipe, &error))
      << error;
  // One line for each item: its rectangle, then the corner of each state's copy. An item without
  // states has the rectangle alone.
  EXPECT_EQ(sheetmaker::DescribeGeometry(recipe),
            "button 3 2 20 10  normal 3 2  hover 3 15  pressed 3 28\n"
            "sun 40 0 30 30\n");
}

TEST_F(Sheetmaker, RoundedCornersAndEllipsesAreSmoothAndStayInside) {
  struct Case {
    const char* what;
    const char* item;
  };
  // Fill and border are both white and there is no background, so colour is constant and alpha
  // alone shows the shape. The bordered case would reveal a seam where border and fill meet.
  const Case cases[] = {
      {"rounded cell", "cell shape 4 6 40 30\n  radius 10\n  fill #FFFFFF"},
      {"rounded cell with a border", "cell shape 4 6 40 30\n  radius 10\n  fill #FFFFFF\n  border 3 #FFFFFF"},
      {"ellipse", "ellipse shape 4 6 40 30\n  fill #FFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Sheet sheet = Make(std::string("sheet 48 42\n") + c.item + "\n");
    ASSERT_EQ(sheet.width, 48);
    // The item's 4 6 40 30 with its right and bottom edges worked out: 4 + 40 and 6 + 30.
    const Box shape{4, 6, 44, 36};
    int partial = 0;
    for (int32_t y = 0; y < sheet.height; ++y) {
      for (int32_t x = 0; x < sheet.width; ++x) {
        const uint32_t alpha = Alpha(sheet.At(x, y));
        if (!shape.Holds(x, y)) {
          ASSERT_EQ(alpha, 0u) << "outside at " << x << "," << y;
          continue;
        }
        // The outline is symmetric about the rectangle's middle.
        const int32_t mirrorX = shape.left + shape.right - 1 - x, mirrorY = shape.top + shape.bottom - 1 - y;
        // Column 4 mirrors to 43 and row 6 to 35. The match is exact, so rounding that favours one
        // side fails here.
        ASSERT_EQ(alpha, Alpha(sheet.At(mirrorX, y))) << x << "," << y;
        ASSERT_EQ(alpha, Alpha(sheet.At(x, mirrorY))) << x << "," << y;
        // Counts the blended pixels; an outline with hard steps would have none.
        if (alpha > 0 && alpha < 255) ++partial;
      }
    }
    // The four corner pixels and one a step further in. With a radius of 10 the corner's arc is
    // centred on 14,16; the point of pixel 5,7 nearest to it, 6,8, is about 11.3 away, so the
    // pixel is wholly outside.
    for (const auto& [x, y] : {std::pair{4, 6}, {43, 6}, {4, 35}, {43, 35}, {5, 7}}) {
      EXPECT_EQ(Alpha(sheet.At(x, y)), 0u) << "corner " << x << "," << y;
    }
    // The middles of the four sides are covered (an ellipse's all but whole: their pixels lie
    // half a pixel off its axes), the centre whole.
    for (const auto& [x, y] : {std::pair{24, 6}, {24, 35}, {4, 21}, {43, 21}}) {
      // The colour must stay pure white even where alpha is below 255, which would not hold if
      // colours were stored multiplied by alpha.
      EXPECT_EQ(sheet.At(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
      EXPECT_GE(Alpha(sheet.At(x, y)), 250u) << x << "," << y;
    }
    EXPECT_EQ(sheet.At(24, 21), 0xFFFFFFFF);
    // The width and height are even, so no pixel is its own mirror image and blended pixels come
    // in fours: 8 means two in each quarter.
    EXPECT_GE(partial, 8) << "curved edges are anti-aliased";
  }

  // A cell with a radius of 0 has square corners; an ellipse may reach past the sheet.
  EXPECT_EQ(Make("sheet 8 8\ncell a 0 0 8 8\n  radius 0\n  fill #FFFFFF\n").At(0, 0), 0xFFFFFFFF);
  // The ellipse is centred on 10,15, below the sheet, with half axes of 20 and 10, so only its
  // upper part is drawn.
  const Sheet hill = Make("sheet 20 10\nellipse hill -10 5 40 20\n  fill #00FF00\n");
  EXPECT_EQ(hill.At(10, 9), 0xFF00FF00);
  // Inside the ellipse's rectangle but outside its curve: even the pixel's nearest point, 1,6,
  // gives (9/20)² + (9/10)² = 1.0125, just over 1.
  EXPECT_EQ(Alpha(hill.At(0, 5)), 0u);
  // Row 4 lies above the rectangle, which starts at row 5.
  EXPECT_EQ(Alpha(hill.At(10, 4)), 0u);
}

// A triangle fills the half of its rectangle on the tip's side of the two slanted sides: its base
// lies on whole pixels along the rectangle's side, its tip touches the middle of the opposite
// side, and each pointing is the same shape turned. A border follows all three sides.
TEST_F(Sheetmaker, TrianglesPointWhereToldAndStayInside) {
  const Box box{2, 4, 22, 24};  // the 20 x 20 rectangle each triangle is drawn in
  struct Case {
    const char* point;
    std::pair<int32_t, int32_t> base;  // a pixel of the base, away from the corners
    std::pair<int32_t, int32_t> tip;   // the pixel at the tip, on the opposite side's middle
    std::pair<int32_t, int32_t> past;  // a corner beside the tip, left empty
  };
  // The middle of a 20-pixel side falls between two pixels, columns 11 and 12 for "up", so the tip
  // pixel is covered only in part and is held to a low alpha further down.
  const Case cases[] = {
      {"up", {12, 23}, {12, 4}, {2, 4}},
      {"down", {12, 4}, {12, 23}, {21, 23}},
      {"left", {21, 14}, {2, 14}, {2, 23}},
      {"right", {2, 14}, {21, 14}, {21, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    const Sheet sheet = Make(std::string("sheet 26 28\ntriangle mark 2 4 20 20\n  point ") + c.point +
                             "\n  fill #FFFFFF\n");
    // Sums alpha instead of counting pixels, so a half-covered pixel adds half. Divided by 255 the
    // sum is the covered area: half of 20 x 20 is 200.
    int area = 0;
    for (int32_t y = 0; y < sheet.height; ++y) {
      for (int32_t x = 0; x < sheet.width; ++x) {
        const uint32_t alpha = Alpha(sheet.At(x, y));
        if (!box.Holds(x, y)) {
          ASSERT_EQ(alpha, 0u) << "outside at " << x << "," << y;
        }
        area += static_cast<int>(alpha);
      }
    }
    EXPECT_EQ(sheet.At(c.base.first, c.base.second), 0xFFFFFFFF) << "the base is whole";
    EXPECT_GT(Alpha(sheet.At(c.tip.first, c.tip.second)), 64u) << "the tip reaches the far side";
    EXPECT_EQ(Alpha(sheet.At(c.past.first, c.past.second)), 0u) << "beside the tip is empty";
    EXPECT_EQ(sheet.At(12, 14), 0xFFFFFFFF) << "the middle is inside";
    // Half of the 400 pixels, give or take the anti-aliased rows of the slanted sides.
    EXPECT_NEAR(area / 255.0, 200.0, 6.0);
  }

  // A border of 2 along all three sides leaves the inside to the fill.
  const Sheet framed = Make(
      "sheet 26 28\ntriangle mark 2 4 20 20\n  point up\n  fill #0000FF\n  border 2 #FF0000\n");
  // The rectangle ends before row 24, so a border of 2 takes rows 22 and 23 and the fill begins at
  // row 21.
  EXPECT_EQ(framed.At(12, 23), 0xFFFF0000u) << "the base's last row is border";
  EXPECT_EQ(framed.At(12, 22), 0xFFFF0000u) << "the base's border is 2 rows";
  EXPECT_EQ(framed.At(12, 21), 0xFF0000FFu) << "the inside is filled";
  // At row 14 the triangle is about 10 pixels wide, so 2-pixel borders on both slanted sides still
  // leave column 12 to the fill.
  EXPECT_EQ(framed.At(12, 14) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(Sheetmaker, GradientsEndExactlyOnTheirEndColours) {
  // Each gradient must give its first row or column the start colour and its last the end colour,
  // with no half step lost at either end. State b replaces the gradient for its own copy, 10
  // columns to the right.
  const Sheet sheet = Make(
      "sheet 40 30\n"
      "background gradient horizontal #000000 #FFFFFF\n"
      "cell down 2 3 8 16\n"
      "  gradient vertical #FF000040 #0000FFFF\n"
      "  states a b\n"
      "  step 10 0\n"
      "  b: gradient vertical #00FF00FF #00FF0000\n"
      "cell across 4 22 20 5\n"
      "  gradient horizontal #204060 #C0A080\n");
  ASSERT_EQ(sheet.width, 40);
  for (int32_t x = 0; x < 8; ++x) {
    SCOPED_TRACE(x);
    // Over the background only alpha 255 is exact, so the translucent end is checked on its own.
    EXPECT_EQ(sheet.At(2 + x, 18), 0xFF0000FFu);
    // State b starts opaque and fades to nothing, so its exact end is the top row, 3; the first
    // state's is its last row, 3 + 16 - 1 = 18.
    EXPECT_EQ(sheet.At(12 + x, 3), 0xFF00FF00u);
  }
  // Without a background nothing is blended underneath, so the start's alpha of 0x40 must come out
  // as written.
  const Sheet alone = Make("sheet 4 10\ncell down 0 0 4 10\n  gradient vertical #FF000040 #0000FFFF\n");
  EXPECT_EQ(alone.At(1, 0), 0x40FF0000u);
  EXPECT_EQ(alone.At(1, 9), 0xFF0000FFu);
  // Alpha climbs from 64 to 255 in 9 steps of about 21, so every row must be strictly more opaque
  // than the one above.
  for (int32_t y = 1; y < 10; ++y) EXPECT_GT(Alpha(alone.At(1, y)), Alpha(alone.At(1, y - 1))) << y;

  // The cell spans rows 22 to 26 and columns 4 to 23; a horizontal gradient is the same in every
  // row.
  for (int32_t y = 22; y < 27; ++y) {
    EXPECT_EQ(sheet.At(4, y), 0xFF204060u);
    EXPECT_EQ(sheet.At(23, y), 0xFFC0A080u);
  }
  // Two background pixels away from the cells, in the first and last columns. Their rows differ on
  // purpose, since the row has no effect on a horizontal gradient.
  EXPECT_EQ(sheet.At(0, 29), 0xFF000000u);
  EXPECT_EQ(sheet.At(39, 0), 0xFFFFFFFFu);
}

TEST_F(Sheetmaker, TextIsDrawnInTheGameFontInsideItsCell) {
  struct Case {
    const char* align;
    int32_t padding;
  };
  // Each alignment has its own padding, so an offset that ignores the padding, or applies it on
  // the wrong side, moves the ink away from where it is expected.
  const Case cases[] = {{"left", 6}, {"centre", 0}, {"right", 10}};
  const Box cell{20, 10, 260, 50};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    const Sheet sheet = Make(
        "sheet 300 60\n"
        "cell label 20 10 240 40\n"
        "  text \"はじめから Aa\" size 24 colour #FF00FF edge #00FFFF align " +
        std::string(c.align) + " padding " + std::to_string(c.padding) + "\n");
    ASSERT_EQ(sheet.width, 300);
    // The recipe has no background, so any alpha at all is ink, outline included.
    const Box ink = BoundsOf(sheet, [](uint32_t p) { return Alpha(p) > 0; });
    ASSERT_LT(ink.left, ink.right) << "something is drawn";
    // Two opposite corners are enough, since the bounding box holds all of the ink. The exclusive
    // edges need the - 1.
    EXPECT_TRUE(cell.Holds(ink.left, ink.top) && cell.Holds(ink.right - 1, ink.bottom - 1));
    // Only pixels fully in the pure colour count, so the floor of 40 is set well below the size of
    // the text.
    EXPECT_GT(CountOf(sheet, cell, 0xFFFF00FF), 40) << "glyph pixels of the text's colour";
    EXPECT_GT(CountOf(sheet, cell, 0xFF00FFFF), 40) << "outline pixels";
    // Five full-width and three half-width characters advance 5 × 24 + 3 × 12 pixels.
    const int32_t lineWidth = 5 * 24 + 3 * 12;
    // The line is 156 pixels wide, so it should start at 20 + 6 = 26 on the left, 20 + (240 - 156)
    // / 2 = 62 centred, and 260 - 10 - 156 = 94 on the right.
    const int32_t expectedLeft = c.align[0] == 'l'   ? cell.left + c.padding
                                 : c.align[0] == 'c' ? cell.left + (240 - lineWidth) / 2
                                                     : cell.right - c.padding - lineWidth;
    // Ink does not begin and end exactly where the line's advance does: the outline spreads
    // outwards and glyphs have blank margins, hence the tolerance.
    EXPECT_NEAR(ink.left, expectedLeft, 4);
    EXPECT_NEAR(ink.right, expectedLeft + lineWidth, 8);
    // Centred vertically: the ink's middle near the cell's.
    EXPECT_NEAR((ink.top + ink.bottom) / 2, (cell.top + cell.bottom) / 2, 3);
  }

  // A line longer than its cell is cut at the cell's edges; each state has its own text colour.
  const Sheet cut = Make(
      "sheet 100 40\n"
      "cell tight 10 5 30 14\n"
      "  text \"ずっと長い長い一行\" size 20 colour #FFFFFF edge #000000 edge-width 3\n"
      "  states normal hover\n"
      "  step 40 0\n"
      "  hover: text colour #FFC000\n");
  // The step of 40 leaves columns 40 to 49 empty between the two 30-pixel copies.
  const Box normal{10, 5, 40, 19}, hover{50, 5, 80, 19};
  // Nine characters of size 20 need about 180 pixels and the cell has 30, so the ink must run
  // right up to the cut edges: the first copy's left at 10 and the second's right at 80.
  const Box ink = BoundsOf(cut, [](uint32_t p) { return Alpha(p) > 0; });
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.right, 80);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 19);
  // An uncut line would spill into this gap, so even a faint pixel here is a failure.
  for (int32_t x = 40; x < 50; ++x) {
    for (int32_t y = 0; y < 40; ++y) ASSERT_EQ(Alpha(cut.At(x, y)), 0u) << "between the states at " << x << "," << y;
  }
  EXPECT_GT(CountOf(cut, normal, 0xFFFFFFFF), 10);
  // Each copy must hold its own colour and none of the other's: a state's text change may not leak
  // into the base look or be ignored in the copy.
  EXPECT_EQ(CountOf(cut, normal, 0xFFFFC000), 0);
  EXPECT_GT(CountOf(cut, hover, 0xFFFFC000), 10);
  EXPECT_EQ(CountOf(cut, hover, 0xFFFFFFFF), 0);
}

struct Result {
  int status;
  std::string out, err;
};

// Runs the built tool through the shell and collects both of its outputs. The arguments are not
// quoted, and each run overwrites the files of the one before; status is -1 when the tool did not
// exit normally.
Result RunSheetmaker(const TempFolder& temp, const std::string& arguments) {
  const std::string command =
      std::string(VORLENT_BIN_DIR) + "/sheetmaker " + arguments + " >" + (temp / "stdout") + " 2>" + (temp / "stderr");
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(temp / "stdout"), ReadHostFile(temp / "stderr")};
}

// Loads a PNG through libpng's simplified interface, giving nothing when the file cannot be opened
// or decoded.
std::optional<Sheet> ReadPng(const std::string& path) {
  png_image png;
  // libpng requires the structure to be zeroed, with the version set, before the first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  // Set after the header is read, because that call fills in the file's own format. Bytes in the
  // order blue, green, red, alpha read as 0xAARRGGBB on a little-endian machine, which is how a
  // Sheet holds its pixels.
  png.format = PNG_FORMAT_BGRA;
  Sheet sheet{static_cast<int32_t>(png.width), static_cast<int32_t>(png.height),
              std::vector<uint32_t>(size_t{png.width} * png.height)};
  // A row stride of 0 means tightly packed rows, matching the buffer. This call releases libpng's
  // data whether it succeeds or fails, so no separate free is needed.
  if (!png_image_finish_read(&png, nullptr, sheet.pixels.data(), 0, nullptr)) return std::nullopt;
  return sheet;
}

// The tool's PNG is the sheet drawn in memory, and it reaches the engine unchanged through the
// picture encoder, as the sample game's pictures do.
TEST_F(Sheetmaker, ToolWritesTheSheetAsAPngThatTheEngineDecodes) {
  TempFolder temp;
  // Mixes what could get lost on the way to a file: a translucent gradient, rounded corners,
  // outlined text, a state with its own border and an ellipse that reaches past the bottom, 58 +
  // 20 against a height of 70.
  const std::string recipe =
      "sheet 90 70\n"
      "background gradient vertical #20304080 #405060FF\n"
      "cell button 5 5 80 24\n"
      "  gradient vertical #6070B0 #304080\n"
      "  border 1 #E0E8FF\n"
      "  radius 8\n"
      "  text \"決定\" size 16 colour #FFFFFF edge #101830\n"
      "  states normal hover\n"
      "  step 0 30\n"
      "  hover: border 2 #FFD070\n"
      "ellipse dot 60 58 20 20\n"
      "  fill #FFFFFF80\n";
  WriteHostFile(temp / "button.sheet", recipe);
  const Result made = RunSheetmaker(temp, (temp / "button.sheet") + " " + (temp / "button.png"));
  ASSERT_EQ(made.status, 0) << made.err;
  const std::optional<Sheet> png = ReadPng(temp / "button.png");
  ASSERT_TRUE(png);
  const Sheet expected = Make(recipe);
  EXPECT_EQ(png->width, 90);
  EXPECT_EQ(png->height, 70);
  // All 6300 pixels must agree, alpha included. The tool is a separate process, so this also needs
  // both to draw the text alike.
  EXPECT_TRUE(png->pixels == expected.pixels);

  const std::string encode = std::string(VORLENT_BIN_DIR) + "/akbtool encode " + (temp / "button.png") + " " +
                             (temp / "button.akb") + " 2>" + (temp / "akbtool.err");
  ASSERT_EQ(std::system(encode.c_str()), 0) << ReadHostFile(temp / "akbtool.err");
  const std::string akb = ReadHostFile(temp / "button.akb");
  CDIB layer;
  // The layer is given the sheet's size before decoding, since the picture is decoded into it at
  // 0,0.
  layer.Create(90, 70);
  ASSERT_TRUE(CAkb(akb.data(), akb.size()).Decode(&layer, 0, 0, nullptr, 0));
  for (int32_t y = 0; y < 70; ++y) {
    for (int32_t x = 0; x < 90; ++x) {
      uint32_t pixel;
      // Copied byte by byte into a uint32_t, which avoids assumptions about the address's type and
      // alignment.
      std::memcpy(&pixel, layer.GetPixelAddress(x, y), 4);
      ASSERT_EQ(pixel, expected.At(x, y)) << x << "," << y;
    }
  }

  // With --list the geometry goes to standard output and no picture path is given. The hover copy
  // is at 5 + 30 = 35.
  const Result listed = RunSheetmaker(temp, "--list " + (temp / "button.sheet"));
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "button 5 5 80 24  normal 5 5  hover 5 35\ndot 60 58 20 20\n");
}

TEST_F(Sheetmaker, ToolReportsABadRecipeAndWritesNothing) {
  TempFolder temp;
  WriteHostFile(temp / "bad.sheet", "sheet 40 40\ncell a 0 0 10 10\n  fill #FFFFFF\n  boarder 1 #000000\n");
  const Result bad = RunSheetmaker(temp, (temp / "bad.sheet") + " " + (temp / "bad.png"));
  EXPECT_EQ(bad.status, 1);
  // The tool puts the recipe's file name in front of the parser's message, so a user can find the
  // line.
  EXPECT_NE(bad.err.find("bad.sheet: line 4: unknown word 'boarder'"), std::string::npos) << bad.err;
  // A failed recipe must not leave a picture behind, not even an empty file.
  EXPECT_FALSE(HostFileExists(temp / "bad.png"));

  const Result missing = RunSheetmaker(temp, (temp / "none.sheet") + " " + (temp / "none.png"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
  // Exit code 2 stands for a wrong command line, here one argument where two are needed; 1 is for
  // a recipe that cannot be read or drawn.
  EXPECT_EQ(RunSheetmaker(temp, "only-one-argument").status, 2);
}

}  // namespace
