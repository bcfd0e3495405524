/*
 * Checks how message box text is wrapped and how the box's parts are placed, without drawing
 * anything. Measuring is passed in as a function giving ten pixels a character, so each expected
 * break can be counted by hand. The first test compares wrapped lines exactly; the second checks
 * only how lines, icon, strip and buttons lie relative to each other, so margins may change
 * without breaking it.
 */
#include "platform/message_box_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"

using namespace platform;

namespace {

// Ten pixels a character, whatever its width in bytes.
int32_t TenPerCharacter(std::string_view text) {
  int32_t characters = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted.
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  return characters * 10;
}

}  // namespace

TEST(MessageBoxLayout, TextBreaksWhereWrittenAndWhereItWouldOverflow) {
  struct Case {
    const char* text;
    int32_t maxWidth;
    std::vector<std::string> lines;
  };
  // At 100 pixels "the quick" takes 90 and " brown" would make 150, so the break falls at the
  // space, which is dropped. At 30, "あいゲ" would fit but leave "ー" to open the next line, so "ゲ"
  // moves down with it.
  const Case cases[] = {
      {"start.mes(21)\n1番のスプライト", 200, {"start.mes(21)", "1番のスプライト"}},
      {"a\r\n\nb\n\n", 200, {"a", "", "b"}},  // a blank line inside stays, trailing ones go
      {"the quick brown fox", 100, {"the quick", "brown fox"}},
      {"  indented line", 200, {"  indented line"}},
      {"abcdefghijkl", 50, {"abcde", "fghij", "kl"}},  // a word without a break is cut
      {"ゲームを終了しますか", 40, {"ゲームを", "終了しま", "すか"}},
      {"あいゲーム", 30, {"あい", "ゲーム"}},                      // not before the long vowel mark
      {"保存出来ません。再度", 70, {"保存出来ませ", "ん。再度"}},  // nor before the full stop
      {"あ「いう」えお", 20, {"あ", "「い", "う」", "えお"}},      // brackets stay with what they enclose
      {"Load Error:\nこのファイルは読めません", 80, {"Load", "Error:", "このファイルは読", "めません"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrapText(c.text, c.maxWidth, TenPerCharacter), c.lines);
  }
}

TEST(MessageBoxLayout, ButtonsSitInTheStripInOrderAndAreFoundByThePointer) {
  // The path is 37 characters, 370 pixels, so it must be cut to stay within the 200 asked for.
  const std::string text = "設定を保存出来ません。変更した設定は失われます。\n/home/player/.local/share/vorlent.xml";
  for (uint32_t type : {kMbOk, kMbOkCancel, kMbYesNo, kMbYesNoCancel}) {
    SCOPED_TRACE(type);
    const MessageBoxLayout layout = LayOutMessageBox(text, type | kMbIconHand, 200, TenPerCharacter);
    ASSERT_EQ(layout.buttons.size(), ButtonsOf(type).size());
    for (const std::string& line : layout.lines) EXPECT_LE(TenPerCharacter(line), 200) << line;
    EXPECT_GE(layout.textOrigin.x, layout.icon.right) << "the text clears the icon";
    EXPECT_LE(layout.textOrigin.y + static_cast<int32_t>(layout.lines.size()) * layout.lineHeight, layout.strip.top);
    EXPECT_EQ(layout.height, layout.strip.bottom);
    // Starting at 0 also demands a gap between the box's left edge and the first button.
    int32_t left = 0;
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
      const Rect& r = layout.buttons[i];
      EXPECT_GT(r.left, left) << "buttons apart, left to right";
      EXPECT_GE(r.top, layout.strip.top);
      EXPECT_LE(r.bottom, layout.strip.bottom);
      EXPECT_LE(r.right, layout.width);
      // The button's centre must give its index in the layout, the same order in which the buttons
      // are placed.
      EXPECT_EQ(ButtonAt(layout, Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), static_cast<int>(i));
      left = r.right;
    }
    // One pixel left of the first button, and then one pixel above the strip, hit nothing and give
    // -1.
    EXPECT_EQ(ButtonAt(layout, Point{layout.buttons.front().left - 1, layout.buttons.front().top}), -1);
    EXPECT_EQ(ButtonAt(layout, Point{layout.width / 2, layout.strip.top - 1}), -1);
  }
}
