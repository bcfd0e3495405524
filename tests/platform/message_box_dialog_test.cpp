// The message box drawn in the game's window, described to a dialog of the test's own whose face
// gives every character the same width: what it shows of a text too wide for it.
#include "platform/message_box_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace {

// A round ten pixels lets limits be read as character counts: the 300-pixel line width used below
// holds 30 characters.
constexpr int32_t kCharacterWidth = 10;

// Shows text lines and buttons; a line's width counts its characters, whatever their bytes.
class TextLinesUi final : public platform::DialogUi {
 public:
  // The width is handed out unchanged by LineWidth(), so a test chooses how narrow the box is.
  explicit TextLinesUi(int32_t lineWidth) : lineWidth_(lineWidth) {}

  int Tabs(const std::vector<std::string>&, int current, uint32_t) override { return current; }
  bool Radio(const std::string&, bool, bool) override { return false; }
  bool CheckBox(const std::string&, bool, bool) override { return false; }
  int List(const std::string&, const std::vector<std::string>&, int selected, bool, int) override { return selected; }
  SliderChange Slider(int*, int, int) override { return SliderChange::kNone; }
  // Each call is kept as one entry, so the test can see where the text was broken.
  void Text(const std::string& text) override { lines.push_back(text); }
  int32_t MeasureText(const std::string& text) override {
    int32_t characters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. "。" is E3 80 82, so only E3
    // counts and it measures 10, not 30.
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return characters * kCharacterWidth;
  }
  int32_t LineWidth() override { return lineWidth_; }
  bool Link(const std::string&) override { return false; }
  bool Button(const std::string&, bool) override { return false; }
  void Progress(float) override {}
  void SameLine() override {}
  void Separator() override {}
  void Tooltip(const std::string&) override {}
  bool CloseAsked() override { return false; }
  bool ConfirmAsked() override { return false; }

  std::vector<std::string> lines;

 private:
  int32_t lineWidth_;
};

}  // namespace

TEST(MessageBoxDialog, ALongPathIsBrokenIntoLinesWithinTheBoxAndShownWhole) {
  const std::string file = "ファイルを開けません。";
  const std::string path = "/home/player/.local/share/Quillory/vorlent/Save/セーブデータ/SaveData012.dat";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a path after a line break", file + "\n" + path + "。"},
      {"a path within a line", "次の" + path + "を開けません。"},
  };
  // The path's directories alone come to 48 characters, so it cannot fit on one line of 30 and has
  // to be cut inside.
  constexpr int32_t kLineWidth = 30 * kCharacterWidth;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextLinesUi ui(kLineWidth);
    platform::DescribeMessageBox(ui, c.text, platform::kMbOk);
    // An assertion, because with a single line the checks below would say nothing about breaking.
    ASSERT_GT(ui.lines.size(), 1u);
    std::string shown;
    for (const std::string& line : ui.lines) {
      EXPECT_LE(ui.MeasureText(line), kLineWidth) << line;
      // Half a multi-byte character is not valid UTF-8, so the conversion doubles as a check that
      // no cut fell inside one.
      EXPECT_TRUE(platform::Utf8ToCp932(line).has_value()) << "a character broken in two: " << line;
      shown += line;
    }
    std::string text = c.text;
    // The written line break is spent on starting a new line and is in no shown line. The text has
    // no spaces that breaking could drop, so the rest must match exactly.
    std::erase(text, '\n');
    EXPECT_EQ(shown, text) << "every character is shown, the closing full stop too";
  }
}
