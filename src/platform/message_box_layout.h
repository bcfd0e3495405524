// What a message box holds and where: its buttons and icon by type, its text broken into lines
// that fit, and the rectangles of each part in the box's client area. Pure, so that it can be
// tested without a display; the box's window draws what it describes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

namespace platform {

struct MessageBoxButton {
  const char* label;  // UTF-8
  int answer;         // kIdOk, kIdCancel, kIdYes or kIdNo
};
// The buttons of the box's type, the default (Enter) first.
std::vector<MessageBoxButton> ButtonsOf(uint32_t flags);
// The answer of Escape and of the close box: cancel, or no where there is no cancel; OK alone.
int EscapeAnswerOf(uint32_t flags);

enum class MessageBoxIcon { kNone, kError, kQuestion, kWarning, kInformation };
MessageBoxIcon IconOf(uint32_t flags);

using MeasureText = std::function<int32_t(std::string_view text)>;

// The text's lines as written, each broken further where it would be wider than maxWidth: after
// spaces, and between Japanese characters except before closing punctuation and after opening
// brackets; a word with no such place is cut where it overflows. Trailing empty lines go.
std::vector<std::string> WrapText(std::string_view text, int32_t maxWidth, const MeasureText& measure);

struct MessageBoxLayout {
  int32_t width = 0;  // the client area
  int32_t height = 0;
  Rect icon;  // empty without an icon
  std::vector<std::string> lines;
  Point textOrigin;  // the top left of the first line
  int32_t lineHeight = 0;
  Rect strip;                 // the band the buttons sit in
  std::vector<Rect> buttons;  // in the order of ButtonsOf
};

constexpr int32_t kMessageBoxMaxTextWidth = 560;

MessageBoxLayout LayOutMessageBox(std::string_view text, uint32_t flags, int32_t maxTextWidth,
                                  const MeasureText& measure);
// The index of the button under the point, or -1.
int ButtonAt(const MessageBoxLayout& layout, Point point);

}  // namespace platform
