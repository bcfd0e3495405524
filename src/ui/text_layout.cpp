/*
 * Lays short Shift-JIS texts out as glyphs, each a byte offset with a cell position, which
 * DrawGlyphs turns back into characters. The help layout splits the text into characters first, so
 * that a full line can step back to an earlier break; the tool-tip layout goes through the bytes
 * once and never steps back. Offsets refer to the text that was laid out, so drawing needs that
 * same text.
 */
#include "ui/text_layout.h"

#include <algorithm>

#include "graphics/glyph_font.h"
#include "ui/line_breaks.h"

namespace text_layout {

namespace {

// A two-byte character needs its second byte within the text.
bool IsWideAt(std::string_view text, size_t i) {
  return IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size();
}

}  // namespace

bool IsLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF); }

std::vector<Glyph> LayoutHelpText(std::string_view text, int32_t size, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom) {
  std::vector<Glyph> glyphs;
  const int32_t half = size / 2;
  if (text.empty() || half <= 0) return glyphs;
  const int32_t columns = (right - left) / half;
  if (columns <= 0) return glyphs;
  const int32_t rows = (bottom - top) / size;

  const auto length = static_cast<int64_t>(text.size());
  // Rounded up: 45 bytes in 20 columns give (45 + 19) / 20 = 3 lines.
  int64_t lines = (length + columns - 1) / columns;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (IsLeadByte(byte)) {
      // Steps over the second byte, which may itself look like a lead byte and would then hide a
      // line feed after it.
      ++i;
    } else if (byte == kLineFeed) {
      ++lines;
    }
  }

  std::vector<std::string_view> characters;
  for (size_t i = 0; i < text.size(); i += characters.back().size()) {
    characters.push_back(text.substr(i, IsWideAt(text, i) ? 2 : 1));
  }

  const int32_t lineWidth = columns * half;
  int32_t x = left;
  // With 5 rows and 3 estimated lines the text starts 2 rows down; the 0 keeps a longer text from
  // starting above the box.
  int32_t y = top + size * static_cast<int32_t>(std::max<int64_t>(0, rows - lines));
  size_t lineStart = 0;  // the character that began the line
  size_t offset = 0;
  for (size_t i = 0; i < characters.size();) {
    const std::string_view character = characters[i];
    if (static_cast<uint8_t>(character[0]) == kLineFeed) {
      y += size;
      x = left;
      offset += 1;
      lineStart = ++i;
      continue;
    }
    const bool wide = character.size() == 2;
    const int32_t advance = wide ? size : half;
    if (x - left + advance > lineWidth) {
      // The line is full. It ends before the latest character of it that may begin a line, which
      // then begins the next one with what followed it; with none, before this one.
      size_t next = i;
      while (next > lineStart && !line_breaks::MayBreakBefore(characters, next)) --next;
      // Without an earlier break this character begins the new line and is placed below with no
      // second width test, so the loop moves on even when it is wider than the line.
      if (next == lineStart) next = i;
      y += size;
      x = left;
      lineStart = next;
      if (next < i) {
        // Goes back to the break: offset falls with i, and the glyphs from there on are dropped to
        // be laid again on the new line. If character 10 overflows and 9 may begin a line, only 9
        // is laid again.
        for (; i > next; --i) offset -= characters[i - 1].size();
        while (!glyphs.empty() && glyphs.back().offset >= offset) glyphs.pop_back();
        continue;
      }
    }
    glyphs.push_back({offset, wide, x, y});
    x += advance;
    offset += character.size();
    ++i;
  }
  return glyphs;
}

std::vector<Glyph> LayoutToolTipText(std::string_view text, int32_t size, int32_t width) {
  std::vector<Glyph> glyphs;
  const int32_t half = size / 2;
  if (half <= 0) return glyphs;
  // Width 100 at size 24 gives 100 / 12 * 12 = 96.
  const int32_t lineWidth = width / half * half;
  int32_t x = 0;
  int32_t y = 0;
  for (size_t i = 0; i < text.size();) {
    const char byte = text[i];
    if (static_cast<uint8_t>(byte) == kLineFeed) {
      x = 0;
      y += size;
      ++i;
      continue;
    }
    const bool wide = IsWideAt(text, i);
    if (!wide && (byte == 'r' || byte == 'd')) {
      // Takes no cell, but i still counts the byte, so later offsets stay true to the text.
      ++i;
      continue;
    }
    const int32_t advance = wide ? size : half;
    if (x + advance > lineWidth) {
      x = 0;
      y += size;
    }
    glyphs.push_back({i, wide, x, y});
    x += advance;
    i += wide ? 2 : 1;
  }
  return glyphs;
}

void DrawGlyphs(CGlyphFont& font, std::string_view text, const std::vector<Glyph>& glyphs, ILayer& target,
                uint32_t colour, uint32_t styleFlags) {
  for (const Glyph& glyph : glyphs) {
    const char character[3] = {text[glyph.offset], glyph.wide ? text[glyph.offset + 1] : '\0', '\0'};
    font.DrawText(character, glyph.x, glyph.y, colour, 0, &target, styleFlags);
  }
}

}  // namespace text_layout
