/*
 * Places the characters of the settings sample text in a single pass over its first bytes. The
 * cell count reuses that pass, so it agrees with what is drawn.
 */
#include "screens/system/system_text.h"

#include <algorithm>

namespace system_text {

namespace {

using text_layout::IsLeadByte;
using text_layout::kLineFeed;

// A two-byte character needs its second byte within the text.
bool IsWideAt(std::string_view text, size_t i) {
  return IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size();
}

}  // namespace

SampleLayout LayoutSampleText(std::string_view text) {
  SampleLayout layout{{}, kSampleCell};
  const std::string_view shown = text.substr(0, kSampleBytes);
  int32_t x = 0;
  int32_t y = kSampleTop;
  for (size_t i = 0; i < shown.size();) {
    const auto byte = static_cast<uint8_t>(shown[i]);
    if (byte == kLineFeed) {
      x = 0;
      y += kSampleCell;
      layout.height += kSampleCell;
      ++i;
      continue;
    }
    // A lead byte without its partner ends the layout: 29 one-byte characters followed by a
    // two-byte one give 29 glyphs.
    if (IsLeadByte(byte) && !IsWideAt(shown, i)) break;
    const bool wide = IsLeadByte(byte);
    layout.glyphs.push_back({i, wide, x, y});
    x += wide ? kSampleCell : kSampleCell / 2;
    i += wide ? 2 : 1;
  }
  return layout;
}

int32_t CountSampleCells(std::string_view text) {
  int32_t right = 0;
  for (const Glyph& glyph : LayoutSampleText(text).glyphs) {
    if (glyph.y != kSampleTop) continue;
    right = std::max(right, glyph.x + (glyph.wide ? kSampleCell : kSampleCell / 2));
  }
  // Rounds up to whole cells: three one-byte characters end at 45, and (45 + 29) / 30 gives 2.
  return (right + kSampleCell - 1) / kSampleCell;
}

}  // namespace system_text
