/*
 * Turns a text and a flags word into the parts of a message box and their rectangles.
 * LayOutMessageBox drives the work: WrapText splits the text at newlines, WrapParagraph fills each
 * line as far as the caller's measure allows, and the widths found then decide the width of the
 * box, while heights add up from the content down to the button strip. ButtonAt goes the other
 * way, from a point to a button. Nothing is kept between calls.
 */
#include "platform/message_box_layout.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/message_box.h"

namespace platform {
namespace {

constexpr int32_t kPadding = 20;  // left and right of the content, right of the buttons
constexpr int32_t kContentTop = 22;
constexpr int32_t kContentBottom = 22;
constexpr int32_t kIconSize = 32;
constexpr int32_t kIconGap = 14;
constexpr int32_t kLineHeight = 22;
constexpr int32_t kMinWidth = 260;
constexpr int32_t kStripHeight = 48;
constexpr int32_t kButtonHeight = 28;
constexpr int32_t kButtonMinWidth = 88;
constexpr int32_t kButtonLabelPadding = 14;
constexpr int32_t kButtonGap = 10;

// The code point at pos and its length in bytes; a byte that begins no valid sequence stands alone.
uint32_t CodePointAt(std::string_view text, size_t pos, size_t* length) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  size_t count = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (count == 0 || pos + count > text.size()) {
    *length = 1;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte: for three bytes the mask is 0x7F >> 3 = 0x0F, so E2
  // 9C 93 starts as 2 and ends as 0x2713.
  uint32_t code = count == 1 ? lead : lead & (0x7F >> count);
  for (size_t i = 1; i < count; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      *length = 1;
      return 0xFFFD;
    }
    code = (code << 6) | (byte(pos + i) & 0x3F);
  }
  *length = count;
  return code;
}

// Kana, kanji and full-width forms: a line may break on either side of one.
bool IsWide(uint32_t code) { return code >= 0x2E80; }

bool NoBreakBefore(uint32_t code) {
  static constexpr char32_t kClosing[] = U"、。，．・：；！？ー…）」』】〕〉》｝";
  // The size less one leaves out the terminating zero, so code 0 is not taken for punctuation.
  return std::char_traits<char32_t>::find(kClosing, std::size(kClosing) - 1, code) != nullptr;
}

bool NoBreakAfter(uint32_t code) {
  static constexpr char32_t kOpening[] = U"（「『【〔〈《｛";
  return std::char_traits<char32_t>::find(kOpening, std::size(kOpening) - 1, code) != nullptr;
}

bool CanBreakBetween(uint32_t before, uint32_t after) {
  // Spaces stay with the word before them: in a run of spaces the only break is after the last
  // one.
  if (after == ' ') return false;
  if (before == ' ') return true;
  return (IsWide(before) || IsWide(after)) && !NoBreakBefore(after) && !NoBreakAfter(before);
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Appends at least one line, even for an empty paragraph, so blank lines in the text survive. With
// 10 per character and a maxWidth of 80, "hello world" overflows at the third letter of "world";
// the last break was at 6, so the lines are "hello" and "world".
void WrapParagraph(std::string_view paragraph, int32_t maxWidth, const MeasureText& measure,
                   std::vector<std::string>* lines) {
  if (paragraph.empty()) {
    lines->emplace_back();
    return;
  }
  size_t start = 0;
  while (start < paragraph.size()) {
    size_t pos = start;
    size_t lastBreak = std::string_view::npos;
    uint32_t previous = 0;
    size_t cut = paragraph.size();
    while (pos < paragraph.size()) {
      size_t length = 0;
      const uint32_t code = CodePointAt(paragraph, pos, &length);
      // Noted before measuring, so that the character that overflows can itself begin the next
      // line.
      if (pos > start && CanBreakBetween(previous, code)) lastBreak = pos;
      // The first character of a line is never measured against the limit. Each line thus takes at
      // least one character and the outer loop advances even if maxWidth is narrower than a glyph.
      if (pos > start && measure(paragraph.substr(start, pos + length - start)) > maxWidth) {
        cut = lastBreak != std::string_view::npos ? lastBreak : pos;
        break;
      }
      previous = code;
      pos += length;
    }
    lines->emplace_back(TrimRight(paragraph.substr(start, cut - start)));
    start = cut;
    // A broken line's next one starts at its next word.
    while (start < paragraph.size() && paragraph[start] == ' ') ++start;
  }
}

}  // namespace

// Unknown types fall back to OK alone, so the list is never empty; callers use front() and back()
// without checking.
std::vector<MessageBoxButton> ButtonsOf(uint32_t flags) {
  switch (flags & kMbTypeMask) {
    case kMbOkCancel:
      return {{"OK", kIdOk}, {"キャンセル", kIdCancel}};
    case kMbYesNo:
      return {{"はい", kIdYes}, {"いいえ", kIdNo}};
    case kMbYesNoCancel:
      return {{"はい", kIdYes}, {"いいえ", kIdNo}, {"キャンセル", kIdCancel}};
    default:
      return {{"OK", kIdOk}};
  }
}

// Depends on the order in ButtonsOf: the last button must stay the one that backs out.
int EscapeAnswerOf(uint32_t flags) { return ButtonsOf(flags).back().answer; }

MessageBoxIcon IconOf(uint32_t flags) {
  switch (flags & kMbIconMask) {
    case kMbIconHand:
      return MessageBoxIcon::kError;
    case kMbIconQuestion:
      return MessageBoxIcon::kQuestion;
    case kMbIconExclamation:
      return MessageBoxIcon::kWarning;
    case kMbIconAsterisk:
      return MessageBoxIcon::kInformation;
    default:
      return MessageBoxIcon::kNone;
  }
}

std::vector<std::string> WrapText(std::string_view text, int32_t maxWidth, const MeasureText& measure) {
  std::vector<std::string> lines;
  size_t start = 0;
  // With <= a text that ends in a newline yields one more empty paragraph, which the trimming at
  // the end removes again. An empty text gives no lines at all.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    WrapParagraph(paragraph, maxWidth, measure, &lines);
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

MessageBoxLayout LayOutMessageBox(std::string_view text, uint32_t flags, int32_t maxTextWidth,
                                  const MeasureText& measure) {
  MessageBoxLayout layout;
  layout.lines = WrapText(text, maxTextWidth, measure);
  layout.lineHeight = kLineHeight;
  int32_t textWidth = 0;
  for (const std::string& line : layout.lines) textWidth = std::max(textWidth, measure(line));
  const int32_t textHeight = static_cast<int32_t>(layout.lines.size()) * kLineHeight;
  const bool hasIcon = IconOf(flags) != MessageBoxIcon::kNone;
  const int32_t textLeft = kPadding + (hasIcon ? kIconSize + kIconGap : 0);

  std::vector<int32_t> buttonWidths;
  int32_t buttonsWidth = 0;
  for (const MessageBoxButton& button : ButtonsOf(flags)) {
    buttonWidths.push_back(std::max(kButtonMinWidth, measure(button.label) + 2 * kButtonLabelPadding));
    // The gap counts only from the second button on, so two of 88 take 186.
    buttonsWidth += buttonWidths.back() + (buttonWidths.size() > 1 ? kButtonGap : 0);
  }

  layout.width = std::max({kMinWidth, textLeft + textWidth + kPadding, buttonsWidth + 2 * kPadding});
  const int32_t contentHeight = std::max(textHeight, hasIcon ? kIconSize : 0);
  // The shorter of text and icon is centred against the taller: one line of 22 beside an icon of
  // 32 moves down by 5.
  layout.textOrigin = Point{textLeft, kContentTop + (contentHeight - textHeight) / 2};
  if (hasIcon) {
    const int32_t top = kContentTop + (contentHeight - kIconSize) / 2;
    layout.icon = Rect{kPadding, top, kPadding + kIconSize, top + kIconSize};
  }
  const int32_t stripTop = kContentTop + contentHeight + kContentBottom;
  layout.strip = Rect{0, stripTop, layout.width, stripTop + kStripHeight};
  layout.height = layout.strip.bottom;
  // Right-aligned in the strip, the default first.
  int32_t x = layout.width - kPadding - buttonsWidth;
  const int32_t y = stripTop + (kStripHeight - kButtonHeight) / 2;
  for (int32_t width : buttonWidths) {
    // The last button ends kPadding from the right edge: in a box 386 wide, two buttons of 88 span
    // 180 to 268 and 278 to 366.
    layout.buttons.push_back(Rect{x, y, x + width, y + kButtonHeight});
    x += width + kButtonGap;
  }
  return layout;
}

int ButtonAt(const MessageBoxLayout& layout, Point point) {
  for (size_t i = 0; i < layout.buttons.size(); ++i) {
    const Rect& r = layout.buttons[i];
    // Right and bottom edges are outside, as is the gap between two buttons.
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace platform
