// The line of help a screen shows for what is under the pointer. The text is drawn into a canvas
// that is never on the draw list (a strip of it cleared to transparent first), then the strip is
// copied onto the screen's layer at the line's place. The line remembers what it shows: showing
// the same text again draws nothing, so a pointer resting on an item or on nothing redraws
// nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/geometry.h"

class CGlyphFont;
class ILayer;
class ISelect;

struct HelpLineLook {
  // How the text is laid out in the canvas.
  enum class Wrap {
    kBottomAligned,  // text_layout::LayoutHelpText in the box (0, 0) - (boxWidth, boxHeight)
    kToolTip,        // from the top left, wrapped at boxWidth, the letters 'r' and 'd' left out
  };
  Wrap wrap = Wrap::kBottomAligned;
  int32_t boxWidth = 0;
  int32_t boxHeight = 0;
  int32_t textSize = 16;       // the font's cell
  uint32_t colour = 0xFFFFFF;  // edged in black
  platform::Point cleared{};   // the canvas's strip from (0, 0) cleared before drawing
  platform::Point copied{};    // and the strip from (0, 0) copied onto the target
  platform::Point at{};        // where the copy lands on the target
};

class HelpLine {
 public:
  explicit HelpLine(const HelpLineLook& look) : look_(look) {}

  // Shows the text (Shift-JIS; empty for none) unless the line shows it already; true when it
  // drew, so that the screen asks for a frame. Nothing is drawn without a canvas or a target; a
  // missing font leaves the strip cleared.
  bool Show(ISelect& screen, CGlyphFont* font, ILayer* canvas, ILayer* target, std::string_view text);
  // The line is drawn again by the next Show, whatever it shows: the target was drawn over.
  void Forget() { shown_.reset(); }

  const HelpLineLook& GetLook() const { return look_; }

 private:
  HelpLineLook look_;
  std::optional<std::string> shown_;
};
