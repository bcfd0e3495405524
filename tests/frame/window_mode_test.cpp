/*
 * Tests the dialog that sets the full-screen mode and the window size, from its lists and pages up
 * to whole frames of the dialog. The pages act through an interface whose recording version keeps
 * the switches, resizes and messages in order, and a scripted user interface plays the player's
 * clicks. The configuration is the shared state: pages read it when they open, write it on OK, and
 * put the opening values back on cancel. The last test checks the countdown that ends a trial of a
 * mode.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/full_screen_page.h"
#include "frame/screen_sizes.h"
#include "frame/time_out.h"
#include "frame/user_config.h"
#include "frame/window_mode_dialog.h"
#include "frame/window_size_page.h"
#include "support/app_fixture.h"

namespace {

using platform::DisplayMode;

// Takes the place of the real window actions. The switches also change fullScreen, so a page that
// asks for the state afterwards gets the answer a real display would give. Messages go to a list
// of their own and do not show up in calls.
class RecordingActions final : public IWindowModeActions {
 public:
  bool IsFullScreen() override { return fullScreen; }
  void SwitchToWindow() override {
    fullScreen = false;
    calls.push_back("window");
  }
  void SwitchToFullScreen() override {
    fullScreen = true;
    // The entry includes the configuration as it stands at this moment, which lets a test prove
    // that the values were written before the switch and not after it.
    calls.push_back("full " + Values());
  }
  void ShowMessage(const std::string& text, uint32_t) override { messages.push_back(text); }
  void RunTestCountdown() override { calls.push_back("countdown " + Values()); }
  void ShowDialog(bool show) override { calls.push_back(show ? "show" : "hide"); }
  void ResizeWindowClient(int32_t width, int32_t height) override {
    calls.push_back("client " + std::to_string(width) + "x" + std::to_string(height));
  }
  void FollowWindowSize() override { calls.push_back("follow"); }

  // The values a switch to full screen would take from the configuration.
  static std::string Values() {
    // The form is change mode / draw mode / size, for example "1/4/1600x900".
    const FullScreenValues v = ReadFullScreenValues();
    return std::to_string(v.changeMode) + "/" + std::to_string(v.drawMode) + "/" + std::to_string(v.width) + "x" +
           std::to_string(v.height);
  }

  bool fullScreen = false;
  std::vector<std::string> calls;
  std::vector<std::string> messages;
};

constexpr uint32_t kX8 = platform::kFormatX8R8G8B8;
constexpr uint32_t k565 = platform::kFormatR5G6B5;

std::vector<std::string> Sizes(const std::vector<ResolutionRow>& rows) {
  std::vector<std::string> sizes;
  for (const ResolutionRow& row : rows) sizes.push_back(std::to_string(row.mode.width) + "x" + std::to_string(row.mode.height));
  return sizes;
}

// A size is listed once, at its first 32-bit entry. Without the flag it must also be at least the
// logical 1280 x 720 in both directions: 1024x768 and 800x1200 are too narrow. The 16-bit 1280x720
// does not count, so that size enters through its later 32-bit entry, and 1920x1080 at 144 Hz is a
// repeat.
TEST(ResolutionListTest, KeepsEachLarge32BitSizeOnceInTheDevicesOrder) {
  const std::vector<DisplayMode> modes = {
      {1024, 768, 60, kX8},  {1920, 1080, 60, kX8}, {1280, 720, 60, k565}, {1920, 1080, 144, kX8},
      {1280, 720, 60, kX8},  {1280, 1024, 75, kX8}, {1600, 900, 60, platform::kFormatA8R8G8B8},
      {800, 1200, 60, kX8},
  };
  const ScreenSize logical{1280, 720};
  const ScreenSize monitor{1920, 1080};
  EXPECT_EQ(Sizes(ListResolutions(modes, logical, false, monitor)),
            (std::vector<std::string>{"1920x1080", "1280x720", "1280x1024", "1600x900"}));
  // With the flag set the lower bound on the size is gone, but the 32-bit rule and the single
  // listing remain.
  EXPECT_EQ(Sizes(ListResolutions(modes, logical, true, monitor)),
            (std::vector<std::string>{"1024x768", "1920x1080", "1280x720", "1280x1024", "1600x900", "800x1200"}));

  const std::vector<ResolutionRow> rows = ListResolutions(modes, logical, false, monitor);
  // The star marks the row with the monitor's own size. The height is padded to four places, so
  // 720 gets a leading blank.
  EXPECT_EQ(rows[0].text, "1920 × 1080 32 Bit Color（ True Color ）　　★");
  EXPECT_EQ(rows[1].text, "1280 ×  720 32 Bit Color（ True Color ）");
}

TEST(ResolutionListTest, SelectsTheConfiguredSizeElseTheDesktopsElseTheMonitors) {
  const std::vector<ResolutionRow> rows =
      ListResolutions({{1280, 720, 60, kX8}, {1600, 900, 60, kX8}, {1920, 1080, 60, kX8}}, {1280, 720}, false, {1920, 1080});
  struct Case {
    ScreenSize configured, desktop;
    int row;
  };
  // The first case finds the configured size in row 1. In the second 1366x768 is not listed and
  // the desktop's 1280x720 gives row 0. In the third neither is listed, which leaves the monitor's
  // row 2.
  for (const Case& c : {Case{{1600, 900}, {1280, 720}, 1}, Case{{1366, 768}, {1280, 720}, 0},
                        Case{{1366, 768}, {2560, 1440}, 2}}) {
    EXPECT_EQ(ChooseResolutionRow(rows, c.configured, c.desktop, {1920, 1080}), c.row);
  }
  // When none of the three sizes is in the list, -1 stands for no selection.
  EXPECT_EQ(ChooseResolutionRow(rows, {1, 1}, {2, 2}, {3, 3}), -1);
}

class WindowModeTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    // The rows the tests choose by number: 0 is 1280x720, 1 is 1600x900 and 2 is 1920x1080.
    facts_.modes = {{1280, 720, 60, kX8}, {1600, 900, 60, kX8}, {1920, 1080, 60, kX8}};
    facts_.monitor = {1920, 1080};
    facts_.desktop = {1920, 1080};
  }
  DisplayFacts facts_;
  RecordingActions actions_;
};

TEST_F(WindowModeTest, HardwareFullScreenNeedsAResolution) {
  CFullScreenDLG page(actions_, facts_);
  page.Open();
  page.ChooseChangeMode(1);
  // Change mode 1 is the one that changes the resolution, and -1 takes the selection away, so
  // there is no size to switch to.
  page.SelectRow(-1);
  EXPECT_FALSE(page.Apply());
  EXPECT_EQ(actions_.messages, std::vector<std::string>{"ハードウェアフルスクリーン時の解像度を選択して下さい。"});
  EXPECT_EQ(GetConfigInt("/Screen/ChangeMode", -1), -1) << "nothing written";
  page.Test();
  // Not even "hide" was logged: the trial is refused before it touches the dialog or the display.
  EXPECT_TRUE(actions_.calls.empty());
}

TEST_F(WindowModeTest, ApplyWritesSwitchesFullScreenAgainAndTellsThePlayer) {
  actions_.fullScreen = true;
  CFullScreenDLG page(actions_, facts_);
  page.Open();
  EXPECT_TRUE(page.Apply());
  // Applying unchanged values succeeds without a switch, so the screen does not flicker for
  // nothing.
  EXPECT_TRUE(actions_.calls.empty() && actions_.messages.empty()) << "nothing changed";

  page.ChooseChangeMode(1);
  page.SelectRow(1);
  page.ChooseDrawMode(4);
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(RecordingActions::Values(), "1/4/1600x900");
  // The display is already in full screen, so it has to leave and enter again for the new values
  // to take effect. The second entry shows that they were stored by then.
  EXPECT_EQ(actions_.calls, (std::vector<std::string>{"window", "full 1/4/1600x900"}));
  EXPECT_EQ(actions_.messages,
            std::vector<std::string>{"■切り替え方法\n「フルスクリーン」\n■ビデオモード\n「1600 ×  900 32 bit（ True Color ）」\n"
                                     "■表示方法\n「ディスプレイ解像度と同じ大きさで表示。（相対縦横比を無視）」\nに設定しました。"});
}

// A test shows the new values in full screen, then the opening ones come back whatever the
// player answered, and the display returns to the state it had.
TEST_F(WindowModeTest, TestAndCancelPutTheOpeningValuesBack) {
  WriteFullScreenValues(FullScreenValues{0, 2, 1280, 720});
  for (bool wasFullScreen : {false, true}) {
    SCOPED_TRACE(wasFullScreen);
    actions_.fullScreen = wasFullScreen;
    actions_.calls.clear();
    CFullScreenDLG page(actions_, facts_);
    page.Open();
    page.ChooseChangeMode(1);
    page.SelectRow(2);
    page.ChooseDrawMode(3);
    page.Test();
    // From a window the log is hide, full, countdown, window, show. From full screen there is one
    // more "window" at the start, to leave the old mode, and one more "full" before "show", to
    // return to it.
    std::vector<std::string> expected = {"hide"};
    if (wasFullScreen) expected.push_back("window");
    expected.insert(expected.end(), {"full 1/3/1920x1080", "countdown 1/3/1920x1080", "window"});
    // The opening values in this entry prove that the configuration is restored before the display
    // goes back.
    if (wasFullScreen) expected.push_back("full 0/2/1280x720");
    expected.push_back("show");
    EXPECT_EQ(actions_.calls, expected);
    EXPECT_EQ(RecordingActions::Values(), "0/2/1280x720");
    EXPECT_EQ(page.GetWorking().drawMode, 3) << "the page still shows the player's choice";

    // Apply stores the page's choice for good, yet Cancel still returns to the values read by
    // Open. This also gives the second round the same starting point.
    page.Apply();
    page.Cancel();
    EXPECT_EQ(RecordingActions::Values(), "0/2/1280x720");
  }
}

TEST_F(WindowModeTest, ResetGoesBackToVirtualFullScreenAtTheGamesSize) {
  WriteFullScreenValues(FullScreenValues{1, 3, 1920, 1080});
  CFullScreenDLG page(actions_, facts_);
  page.Open();
  // Row 2 comes from the stored 1920x1080.
  EXPECT_EQ(page.GetSelectedRow(), 2);
  page.Reset();
  EXPECT_FALSE(page.IsListEnabled());
  EXPECT_TRUE(page.GetRows().empty());
  // Change mode 0, draw mode 1 and the game's size; without a change of resolution there is
  // nothing to list, so the rows are empty and the list is greyed.
  EXPECT_EQ(page.GetWorking(), (FullScreenValues{0, 1, 1280, 720}));
  EXPECT_EQ(GetFullScreenSize().width, 1280);
}

TEST_F(WindowModeTest, SliderSizesTheWindowFromTheGamesScreen) {
  CWindowSizeDLG page(actions_, {1280, 720});
  page.Open();
  EXPECT_EQ(page.GetPercent(), 100);
  struct Case {
    int percent;
    const char* client;
  };
  // Fractions are cut off: 133% of 1280 is 1702.4, giving 1702, and the height is 957. A slide to
  // 250 is held at 200.
  for (const Case& c : {Case{200, "client 2560x1440"}, Case{50, "client 640x360"}, Case{133, "client 1702x957"},
                        Case{250, "client 2560x1440"}}) {
    actions_.calls.clear();
    page.Slide(c.percent);
    EXPECT_EQ(actions_.calls, std::vector<std::string>{c.client});
  }
  page.Slide(200);
  EXPECT_EQ(page.GetSizeText(), "2560 x 1440");
  // Sliding resizes the window at once, but the size is stored by Ok.
  page.Ok();
  EXPECT_EQ(GetWindowScreenSize().width, 2560);
  EXPECT_EQ(GetWindowScreenSize().height, 1440);

  CWindowSizeDLG reopened(actions_, {1280, 720});
  reopened.Open();
  // The percentage is worked out from the stored size: 2560 of 1280 is 200.
  EXPECT_EQ(reopened.GetPercent(), 200);
  reopened.Slide(75);
  actions_.calls.clear();
  reopened.Cancel();
  // Cancel sizes the window back to the one stored when the page opened, then lets the dialog
  // follow it; the 75% is lost.
  EXPECT_EQ(actions_.calls, (std::vector<std::string>{"client 2560x1440", "follow"}));
  EXPECT_EQ(GetWindowScreenSize().width, 2560);
}

// Plays the player's part in one frame: clicks the widget with the given text, picks a tab or a
// row, or moves the slider; records the rows and texts the dialog showed.
class ScriptedUi final : public platform::DialogUi {
 public:
  int Tabs(const std::vector<std::string>& labels, int current, uint32_t greyed) override {
    greyedTabs = greyed;
    // The scripted tab is returned even when it is greyed, so the dialog itself has to refuse it.
    // An index outside the labels leaves the current tab.
    return tab >= 0 && tab < static_cast<int>(labels.size()) ? tab : current;
  }
  bool Radio(const std::string& label, bool, bool enabled) override { return Clicked(label) && enabled; }
  bool CheckBox(const std::string& label, bool, bool enabled) override { return Clicked(label) && enabled; }
  int List(const std::string&, const std::vector<std::string>& shown, int selected, bool enabled, int) override {
    rows = shown;
    listEnabled = enabled;
    // A row can be picked only from an enabled list; otherwise the selection passes through
    // unchanged, as in a frame without a click.
    return row >= 0 && enabled ? row : selected;
  }
  SliderChange Slider(int* value, int, int max) override {
    sliderMax = max;
    // A negative value means that the player leaves the slider alone. Other values are passed on
    // without being held to the maximum.
    if (slider < 0) return SliderChange::kNone;
    *value = slider;
    return SliderChange::kMoved;
  }
  void Text(const std::string& text) override { texts.push_back(text); }
  int32_t MeasureText(const std::string&) override { return 0; }
  int32_t LineWidth() override { return 0; }
  bool Link(const std::string& text) override { return Clicked(text); }
  bool Button(const std::string& label, bool enabled) override { return Clicked(label) && enabled; }
  void Progress(float) override {}
  void SameLine() override {}
  void Separator() override {}
  void Tooltip(const std::string& text) override { tips.push_back(text); }
  bool CloseAsked() override { return close; }
  bool ConfirmAsked() override { return false; }

  bool Clicked(const std::string& label) const { return label == click; }

  std::string click;
  int tab = -1;
  int row = -1;
  int slider = -1;
  bool close = false;
  uint32_t greyedTabs = 0;
  int sliderMax = 0;
  bool listEnabled = false;
  std::vector<std::string> rows;
  std::vector<std::string> texts;
  std::vector<std::string> tips;
};

// Counts occurrences that do not overlap, going on behind each find. The mark must not be empty,
// or the search would not move forward.
size_t Count(const std::string& text, const std::string& mark) {
  size_t count = 0;
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + mark.size())) ++count;
  return count;
}

TEST_F(WindowModeTest, EveryTooltipOpensAndClosesItsQuotes) {
  CWindowModeDLG dialog(actions_, facts_);
  dialog.Open();
  std::vector<std::string> tips;
  for (const int tab : {CWindowModeDLG::kFullScreenTab, CWindowModeDLG::kWindowSizeTab}) {
    dialog.ChooseTab(tab);
    // A new interface for each tab, so that its tips are those of one page drawn once.
    ScriptedUi ui;
    dialog.Draw(ui);
    tips.insert(tips.end(), ui.tips.begin(), ui.tips.end());
  }
  // Keeps the loop below from passing merely because few or no tips were drawn.
  ASSERT_GE(tips.size(), 10u);
  const std::pair<const char*, const char*> pairs[] = {{"「", "」"}, {"“", "”"}, {"『", "』"}};
  for (const std::string& tip : tips) {
    for (const auto& [open, close] : pairs) EXPECT_EQ(Count(tip, open), Count(tip, close)) << tip;
  }
}

TEST_F(WindowModeTest, DialogFramesDriveThePages) {
  CWindowModeDLG dialog(actions_, facts_);
  dialog.Open();
  // One frame as the dialog's loop runs it: Draw takes in the player's input and Act then carries
  // it out. The interface is passed by value, so what was recorded comes back in the returned
  // copy.
  auto frame = [&dialog](ScriptedUi ui) {
    dialog.Draw(ui);
    return std::make_pair(dialog.Act(), ui);
  };
  ScriptedUi hardware;
  hardware.click = "フルスクリーン（解像度を変更）";
  EXPECT_FALSE(frame(hardware).first);
  ScriptedUi pick;
  pick.row = 1;
  // The list is enabled by the click of the frame before, which is why the row is chosen in a
  // second frame.
  const auto [picked, seen] = frame(pick);
  EXPECT_TRUE(seen.listEnabled);
  EXPECT_EQ(seen.rows.size(), 3u);
  EXPECT_EQ(dialog.GetFullScreenPage().GetSelectedRow(), 1);

  // The window-size tab is greyed and refused in full screen.
  actions_.fullScreen = true;
  ScriptedUi sizeTab;
  sizeTab.tab = CWindowModeDLG::kWindowSizeTab;
  // The greyed tabs come as a mask with one bit for each tab index.
  EXPECT_EQ(frame(sizeTab).second.greyedTabs, 1u << CWindowModeDLG::kWindowSizeTab);
  EXPECT_EQ(dialog.GetTab(), CWindowModeDLG::kFullScreenTab);
  actions_.fullScreen = false;
  // The same pick is accepted once the display is back in a window.
  frame(sizeTab);
  ASSERT_EQ(dialog.GetTab(), CWindowModeDLG::kWindowSizeTab);
  ScriptedUi slide;
  slide.slider = 200;
  actions_.calls.clear();
  const auto [slid, sizeShown] = frame(slide);
  EXPECT_EQ(actions_.calls, std::vector<std::string>{"client 2560x1440"});
  ScriptedUi ok;
  ok.click = "OK";
  EXPECT_EQ(frame(ok).first, 1);
  // OK on the size tab stores the full-screen page too: the change mode and row chosen earlier,
  // with draw mode 1 left as it was.
  EXPECT_EQ(RecordingActions::Values(), "1/1/1600x900");
  EXPECT_EQ(GetWindowScreenSize().width, 2560);
}

TEST_F(WindowModeTest, SliderStopsAtTheLargestWindowTheDesktopShowsWhole) {
  const struct {
    const char* what;
    ScreenSize room;  // the largest client area the desktop shows whole
    int max;
    const char* client;  // asked for by a slide to 200%
  } cases[] = {
      {"a 1600 x 1000 display: the width bounds", {1598, 957}, 124, "client 1587x892"},
      {"a wide, low display: the height bounds", {2000, 800}, 111, "client 1420x798"},
      {"room for twice the game's size", {2800, 1678}, 200, "client 2560x1440"},
      {"no room known", {0, 0}, 200, "client 2560x1440"},
      {"less room than half the game's size: half is still offered", {500, 300}, 50, "client 640x360"},
  };
  for (const auto& c : cases) {
    CWindowSizeDLG page(actions_, {1280, 720}, c.room);
    page.Open();
    EXPECT_EQ(page.GetMaxPercent(), c.max) << c.what;
    actions_.calls.clear();
    page.Slide(200);
    EXPECT_EQ(actions_.calls, std::vector<std::string>{c.client}) << c.what;
  }
  // The dialog's slider ends there.
  DisplayFacts facts = facts_;
  facts.clientRoom = {1598, 957};
  CWindowModeDLG dialog(actions_, facts);
  dialog.Open();
  dialog.ChooseTab(CWindowModeDLG::kWindowSizeTab);
  ScriptedUi ui;
  dialog.Draw(ui);
  EXPECT_EQ(ui.sliderMax, 124);
}

TEST_F(WindowModeTest, DialogStaysOpenWhileTheFullScreenPageRefusesAndCancelPutsAllBack) {
  CWindowModeDLG dialog(actions_, facts_);
  dialog.Open();
  dialog.GetFullScreenPage().ChooseChangeMode(1);
  dialog.GetFullScreenPage().SelectRow(-1);
  dialog.GetWindowSizePage().Slide(150);
  ScriptedUi ok;
  ok.click = "OK";
  dialog.Draw(ok);
  // The full-screen page has no row for its change mode and refuses, so OK does not end the dialog
  // and the player gets one message.
  EXPECT_FALSE(dialog.Act());
  EXPECT_EQ(actions_.messages.size(), 1u);
  ScriptedUi close;
  close.close = true;
  dialog.Draw(close);
  // Closing counts as cancel and gives 0, where an accepted OK gives 1.
  EXPECT_EQ(dialog.Act(), 0);
  EXPECT_EQ(RecordingActions::Values(), "0/1/1280x720");
  // The slide to 150 had already resized the window, so cancelling has to undo it as well.
  EXPECT_EQ(GetWindowScreenSize().width, 1280);
  EXPECT_EQ(actions_.calls.back(), "follow");
}

TEST(TimeOutTest, CountsDownFromFifteenAndCancelsAfterZero) {
  CTimeOut timeOut;
  timeOut.OnShown(5000);
  timeOut.Advance(5999);
  // Nothing is shown during the first second; the count of 15 starts at 6000, one second after the
  // dialog appeared.
  EXPECT_EQ(timeOut.GetText(), "");
  timeOut.Advance(6000);
  EXPECT_EQ(timeOut.GetText(), "15秒後に自動的に元に戻ります。");
  // A single call may jump over many ticks: 14 seconds later the text says 1, padded to two
  // places.
  timeOut.Advance(6000 + 14 * 1000);
  EXPECT_EQ(timeOut.GetText(), " 1秒後に自動的に元に戻ります。");
  EXPECT_FALSE(timeOut.IsEnded());
  EXPECT_EQ(timeOut.NextTickMs(), 21000u);
  timeOut.Advance(21000);
  // The end comes at 5000 + 16 * 1000, and an unanswered countdown gives 0, the same as a cancel.
  EXPECT_TRUE(timeOut.IsEnded());
  EXPECT_EQ(timeOut.GetResult(), 0);

  CTimeOut confirmed;
  confirmed.OnShown(0);
  confirmed.Advance(3000);
  confirmed.Ok();
  // Time that passes after Ok must not turn the confirmed result into a cancel.
  confirmed.Advance(60000);
  EXPECT_TRUE(confirmed.IsEnded());
  EXPECT_EQ(confirmed.GetResult(), 1);
}

}  // namespace
