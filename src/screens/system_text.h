// Where the system screens' texts fall, character by character: the help texts, wrapped in a
// box and aligned to its bottom, and the settings screen's sample text. Texts are Shift-JIS; a
// two-byte character is a full cell wide, a one-byte character half a cell.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace system_text {

struct Glyph {
  size_t offset;  // of the character's first byte in the text
  bool wide;      // two bytes
  int32_t x;      // the cell's top-left on the target
  int32_t y;
};

// A help text in cells of size by size in the box (left, top) - (right, bottom): lines wrap
// where the next character would pass the box's last whole column and at line feeds; the text
// is aligned to the box's bottom by its estimated line count (bytes / columns rounded up, plus
// the line feeds) and starts at the top when that count is more than the box holds. Empty for
// an empty text or a box less than one column wide.
std::vector<Glyph> LayoutHelpText(std::string_view text, int32_t size, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom);

constexpr int32_t kSampleCell = 30;
constexpr size_t kSampleBytes = 30;
constexpr int32_t kSampleTop = 460;

struct SampleLayout {
  std::vector<Glyph> glyphs;
  int32_t height;  // one cell, and one more per line feed met
};
// The sample text's first 30 bytes from (0, 460); a two-byte character cut by the limit is left
// out.
SampleLayout LayoutSampleText(std::string_view text);

}  // namespace system_text
