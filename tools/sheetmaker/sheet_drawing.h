// Draws a sheet recipe into memory: the background, then every item in recipe order, each state
// at its own rectangle with anti-aliased outlines, then its text. Everything an item draws lies
// inside its rectangle.
//
// Kept apart from the tool's main so that tests can make sheets without files:
//
//   std::string error;
//   const auto sheet = sheetmaker::MakeSheet("sheet 64 32\ncell ok 0 0 32 32\n  fill #FF0000\n", &error);
//   ASSERT_TRUE(sheet) << error;
//   sheet->At(5, 5);  // 0xFFFF0000
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheetmaker/sheet_recipe.h"

namespace sheetmaker {

struct Sheet {
  int32_t width = 0;
  int32_t height = 0;
  // 0xAARRGGBB with straight alpha, top row first: in memory the bytes B, G, R, A of the engine's
  // layers (whose rows run bottom-up).
  std::vector<uint32_t> pixels;

  uint32_t At(int32_t x, int32_t y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// Fills *sheet and returns true, or returns false with *error set when no font can be opened for
// a text. Fonts are found through fontconfig: a program that checks for leaks calls
// platform::ReleaseFontLookup() when it has drawn its last text, as the engine does.
bool DrawSheet(const Recipe& recipe, Sheet* sheet, std::string* error);

// ParseRecipe, then DrawSheet: the sheet, or nothing with *error set ("line 3: ..." for the
// recipe's problems).
std::optional<Sheet> MakeSheet(std::string_view recipeText, std::string* error);

}  // namespace sheetmaker
