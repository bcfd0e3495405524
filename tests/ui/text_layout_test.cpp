// Where the screens' help texts put each character.
#include "ui/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace {

using text_layout::Glyph;

// "offset@x,y" per character, two-byte characters marked with a "w".
std::string Describe(const std::vector<Glyph>& glyphs) {
  std::string text;
  for (const Glyph& glyph : glyphs) {
    if (!text.empty()) text += " ";
    text += std::to_string(glyph.offset) + (glyph.wide ? "w" : "") + "@" + std::to_string(glyph.x) + "," +
            std::to_string(glyph.y);
  }
  return text;
}

TEST(TextLayoutTest, HelpTextsWrapAndStandOnTheBoxBottom) {
  struct Case {
    const char* what;
    std::string text;  // Shift-JIS
    int32_t size, left, top, right, bottom;
    const char* glyphs;
  };
  const Case cases[] = {
      // 20-pixel cells, box 100 wide (10 half columns) and 60 high (3 rows).
      {"one short line stands on the bottom row", "ab", 20, 0, 0, 100, 60, "0@0,40 1@10,40"},
      {"a line feed adds a line and goes back to the left", "a\nb", 20, 0, 0, 100, 60, "0@0,20 2@0,40"},
      {"a wide character takes a full cell", platform::Sjis("あa"), 20, 10, 5, 110, 65, "0w@10,45 2@30,45"},
      // 11 bytes in 10 columns: two lines; the 11th byte wraps.
      {"a line wraps at the box's last whole column", "abcdefghijk", 20, 0, 0, 100, 60,
       "0@0,20 1@10,20 2@20,20 3@30,20 4@40,20 5@50,20 6@60,20 7@70,20 8@80,20 9@90,20 10@0,40"},
      // A wide character that would pass the right edge moves to the next line first.
      {"a wide character does not straddle the edge", platform::Sjis("abcdefghiあ"), 20, 0, 0, 100, 60,
       "0@0,20 1@10,20 2@20,20 3@30,20 4@40,20 5@50,20 6@60,20 7@70,20 8@80,20 9w@0,40"},
      // Four line feeds in a three-row box: the text starts at the top and runs past the bottom.
      {"too many lines start at the top", "a\nb\nc\nd", 20, 0, 100, 100, 160, "0@0,100 2@0,120 4@0,140 6@0,160"},
      {"an empty text draws nothing", "", 20, 0, 0, 100, 60, ""},
      {"a box narrower than a column draws nothing", "ab", 20, 0, 0, 9, 60, ""},
      {"a cell below two pixels draws nothing", "ab", 1, 0, 0, 100, 60, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(text_layout::LayoutHelpText(c.text, c.size, c.left, c.top, c.right, c.bottom)), c.glyphs)
        << c.what;
  }
}

// The lines of a laid-out text, top down, as "y:text" (UTF-8), split by " / ".
std::string Lines(const std::string& sjis, const std::vector<Glyph>& glyphs) {
  std::string lines;
  std::string line;
  int32_t lineY = glyphs.empty() ? 0 : glyphs.front().y;
  const auto flush = [&] {
    if (!lines.empty()) lines += " / ";
    lines += std::to_string(lineY) + ":" + platform::ToDisplayUtf8(line);
    line.clear();
  };
  for (const Glyph& glyph : glyphs) {
    if (glyph.y != lineY) {
      flush();
      lineY = glyph.y;
    }
    line += sjis.substr(glyph.offset, glyph.wide ? 2 : 1);
  }
  if (!glyphs.empty()) flush();
  return lines;
}

