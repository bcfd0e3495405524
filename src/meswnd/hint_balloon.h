// The bar's hint balloon as layout: the hint's text is drawn into a strip of the message layer
// that the window never shows, measured, framed by a balloon pieced together from the parts
// sheet, and placed next to the button it explains with a tail that points at the button.
//
// Everything here stays inside its target: the text inside the strip, the balloon inside the
// part of its sprite that is cleared before each hint.
#pragma once
#include <cstdint>
#include <string_view>

#include "frame/hit_area.h"

class CGlyphFont;
class ILayer;

namespace hint_balloon {

// The strip of the message layer that holds the hint's text.
constexpr int32_t kStripX = 0;
constexpr int32_t kStripY = 660;
constexpr int32_t kStripWidth = 1280;
constexpr int32_t kStripHeight = 60;
// The game's screen, whose width a centred balloon keeps inside.
constexpr int32_t kScreenWidth = 1280;
// The part of the balloon sprite that a hint may use; cleared before each hint.
constexpr int32_t kClearWidth = 512;
constexpr int32_t kClearHeight = 120;

// Text layout: pen advances and the line step.
constexpr int32_t kWideAdvance = 18;
constexpr int32_t kNarrowAdvance = 9;
constexpr int32_t kLineStep = 18;
// Measuring: a narrow character counts wider than it is drawn, so the balloon is never short.
constexpr int32_t kWideMeasure = 18;
constexpr int32_t kNarrowMeasure = 15;
constexpr int32_t kFirstLineHeight = 16;
constexpr uint32_t kTextColour = 0xFFFFFF;

// The sheet's pieces: rows of corner (30 by 30) and edge (18-pixel) pieces, and the two tails.
constexpr int32_t kCorner = 30;
constexpr int32_t kEdgeStep = 18;
constexpr int32_t kTopRowY = 680;
constexpr int32_t kMiddleRowY = 710;
constexpr int32_t kBottomRowY = 740;
constexpr int32_t kLeftPieceX = 0;
constexpr int32_t kCentrePieceX = 30;
constexpr int32_t kRightPieceX = 60;
constexpr int32_t kTailX = 30;
constexpr int32_t kTailUpY = 770;    // pointing up, in the top row: the balloon is below its button
constexpr int32_t kTailDownY = 830;  // pointing down, in the bottom row: the balloon is above
// The balloon stands this far above its button, besides the text's height.
constexpr int32_t kGapAbove = 45;

// The room the text needs inside the balloon's frame.
struct InnerSize {
  int32_t width = 0;   // the longest line
  int32_t height = 0;  // the first line's height and a line step per line feed
};

// Where the balloon goes on the screen, and where its tail is in it.
struct Placement {
  int32_t x = 0;
  int32_t y = 0;
  int32_t tailX = 0;       // in the balloon
  bool tailOnTop = false;  // the balloon hangs below its button
};

// A two-byte Shift-JIS character starts with one of these bytes.
bool IsLeadByte(uint8_t byte);

InnerSize Measure(std::string_view sjis);

// Draws the text in white into the strip of the layer, glyph by glyph; a glyph whose cell would
// leave the strip is not drawn.
void DrawText(CGlyphFont& font, ILayer& layer, std::string_view sjis);

// Centred over the area (moved in from a screen edge it would run past), or for the hide button
// right-aligned to the area's left edge, above it, or below it when above would leave the
// screen. The tail points at the area's middle.
Placement Place(const HitAreaRecord& area, InnerSize inner, bool rightAligned);
// The placement of a hint whose button has no area: the sprite stays where it is.
Placement Unplaced(InnerSize inner);

// The frame of the balloon pieced into the sprite from the sheet, with its tail; the text strip
// is then laid over it by the caller. Kept inside the cleared part of the sprite.
void Build(ILayer& balloon, ILayer& sheet, InnerSize inner, const Placement& placement);
// The inner size as the balloon can hold it.
InnerSize Bounded(InnerSize inner);

}  // namespace hint_balloon
