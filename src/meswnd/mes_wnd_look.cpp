#include "meswnd/mes_wnd_look.h"

#include <algorithm>

#include "frame/win_app.h"
#include "graphics/layer.h"

namespace mes_wnd_look {

WindowColour ReadWindowColour() {
  WindowColour colour;
  colour.alpha = GetConfigInt("/Config/MesWnd/Alpha", 40);
  colour.red = GetConfigInt("/Config/MesWnd/Red", 0);
  colour.green = GetConfigInt("/Config/MesWnd/Green", 0);
  colour.blue = GetConfigInt("/Config/MesWnd/Blue", 0);
  return colour;
}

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
  const int64_t moved = int64_t{top} + dy;
  return static_cast<int32_t>(std::clamp<int64_t>(moved, kHighestTop, kLowestTop));
}

}  // namespace mes_wnd_look
