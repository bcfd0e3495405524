/*
 * Turns the player's window settings into pixels: percentages become bytes, the colour goes in
 * through the sheet's shape, and the frame goes on last so that the colour cannot cover it.
 */
#include "meswnd/mes_wnd_look.h"

#include <algorithm>

#include "frame/settings.h"
#include "graphics/layer.h"

namespace mes_wnd_look {

WindowColour ReadWindowColour(const CSettings& settings) {
  WindowColour colour;
  colour.alpha = settings.GetMesWndAlpha();
  colour.red = settings.GetMesWndRed();
  colour.green = settings.GetMesWndGreen();
  colour.blue = settings.GetMesWndBlue();
  return colour;
}

// Fractions are cut off, so 50 gives 127.5 and then 127; settings outside 0-100 end at 0 or 255.
uint8_t ColourByte(int32_t percent) {
  const float byte = static_cast<float>(percent) / 100.0f * 255.0f;
  return static_cast<uint8_t>(std::clamp(static_cast<int32_t>(byte), 0, 255));
}

void PaintWindowColour(ILayer& window, ILayer& sheet, const WindowColour& colour) {
  const int32_t w = window.GetWidth();
  const int32_t h = window.GetHeight();
  const uint32_t rgb = static_cast<uint32_t>(ColourByte(colour.red)) << 16 |
                       static_cast<uint32_t>(ColourByte(colour.green)) << 8 | ColourByte(colour.blue);
  window.FillRect(0, 0, w, h, rgb, 1);
  window.AddAlphaOpacity(0, 0, w, h, &sheet, 0, kShapeY, 255 - ColourByte(colour.alpha));
  window.Over(0, 0, w, h, &sheet, 0, kFrameY);
}

int32_t DraggedTop(int32_t top, int32_t dy) {
  // The sum is 64-bit so that a huge dy cannot overflow before the clamp; 500 moved by 20 gives
  // 505.
  const int64_t moved = int64_t{top} + dy;
  return static_cast<int32_t>(std::clamp<int64_t>(moved, kHighestTop, kLowestTop));
}

}  // namespace mes_wnd_look
