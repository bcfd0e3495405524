#include "meswnd/hint_balloon.h"

#include <algorithm>

#include "graphics/glyph_font.h"
#include "graphics/layer.h"

namespace hint_balloon {

namespace {

// The most the cleared part of the sprite holds: the frame's corners around the text.
constexpr int32_t kMaxInnerWidth = kClearWidth - 2 * kCorner;
constexpr int32_t kMaxInnerHeight = kClearHeight - kCorner;
constexpr int32_t kMaxMiddleRows = (kClearHeight - 2 * kCorner) / kEdgeStep;

// One row of the frame: the left piece, the centre piece repeated over the inner width (the last
// one cut to fit), the right piece.
void LayRow(ILayer& balloon, ILayer& sheet, int32_t y, int32_t height, int32_t sheetY, int32_t innerWidth) {
  balloon.Copy(0, y, kCorner, height, &sheet, kLeftPieceX, sheetY, 1);
  for (int32_t x = 0; x < innerWidth; x += kEdgeStep) {
    balloon.Copy(kCorner + x, y, std::min(kEdgeStep, innerWidth - x), height, &sheet, kCentrePieceX, sheetY, 1);
  }
  balloon.Copy(kCorner + innerWidth, y, kCorner, height, &sheet, kRightPieceX, sheetY, 1);
}

}  // namespace

bool IsLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF); }

InnerSize Measure(std::string_view sjis) {
  InnerSize size{0, kFirstLineHeight};
  int32_t line = 0;
  for (size_t i = 0; i < sjis.size(); ++i) {
    const auto byte = static_cast<uint8_t>(sjis[i]);
    if (byte == '\n') {
      line = 0;
      size.height += kLineStep;
      continue;
    }
    if (IsLeadByte(byte) && i + 1 < sjis.size()) {
      ++i;
      line += kWideMeasure;
    } else {
      line += kNarrowMeasure;
    }
    size.width = std::max(size.width, line);
  }
  return size;
}

void DrawText(CGlyphFont& font, ILayer& layer, std::string_view sjis) {
  const int32_t cellWidth = font.GetCellWidth();
  const int32_t cellHeight = font.GetCellHeight();
  int32_t x = 0;
  int32_t y = 0;
  for (size_t i = 0; i < sjis.size(); ++i) {
    const auto byte = static_cast<uint8_t>(sjis[i]);
    if (byte == '\n') {
      x = 0;
      y += kLineStep;
      continue;
    }
    const bool wide = IsLeadByte(byte) && i + 1 < sjis.size();
    // The font reads one or two bytes: hand it the character alone.
    const char character[3] = {sjis[i], wide ? sjis[i + 1] : '\0', '\0'};
    if (x + cellWidth <= kStripWidth && y + cellHeight <= kStripHeight) {
      font.DrawText(character, kStripX + x, kStripY + y, kTextColour, 0, &layer, 0);
    }
    if (wide) ++i;
    x += wide ? kWideAdvance : kNarrowAdvance;
  }
}

Placement Place(const HitAreaRecord& area, InnerSize inner, bool rightAligned) {
  Placement placement;
  const int32_t middle = static_cast<int32_t>((int64_t{area.left} + area.right) / 2);
  if (rightAligned) {
    placement.x = area.left - inner.width;
    placement.y = area.top - inner.height - kGapAbove;
    if (placement.y < 0) {
      placement.y = area.bottom;
      placement.tailOnTop = true;
    }
  }
  const InnerSize bounded = Bounded(inner);
  if (!rightAligned) {
    // A button near the screen's edge (the menu button at the right) would have part of its balloon
    // cut off: the balloon moves in, and its tail still points at the button.
    const int32_t balloonWidth = bounded.width + 2 * kCorner;
    placement.x = std::clamp(middle - inner.width / 2 - kCorner, 0, std::max(0, kScreenWidth - balloonWidth));
    placement.y = area.top - inner.height - kGapAbove;
  }
  placement.tailX = std::clamp(middle - placement.x - kCorner / 2, 0, bounded.width + kCorner);
  return placement;
}

Placement Unplaced(InnerSize inner) {
  Placement placement;
  placement.tailX = Bounded(inner).width / 2 + kCorner / 2;
  return placement;
}

InnerSize Bounded(InnerSize inner) {
  return {std::clamp(inner.width, 0, kMaxInnerWidth), std::clamp(inner.height, 0, kMaxInnerHeight)};
}

void Build(ILayer& balloon, ILayer& sheet, InnerSize inner, const Placement& placement) {
  const InnerSize bounded = Bounded(inner);
  // Only whole middle rows: a text's last line reaches into the bottom row, whose piece leaves it
  // room above the tail.
  const int32_t rows = std::min(bounded.height / kEdgeStep, kMaxMiddleRows);
  LayRow(balloon, sheet, 0, kCorner, kTopRowY, bounded.width);
  for (int32_t row = 0; row < rows; ++row) {
    LayRow(balloon, sheet, kCorner + row * kEdgeStep, kEdgeStep, kMiddleRowY, bounded.width);
  }
  const int32_t bottom = kCorner + rows * kEdgeStep;
  LayRow(balloon, sheet, bottom, kCorner, kBottomRowY, bounded.width);
  if (placement.tailOnTop) {
    balloon.Copy(placement.tailX, 0, kCorner, kCorner, &sheet, kTailX, kTailUpY, 1);
  } else {
    balloon.Copy(placement.tailX, bottom, kCorner, kCorner, &sheet, kTailX, kTailDownY, 1);
  }
}

}  // namespace hint_balloon
