// One line of a sheet's text as coverage, laid out as the engine lays out its text: Shift-JIS
// characters one after another, a one-byte character advancing half the em and a two-byte one the
// whole em, each glyph from the engine's own rasterizer in the game's font.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/glyph_rasterizer.h"
#include "sheetmaker/sheet_recipe.h"

namespace sheetmaker {

// Coverage 0..1 over a rectangle, row by row.
struct CoverageMask {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<float> values;

  CoverageMask(int32_t w, int32_t h) : width(w), height(h), values(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
  float& At(int32_t x, int32_t y) { return values[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
  float At(int32_t x, int32_t y) const { return values[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// The fonts of one face, opened once per size and weight.
class FontShelf {
 public:
  explicit FontShelf(std::string faceUtf8) : face_(std::move(faceUtf8)) {}
  // Null when no font file can be opened at all.
  const platform::GlyphRasterFont* Get(int32_t size, bool bold);

 private:
  std::string face_;
  std::map<std::pair<int32_t, bool>, std::unique_ptr<platform::GlyphRasterFont>> fonts_;
};

// The text's glyphs placed in a box of width × height (vertically centred, aligned as the text
// says), as a mask of the box's size: what would fall outside the box is cut off.
CoverageMask LayOutText(const Text& text, const platform::GlyphRasterFont& font, int32_t width, int32_t height);

// The mask grown by `radius` pixels in every direction: the outline drawn under the glyphs.
CoverageMask Grow(const CoverageMask& mask, int32_t radius);

}  // namespace sheetmaker
