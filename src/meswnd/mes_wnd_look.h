// How the message window looks and where it stands: its background painted from the player's
// colour and transparency settings through the window shape of the parts sheet, with the frame
// picture laid over it; and the window's height on the screen, which the player may drag within
// limits, with the parts that travel with it.
#pragma once
#include <cstdint>

class CSettings;
class ILayer;

namespace mes_wnd_look {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 220;
// The regions of the parts sheet: the window shape (its alpha is the outline) and the frame.
constexpr int32_t kShapeY = 0;
constexpr int32_t kFrameY = 220;
// The window's top on the screen: stored in the window-position setting, kept within these by a
// drag.
constexpr int32_t kLowestTop = 505;
constexpr int32_t kHighestTop = 10;
constexpr int32_t kHideButtonBelowTop = 55;
constexpr int32_t kPromptBelowTop = 90;

// The player's settings, each 0-100; alpha is a transparency.
struct WindowColour {
  int32_t alpha = 40;
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
};
// From the player's window colour settings.
WindowColour ReadWindowColour(const CSettings& settings);

// A colour setting 0-100 as a byte.
uint8_t ColourByte(int32_t percent);
// Paints the whole window layer: the colour at the shape's alpha scaled by the opacity, then
// the frame over it.
void PaintWindowColour(ILayer& window, ILayer& sheet, const WindowColour& colour);

// The top after moving by dy, kept within the limits.
int32_t DraggedTop(int32_t top, int32_t dy);

}  // namespace mes_wnd_look
