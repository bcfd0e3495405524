// Where a screen's short texts fall, character by character, and their drawing with a glyph
// font. Texts are Shift-JIS: a byte 0x81-0x9F or 0xE0-0xEF starts a two-byte character, a full
// cell wide; a one-byte character is half a cell wide.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

class CGlyphFont;
class ILayer;

namespace text_layout {

struct Glyph {
  size_t offset;  // of the character's first byte in the text
  bool wide;      // two bytes
  int32_t x;      // the cell's top-left on the target
  int32_t y;
};

constexpr uint8_t kLineFeed = 10;
bool IsLeadByte(uint8_t byte);

// A help text in cells of size by size in the box (left, top) - (right, bottom). A line ends at a
// line feed, and when the next character would pass the box's last whole column: before the
// latest character of the line that Japanese line breaking lets begin a line (line_breaks.h), or
// before that next one when none may. The text is aligned to the box's bottom by its estimated
// line count (bytes / columns rounded up, plus the line feeds) and starts at the top when that
// count is more than the box holds. Empty for an empty text or a box less than one column wide.
std::vector<Glyph> LayoutHelpText(std::string_view text, int32_t size, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom);

// A tool-tip text in cells of size by size from (0, 0): a line breaks at a line feed and where the
// next character would pass the width rounded down to a whole half cell; the one-byte letters
// 'r' and 'd' are left out.
std::vector<Glyph> LayoutToolTipText(std::string_view text, int32_t size, int32_t width);

// Draws the laid-out characters of the text with the font (at whatever cell it is set to) in the
// colour, edged in black, with the script's text style flags.
void DrawGlyphs(CGlyphFont& font, std::string_view text, const std::vector<Glyph>& glyphs, ILayer& target,
                uint32_t colour, uint32_t styleFlags);

}  // namespace text_layout
