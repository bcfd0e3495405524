// Where the settings screen's sample text puts each character.
#include "screens/system/system_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace {

using system_text::Glyph;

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

TEST(SystemTextTest, TheSampleTextStopsAfterThirtyBytes) {
  struct Case {
    const char* what;
    std::string text;
    size_t glyphs;
    int32_t height;
    const char* last;  // the last glyph, "" for none
  };
  const std::string wide15 = platform::Sjis("あいうえおかきくけこさしすせそ");  // 30 bytes
  const Case cases[] = {
      {"empty", "", 0, 30, ""},
      {"one byte per character, cut in the line", std::string(40, 'x'), 30, 30, "29@435,460"},
      {"fifteen wide characters fill the 30 bytes", wide15 + platform::Sjis("た"), 15, 30, "28w@420,460"},
      {"a wide character cut by the limit is left out", "x" + wide15, 15, 30, "27w@405,460"},
      {"line feeds count in the bytes and in the height", "ab\ncd\n" + std::string(30, 'y'), 28, 90, "29@345,520"},
      {"a line feed after the limit is not met", std::string(30, 'z') + "\n", 30, 30, "29@435,460"},
  };
  for (const Case& c : cases) {
    const system_text::SampleLayout layout = system_text::LayoutSampleText(c.text);
    EXPECT_EQ(layout.glyphs.size(), c.glyphs) << c.what;
    EXPECT_EQ(layout.height, c.height) << c.what;
    const std::string last = layout.glyphs.empty() ? "" : Describe({layout.glyphs.back()});
    EXPECT_EQ(last, c.last) << c.what;
  }
}

TEST(SystemTextTest, TheSampleFillsTheCellsItsFirstRowReaches) {
  const struct {
    std::string text;
    int32_t cells;
  } cases[] = {
      {"", 0},
      {"ab", 1},                                  // two half cells
      {"abc", 2},                                 // the third half cell starts a second cell
      {platform::Sjis("メッセージサンプル"), 9},  // nine wide characters
      {"a\nbcdefgh", 1},                          // a second row adds no cell
      {std::string(40, 'x'), 15},                 // 30 bytes shown
  };
  for (const auto& c : cases) EXPECT_EQ(system_text::CountSampleCells(c.text), c.cells) << c.text;
}

}  // namespace
