// sheetmaker: draws a sheet picture from a recipe and writes it as a PNG with alpha.
//
//   sheetmaker RECIPE PNG
//   sheetmaker --list RECIPE
//
// The recipe's syntax is described in tools/sheetmaker/README.md. On an error nothing is written.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/font_lookup.h"
#include "sheetmaker/sheet_drawing.h"
#include "sheetmaker/sheet_recipe.h"

namespace {

constexpr const char* kUsage =
    "usage: sheetmaker RECIPE PNG\n"
    "       sheetmaker --list RECIPE\n"
    "\n"
    "  Draws the sheet described by RECIPE (UTF-8 text) and writes it to PNG (RGBA).\n"
    "  --list prints each item's name and rectangle and the origin of each of its states.\n"
    "  See tools/sheetmaker/README.md for the recipe's lines.\n";

// Prints its own message on failure, so main only has to exit. An empty file is no failure here:
// it gives an empty string, and ParseRecipe then reports the missing 'sheet' line.
std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "sheetmaker: cannot open %s\n", path.c_str());
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    std::fprintf(stderr, "sheetmaker: cannot read %s\n", path.c_str());
    return std::nullopt;
  }
  return text.str();
}

bool WritePng(const std::string& path, const sheetmaker::Sheet& sheet) {
  png_image png;
  // libpng's simplified API expects the structure zeroed, with only the version and the picture's
  // description filled in, before the first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<uint32_t>(sheet.width);
  png.height = static_cast<uint32_t>(sheet.height);
  png.format = PNG_FORMAT_BGRA;  // the bytes of 0xAARRGGBB in memory
  png_alloc_size_t size = 0;
  std::vector<uint8_t> bytes;
  // The first call only computes the size and is a macro that takes png and size themselves, not
  // their addresses. The second encodes into the buffer. A row stride of 0 means rows packed
  // without gaps, top row first.
  if (png_image_write_get_memory_size(png, size, 0, sheet.pixels.data(), 0, nullptr)) {
    bytes.resize(size);
    // Clearing the buffer lets the one test below catch a failure of either call.
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, sheet.pixels.data(), 0, nullptr)) bytes.clear();
  }
  if (bytes.empty()) {
    std::fprintf(stderr, "sheetmaker: cannot make the PNG: %s\n", png.message);
    return false;
  }
  // Writes size bytes rather than bytes.size(), because the encoding call sets size to what it
  // really produced.
  if (!platform::WriteFileDurably(path, bytes.data(), size)) {
    std::fprintf(stderr, "sheetmaker: cannot write %s (error %u)\n", path.c_str(), platform::LastFileError());
    return false;
  }
  return true;
}

}  // namespace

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
  // "--list" is recognised only as the first argument, which moves the recipe to the second.
  const bool listing = args[0] == "--list";
  const std::string& recipePath = listing ? args[1] : args[0];
  const std::optional<std::string> text = ReadText(recipePath);
  if (!text) return 1;

  sheetmaker::Recipe recipe;
  std::string error;
  if (!sheetmaker::ParseRecipe(*text, &recipe, &error)) {
    std::fprintf(stderr, "sheetmaker: %s: %s\n", recipePath.c_str(), error.c_str());
    return 1;
  }
  if (listing) {
    // The geometry comes from the parsed recipe alone, so listing draws nothing and opens no font.
    std::fputs(sheetmaker::DescribeGeometry(recipe).c_str(), stdout);
    return 0;
  }
  sheetmaker::Sheet sheet;
  const bool drawn = sheetmaker::DrawSheet(recipe, &sheet, &error);
  // Stands before the test of drawn so that both outcomes release the lookup. DrawSheet has
  // returned, so its own fonts are gone by now.
  platform::ReleaseFontLookup();
  if (!drawn) {
    std::fprintf(stderr, "sheetmaker: %s: %s\n", recipePath.c_str(), error.c_str());
    return 1;
  }
  return WritePng(args[1], sheet) ? 0 : 1;
}
