#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/version_dialog.h"
#include "support/app_fixture.h"

namespace {

// One frame that the player leaves alone; records the lines shown.
class WatchingUi final : public platform::DialogUi {
 public:
  int Tabs(const std::vector<std::string>&, int current, uint32_t) override { return current; }
  bool Radio(const std::string&, bool, bool) override { return false; }
  bool CheckBox(const std::string&, bool, bool) override { return false; }
  int List(const std::string&, const std::vector<std::string>&, int selected, bool, int) override { return selected; }
  SliderChange Slider(int*, int, int) override { return SliderChange::kNone; }
  void Text(const std::string& text) override { lines.push_back(text); }
  int32_t MeasureText(const std::string&) override { return 0; }
  int32_t LineWidth() override { return 0; }
  bool Link(const std::string& text) override {
    lines.push_back(text);
    return false;
  }
  bool Button(const std::string&, bool) override { return false; }
  void Progress(float) override {}
  void SameLine() override {}
  void Separator() override {}
  void Tooltip(const std::string&) override {}
  bool CloseAsked() override { return false; }
  bool ConfirmAsked() override { return false; }

  std::vector<std::string> lines;
};

}  // namespace

using VersionDialog = AppFixture;

// The version the game's own data carries (the one its update check compares) is what the dialog
// tells the player.
TEST_F(VersionDialog, ShowsTheTitleTheGameDataVersionAndTheLink) {
  WriteHostFile(GameFile("FileInfo.xml"),
                "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n<GameFile>\n\t<XmlVersion>23</XmlVersion>\n</GameFile>\n");
  LoadApp();
  CVersion version("ヴォルレント", "https://example.invalid/");
  WatchingUi ui;
  version.Draw(ui);
  EXPECT_EQ(version.Act(), std::nullopt);
  EXPECT_EQ(ui.lines, (std::vector<std::string>{"ヴォルレント", "バージョン 23", "https://example.invalid/"}));
}
