/*
 * Checks how a text recipe of shapes becomes a map with one byte per pixel, through the areamap
 * library, the areamap program and the sample room's recipe. The painting tests look at single
 * pixels inside and just outside the shapes; the error tests want the line number, a telling
 * message and an untouched result. The program's file is compared with what the library paints.
 * The last test ties the sample map to the sample picture's recipe, so the two have to be changed
 * together.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "areamap/area_map.h"
#include "sheetmaker/sheet_recipe.h"
#include "support/test_support.h"

namespace {

using areamap::kMapHeight;
using areamap::kMapWidth;
using areamap::kNoArea;

std::vector<uint8_t> Paint(const std::string& recipe) {
  std::vector<uint8_t> map;
  std::string error;
  EXPECT_TRUE(areamap::Paint(recipe, &map, &error)) << error;
  return map;
}

// Pixels are stored row by row. A map of the wrong size gives -1, which no byte in a map can
// equal, so the comparison fails instead of reading out of bounds. x and y themselves are not
// checked and have to lie on the map.
int At(const std::vector<uint8_t>& map, int32_t x, int32_t y) {
  if (map.size() != static_cast<size_t>(kMapWidth) * kMapHeight) return -1;
  return map[static_cast<size_t>(y) * kMapWidth + x];
}

struct Pixel {
  int32_t x, y;
  int value;
};

TEST(AreaMap, ShapesCoverTheirPixelsAndLaterOnesWin) {
  struct Case {
    const char* what;
    const char* recipe;
    // The expected values fit a test at each pixel's centre. For the ellipse around (200, 150)
    // with half-axes 100 and 50, pixel (129, 114) has its centre 70.5 and 35.5 away, giving 0.497
    // + 0.504, just over 1 and outside; (130, 114) gives 0.483 + 0.504 and is inside. On the
    // triangle's slanted side x + y = 100, the centre of pixel (49, 49) sums to 99 and is inside,
    // that of (50, 50) to 101 and is outside.
    std::vector<Pixel> pixels;
  };
  // A rect of width 20 at x 100 covers 100 to 119, so its far edge is exclusive. In the crossed
  // polygon, a line going right from (150, 150) meets the sides at x 200 and x 300; two crossings
  // are even, so the pixel stays empty.
  const Case cases[] = {
      {"nothing painted", "# no shapes\n\n", {{0, 0, kNoArea}, {1279, 719, kNoArea}, {640, 360, kNoArea}}},
      {"rect's corners, and the pixels just outside",
       "rect 7 100 50 20 10",
       {{100, 50, 7},
        {119, 50, 7},
        {100, 59, 7},
        {119, 59, 7},
        {99, 50, kNoArea},
        {120, 55, kNoArea},
        {110, 49, kNoArea},
        {110, 60, kNoArea}}},
      {"ellipse touches its box's sides, not its corners",
       "ellipse 4 100 100 200 100",
       {{200, 150, 4},
        {100, 150, 4},
        {299, 150, 4},
        {200, 100, 4},
        {200, 199, 4},
        {99, 150, kNoArea},
        {300, 150, kNoArea},
        {200, 99, kNoArea},
        {200, 200, kNoArea},
        {101, 101, kNoArea},
        {298, 198, kNoArea},
        {129, 114, kNoArea},
        {130, 114, 4},
        {133, 112, kNoArea},
        {134, 112, 4}}},
      {"polygon of a rectangle covers what the rect does",
       "polygon 3 10 10 20 10 20 20 10 20",
       {{10, 10, 3}, {19, 19, 3}, {9, 15, kNoArea}, {20, 15, kNoArea}, {15, 9, kNoArea}, {15, 20, kNoArea}}},
      {"triangle's slanted side",
       "polygon 5 0 0 100 0 0 100",
       {{0, 0, 5},
        {49, 49, 5},
        {50, 50, kNoArea},
        {98, 0, 5},
        {99, 1, kNoArea},
        {0, 98, 5},
        {1, 99, kNoArea},
        {0, 100, kNoArea}}},
      {"even-odd: a crossed outline leaves its inner loop empty",
       "polygon 6 0 0 300 0 300 300 100 300 100 100 200 100 200 200 0 200",
       {{50, 50, 6}, {150, 150, kNoArea}, {250, 250, 6}, {50, 250, kNoArea}}},
      {"later shapes paint over earlier ones, and value 0 is an area",
       "rect 1 0 0 100 100\nellipse 2 0 0 100 100\nrect 0 40 40 20 20\n",
       {{1, 1, 1}, {50, 10, 2}, {50, 50, 0}, {99, 99, 1}, {100, 100, kNoArea}}},
      {"shapes past the edges are clipped",
       "rect 8 -50 -50 100 100\nellipse 9 1200 650 200 200\npolygon 10 1270 -20 1400 -20 1400 10 1270 10",
       {{0, 0, 8}, {49, 49, 8}, {50, 0, kNoArea}, {1279, 719, 9}, {1279, 0, 10}, {1270, 9, 10}, {1269, 5, kNoArea}}},
      {"comments, blank lines, tabs and CR LF",
       "  # header\r\n\r\nrect\t11 5 5 2 2 # trailing\r\n",
       {{5, 5, 11}, {6, 6, 11}, {7, 7, kNoArea}}},
      {"the highest value", "rect 254 0 0 1 1", {{0, 0, 254}, {1, 0, kNoArea}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> map = Paint(c.recipe);
    // With a wrong size At would answer -1 for each pixel, so the test stops here with a single
    // failure.
    ASSERT_EQ(map.size(), static_cast<size_t>(kMapWidth) * kMapHeight);
    for (const Pixel& pixel : c.pixels) {
      EXPECT_EQ(At(map, pixel.x, pixel.y), pixel.value) << "at (" << pixel.x << ", " << pixel.y << ")";
    }
  }
}

TEST(AreaMap, BadLineIsReportedWithItsNumberAndTheMapIsLeftAlone) {
  struct Case {
    const char* line;
    // The count after "found" is of the numbers behind the shape's name: "rect 1 0 0 10" has 4
    // where 5 are needed. Points are counted from 1, so y3 belongs to the third.
    const char* mentions;
  };
  const Case cases[] = {
      {"square 1 0 0 10 10", "unknown shape 'square'"},
      {"rect 1 0 0 10", "found 4"},
      {"ellipse 1 0 0 10 10 10", "found 6"},
      {"rect 255 0 0 10 10", "value '255'"},
      {"rect -1 0 0 10 10", "value '-1'"},
      {"rect 1 x 0 10 10", "x 'x'"},
      {"rect 1 0 0 0 10", "width '0'"},
      {"ellipse 1 0 0 10 -5", "height '-5'"},
      {"rect 1 0 0 10 10.5", "height '10.5'"},
      {"rect 1 0 0 99999999999 10", "width '99999999999'"},
      {"polygon 1 0 0 10 0", "at least 3 points"},
      {"polygon 1 0 0 10 0 10 10 5", "no y"},
      {"polygon 1 0 0 10 0 10 y", "y3 'y'"},
      {"polygon 300 0 0 10 0 10 10", "value '300'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Starts with other contents so that a write would show, even though the line before the bad
    // one is a valid shape.
    std::vector<uint8_t> map{1, 2, 3};
    std::string error;
    // The comment and the blank line count too, which makes the bad line the fourth.
    EXPECT_FALSE(
        areamap::Paint(std::string("# first\nrect 1 0 0 5 5\n\n") + c.line + "\nrect 2 0 0 5 5\n", &map, &error));
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_EQ(map, (std::vector<uint8_t>{1, 2, 3}));
  }
}

struct ToolRun {
  int status;
  std::string err;
};

ToolRun Areamap(const TempFolder& temp, const std::string& recipe, const std::string& map) {
  const std::string command = std::string(VORLENT_BIN_DIR) + "/areamap " + recipe + " " + map + " >" +
                              (temp / "stdout") + " 2>" + (temp / "stderr");
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(temp / "stderr")};
}

TEST(AreaMap, ToolWritesThePaintedBytesOrNothing) {
  TempFolder temp;
  const std::string recipe = "ellipse 3 10 20 300 200\npolygon 9 500 500 600 520 550 610\n";
  WriteHostFile(temp / "room.txt", recipe);
  const ToolRun good = Areamap(temp, temp / "room.txt", temp / "room.map");
  ASSERT_EQ(good.status, 0) << good.err;
  const std::vector<uint8_t> painted = Paint(recipe);
  // The file is the bare map: the same bytes in the same order, with no header.
  EXPECT_EQ(ReadHostFile(temp / "room.map"), std::string(painted.begin(), painted.end()));

  // The first line is good and the second is short of numbers, so a tool that wrote while parsing
  // would leave a file behind.
  WriteHostFile(temp / "bad.txt", "rect 1 0 0 10 10\nrect 1 0 0\n");
  const ToolRun bad = Areamap(temp, temp / "bad.txt", temp / "bad.map");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("areamap: " + temp / "bad.txt" + ": line 2: "), std::string::npos) << bad.err;
  EXPECT_FALSE(HostFileExists(temp / "bad.map"));
}

// The sample game's study: each object's area lies under its middle, and each shape of the map is
// the item of the picture's recipe (demo/sheets/room01.sheet) it names in its comment.
TEST(AreaMap, SampleRoomMapsEachObjectWhereThePictureDrawsIt) {
  const std::string recipe = ReadHostFile(std::string(VORLENT_SOURCE_DIR) + "/demo/maps/room01.txt");
  ASSERT_FALSE(recipe.empty());
  const std::vector<uint8_t> map = Paint(recipe);

  sheetmaker::Recipe picture;
  std::string error;
  ASSERT_TRUE(sheetmaker::ParseRecipe(ReadHostFile(std::string(VORLENT_SOURCE_DIR) + "/demo/sheets/room01.sheet"),
                                      &picture, &error))
      << error;
  std::istringstream lines(recipe);
  int shapes = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind, hash, itemName;
    int value;
    sheetmaker::Rect rect;
    if (!(words >> kind) || kind[0] == '#') continue;
    SCOPED_TRACE(line);
    ++shapes;
    // Each shape line has to end in a comment of the form "# item". The # is read as a word of its
    // own, so it needs a space after it, and a polygon's longer list of numbers would not fit this
    // pattern.
    ASSERT_TRUE(words >> value >> rect.x >> rect.y >> rect.width >> rect.height >> hash >> itemName);
    const auto item = std::find_if(picture.items.begin(), picture.items.end(),
                                   [&](const sheetmaker::Item& candidate) { return candidate.name == itemName; });
    ASSERT_NE(item, picture.items.end()) << "no item " << itemName << " in the picture";
    EXPECT_EQ(item->shape, kind == "ellipse" ? sheetmaker::Shape::Ellipse : sheetmaker::Shape::Cell);
    EXPECT_EQ(item->rect, rect);
  }
  // Keeps the loop from passing without having compared a single shape.
  EXPECT_GT(shapes, 0);
  struct Object {
    const char* name;
    Pixel centre;
  };
  // These points test the finished map, where a later shape may cover an earlier one. The key is
  // probed at two points, which both have to give 9.
  const Object objects[] = {
      {"window", {200, 215, 1}}, {"desk", {780, 500, 2}},        {"bookshelf", {460, 330, 3}},
      {"clock", {935, 225, 4}},  {"door", {1140, 370, 5}},       {"painting", {740, 200, 6}},
      {"key", {157, 563, 9}},    {"key's shaft", {174, 562, 9}},
  };
  for (const Object& object : objects) {
    EXPECT_EQ(At(map, object.centre.x, object.centre.y), object.centre.value) << object.name;
  }
  EXPECT_EQ(At(map, 640, 700), kNoArea) << "the button row at the bottom";
}

}  // namespace
