// areamap: writes an investigation screen's area map (1280 x 720 bytes, one a pixel) from a recipe
// of shapes.
//
//   areamap RECIPE MAP
//
// The recipe's syntax is described in tools/areamap/README.md. On an error nothing is written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "areamap/area_map.h"
#include "platform/file_system.h"

namespace {

constexpr const char* kUsage =
    "usage: areamap RECIPE MAP\n"
    "\n"
    "  Writes the area map MAP (1280 x 720 bytes, row after row; 255 where no area lies) from\n"
    "  RECIPE, one shape per line, each painted over those before it:\n"
    "    rect VALUE X Y WIDTH HEIGHT\n"
    "    ellipse VALUE X Y WIDTH HEIGHT\n"
    "    polygon VALUE X1 Y1 X2 Y2 X3 Y3 ...\n"
    "  VALUE is the area, 0 to 254. Blank lines and '#' comments are skipped.\n"
    "  See tools/areamap/README.md.\n";

}  // namespace

// Exits with 0 on success or when help is asked for, 2 on a wrong number of arguments, and 1 when
// opening, reading, painting or writing fails.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& recipePath = args[0];
  const std::string& mapPath = args[1];

  std::ifstream file(recipePath, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "areamap: cannot open %s\n", recipePath.c_str());
    return 1;
  }
  std::ostringstream recipe;
  // An empty recipe inserts nothing and sets the string stream's fail bit, but str() still gives
  // an empty string, and the map comes out as 255 throughout.
  recipe << file.rdbuf();
  if (file.bad()) {
    std::fprintf(stderr, "areamap: cannot read %s\n", recipePath.c_str());
    return 1;
  }

  std::vector<uint8_t> map;
  std::string error;
  if (!areamap::Paint(recipe.str(), &map, &error)) {
    std::fprintf(stderr, "areamap: %s: %s\n", recipePath.c_str(), error.c_str());
    return 1;
  }
  // The bytes go out without a header, so the file's size is 1280 * 720 = 921600.
  if (!platform::WriteFileDurably(mapPath, map.data(), map.size())) {
    std::fprintf(stderr, "areamap: cannot write %s (error %u)\n", mapPath.c_str(), platform::LastFileError());
    return 1;
  }
  return 0;
}