// A save card's note: 30-pixel cells in a box 244 wide (16 half columns) and 60 high (two rows).
// A full line breaks where Japanese line breaking allows, not just before the character that no
// longer fits; a one-line note stands on the bottom row, a longer one starts at the top.
TEST(TextLayoutTest, NotesWrapWhereJapaneseLineBreakingAllows) {
  struct Case {
    const char* what;
    const char* text;   // UTF-8
    const char* lines;  // UTF-8
  };
  const Case cases[] = {
      {"a short note on the bottom row", "オートセーブ01番", "30:オートセーブ01番"},
      {"a number stays with its counter", "クイックセーブ01番", "0:クイックセーブ / 30:01番"},
      {"and with a counter after the counter", "あいうえおか3枚目です", "0:あいうえおか / 30:3枚目です"},
      {"the digits of a number stay together", "あいうえおかき12345", "0:あいうえおかき / 30:12345"},
      {"full-width digits too", "あいうえおか１２件", "0:あいうえおか / 30:１２件"},
      {"a number stays with the word before it that it belongs to", "あいうえおか第3章です",
       "0:あいうえおか / 30:第3章です"},
      {"a number is no counter's", "あいうえおかき番号", "0:あいうえおかき番 / 30:号"},
      {"no line starts with a closing bracket", "あいうえおかきく」け", "0:あいうえおかき / 30:く」け"},
      {"nor with a small kana", "あいうえおかきくっ", "0:あいうえおかき / 30:くっ"},
      {"nor with a full stop", "あいうえおかきく。", "0:あいうえおかき / 30:く。"},
      {"nor with a comma", "あいうえおかきく、け", "0:あいうえおかき / 30:く、け"},
      {"nor with the long-vowel mark", "あいうえおかきセーブ", "0:あいうえおかき / 30:セーブ"},
      {"no line ends with an opening bracket", "あいうえおかき「くけ」", "0:あいうえおかき / 30:「くけ」"},
      {"a line with no place to break breaks where it is full", "12345678901234567", "0:1234567890123456 / 30:7"},
      {"letters break anywhere", "abcdefghijklmnopq", "0:abcdefghijklmnop / 30:q"},
      {"a line feed ends a line", "あい\nう", "0:あい / 30:う"},
  };
  for (const Case& c : cases) {
    const std::string text = platform::Sjis(c.text);
    EXPECT_EQ(Lines(text, text_layout::LayoutHelpText(text, 30, 0, 0, 244, 60)), c.lines) << c.what;
  }
}

TEST(TextLayoutTest, ToolTipsWrapAtWholeHalfCellsAndLeaveOutRAndD) {
  // The investigation screens' tips: 16-pixel cells in 378 pixels, rounded down to 376.
  struct Case {
    const char* what;
    std::string text;  // Shift-JIS
    int32_t size, width;
    size_t fullLine;     // leading one-byte characters expected on the first line, 8 pixels apart
    const char* glyphs;  // the characters after them
  };
  const std::string a47(47, 'a');  // 376 pixels: the line's last whole column
  const Case cases[] = {
      {"one-byte and two-byte characters from the top left", platform::Sjis("aあb"), 16, 378, 0, "0@0,0 1w@8,0 3@24,0"},
      {"'r' and 'd' are left out, other letters stay", "rad\\d", 16, 378, 0, "1@0,0 3@8,0"},
      {"a line feed goes down a cell and back to the left", "a\nb", 16, 378, 0, "0@0,0 2@0,16"},
      {"the second byte of a wide character is never taken for 'r'", "\x82r", 16, 378, 0, "0w@0,0"},
      {"376 pixels hold 47 half cells", a47, 16, 378, 47, ""},
      {"the 48th wraps", a47 + "b", 16, 378, 47, "47@0,16"},
      {"a wide character that would pass 376 wraps whole", a47.substr(1) + platform::Sjis("あ"), 16, 378, 46,
       "46w@0,16"},
      {"a cell below two pixels lays out nothing", "ab", 1, 378, 0, ""},
  };
  for (const Case& c : cases) {
    const std::vector<Glyph> glyphs = text_layout::LayoutToolTipText(c.text, c.size, c.width);
    ASSERT_GE(glyphs.size(), c.fullLine) << c.what;
    for (size_t i = 0; i < c.fullLine; ++i) {
      EXPECT_EQ(glyphs[i].x, static_cast<int32_t>(8 * i)) << c.what;
      EXPECT_EQ(glyphs[i].y, 0) << c.what;
    }
    EXPECT_EQ(Describe({glyphs.begin() + static_cast<std::ptrdiff_t>(c.fullLine), glyphs.end()}), c.glyphs) << c.what;
  }
}

}  // namespace
