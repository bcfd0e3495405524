/*
 * Turns one line of code page 932 text into a coverage mask and thickens such a mask for outlines.
 * LayOutText splits the bytes into characters, sums their advances to find the starting pen, then
 * renders each glyph and merges it into the mask. The font it draws with comes from FontShelf,
 * which opens fonts on demand and keeps owning them. Grow takes a finished mask and returns a new
 * one, leaving the input as it was.
 */
#include "sheetmaker/sheet_text.h"

#include <algorithm>

#include "platform/text_codec.h"

namespace sheetmaker {
namespace {

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The Unicode character of one code page 932 character; 0 when it has none.
char32_t CodePoint(std::string_view character) {
  // A conversion yielding more than one character fails the length test below. The lead byte gives
  // the length, and 0x7F >> length strips its marker bits: E3 81 82 gives 3, 1, 2 and so U+3042.
  const auto utf8 = platform::Cp932ToUtf8(character);
  if (!utf8 || utf8->empty()) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(utf8->data());
  const size_t length = p[0] < 0x80 ? 1 : p[0] < 0xE0 ? 2 : p[0] < 0xF0 ? 3 : 4;
  if (utf8->size() != length) return 0;
  char32_t c = length == 1 ? p[0] : p[0] & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) c = c << 6 | (p[i] & 0x3F);
  return c;
}

struct Character {
  std::string_view sjis;
  int32_t advance;
};

std::vector<Character> Characters(const std::string& sjis, int32_t halfWidth) {
  std::vector<Character> characters;
  for (size_t i = 0; i < sjis.size();) {
    // A lead byte at the very end has no partner and is taken as a one-byte character, so substr
    // never runs past the text.
    const bool wide = IsLeadByte(static_cast<uint8_t>(sjis[i])) && i + 1 < sjis.size();
    const size_t length = wide ? 2 : 1;
    characters.push_back({std::string_view(sjis).substr(i, length), wide ? 2 * halfWidth : halfWidth});
    i += length;
  }
  return characters;
}

}  // namespace

const platform::GlyphRasterFont* FontShelf::Get(int32_t size, bool bold) {
  // A failed open leaves a null entry, so the next call tries again. The returned pointer stays
  // owned by the shelf.
  auto& font = fonts_[{size, bold}];
  if (!font) font = platform::GlyphRasterFont::Open(face_, size / 2, size, bold ? 700 : 400);
  return font.get();
}

CoverageMask LayOutText(const Text& text, const platform::GlyphRasterFont& font, int32_t width, int32_t height) {
  CoverageMask mask(width, height);
  const std::vector<Character> characters = Characters(text.sjis, font.Width());
  int32_t lineWidth = 0;
  for (const Character& c : characters) lineWidth += c.advance;
  int32_t pen = text.padding;
  if (text.align == Align::Centre) pen = (width - lineWidth) / 2;
  if (text.align == Align::Right) pen = width - text.padding - lineWidth;
  const int32_t lineTop = (height - font.Height()) / 2;

  platform::GlyphImage glyph;
  for (const Character& c : characters) {
    const char32_t codePoint = CodePoint(c.sjis);
    if (codePoint != 0 && font.Render(codePoint, glyph)) {
      const int32_t left = pen + glyph.originX;
      const int32_t top = lineTop + glyph.ascent - glyph.originY;
      // Starting at -top or -left skips the part of the glyph before the box, keeping At within
      // the mask.
      for (int32_t row = std::max(0, -top); row < glyph.blackBoxY && top + row < height; ++row) {
        for (int32_t column = std::max(0, -left); column < glyph.blackBoxX && left + column < width; ++column) {
          const float level = glyph.levels[static_cast<size_t>(row) * glyph.blackBoxX + column] / 64.0f;
          float& cover = mask.At(left + column, top + row);
          // Taking the maximum keeps overlapping glyphs from erasing each other or exceeding full
          // coverage.
          cover = std::max(cover, level);
        }
      }
    }
    // Advances even when no glyph was drawn, so an unmapped character leaves a gap and the rest
    // keep their places.
    pen += c.advance;
  }
  return mask;
}

CoverageMask Grow(const CoverageMask& mask, int32_t radius) {
  // A disc, with the diagonal neighbours already at radius 1 so that a thin outline closes.
  std::vector<std::pair<int32_t, int32_t>> disc;
  for (int32_t dy = -radius; dy <= radius; ++dy) {
    for (int32_t dx = -radius; dx <= radius; ++dx) {
      // At radius 2 the limit is 6: offset (2, 1) with 5 is in, (2, 2) with 8 is out.
      if (dx * dx + dy * dy <= radius * radius + radius) disc.emplace_back(dx, dy);
    }
  }
  CoverageMask grown(mask.width, mask.height);
  for (int32_t y = 0; y < mask.height; ++y) {
    for (int32_t x = 0; x < mask.width; ++x) {
      const float cover = mask.At(x, y);
      if (cover == 0) continue;
      for (const auto& [dx, dy] : disc) {
        const int32_t gx = x + dx, gy = y + dy;
        if (gx < 0 || gy < 0 || gx >= mask.width || gy >= mask.height) continue;
        float& target = grown.At(gx, gy);
        target = std::max(target, cover);
      }
    }
  }
  return grown;
}

}  // namespace sheetmaker
