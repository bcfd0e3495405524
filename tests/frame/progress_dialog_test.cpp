/*
 * Drives CProgress one frame at a time through a fake DialogUi, with no window. Draw asks the fake
 * for clicks and keys and gives it the bar's fill, and Act then returns the answer, if there is
 * one. The tests set the fake's input before a frame and read the recorded fills or the result
 * after it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frame/progress_dialog.h"

namespace {

// One frame of the player: clicks the button with the given text, or presses Escape or Enter;
// records the bar's fill.
class OneFrameUi final : public platform::DialogUi {
 public:
  int Tabs(const std::vector<std::string>&, int current, uint32_t) override { return current; }
  bool Radio(const std::string&, bool, bool) override { return false; }
  bool CheckBox(const std::string&, bool, bool) override { return false; }
  int List(const std::string&, const std::vector<std::string>&, int selected, bool, int) override { return selected; }
  SliderChange Slider(int*, int, int) override { return SliderChange::kNone; }
  void Text(const std::string&) override {}
  int32_t MeasureText(const std::string&) override { return 0; }
  int32_t LineWidth() override { return 0; }
  bool Link(const std::string&) override { return false; }
  // A disabled button reports no click even when its label matches.
  bool Button(const std::string& label, bool enabled) override { return enabled && label == click; }
  void Progress(float fraction) override { fills.push_back(fraction); }
  void SameLine() override {}
  void Separator() override {}
  void Tooltip(const std::string&) override {}
  bool CloseAsked() override { return escape; }
  bool ConfirmAsked() override { return enter; }

  std::string click;
  bool escape = false;
  bool enter = false;
  std::vector<float> fills;
};

// Draw has to come first: it is the one call that sees the input, which Act turns into a result.
// An empty optional means nothing was answered in this frame.
std::optional<int> Frame(CProgress& progress, OneFrameUi& ui) {
  progress.Draw(ui);
  return progress.Act();
}

TEST(ProgressDialogTest, OpensEmptyAndHoldsThePositionInsideTheRange) {
  CProgress progress;
  // A position set before OnInitDialog must not survive it: the first frame draws 0.0, not 0.7.
  progress.SetPos(70);
  progress.OnInitDialog();
  OneFrameUi idle;
  EXPECT_EQ(Frame(progress, idle), std::nullopt);
  EXPECT_EQ(idle.fills, std::vector<float>{0.0f});

  // The position is held within 0 to 100 and the fill is a hundredth of it: 150 is held as 100 and
  // drawn as 1.0, and -5 as 0 and 0.0.
  const struct {
    int asked;
    int held;
    float fill;
  } cases[] = {{40, 40, 0.4f}, {100, 100, 1.0f}, {150, 100, 1.0f}, {-5, 0, 0.0f}};
  for (const auto& c : cases) {
    progress.SetPos(c.asked);
    OneFrameUi ui;
    EXPECT_EQ(Frame(progress, ui), std::nullopt) << c.asked;
    EXPECT_EQ(progress.GetPos(), c.held) << c.asked;
    ASSERT_EQ(ui.fills.size(), 1u);
    EXPECT_FLOAT_EQ(ui.fills[0], c.fill) << c.asked;
  }
}

TEST(ProgressDialogTest, OkEndsWithOneCancelAndTheCloseBoxWithZero) {
  // Rows with an empty click press no button, so their result comes from the key alone.
  const struct {
    const char* click;
    bool escape;
    bool enter;
    int result;
  } cases[] = {{"OK", false, false, 1}, {"", false, true, 1}, {"キャンセル", false, false, 0}, {"", true, false, 0}};
  for (const auto& c : cases) {
    CProgress progress;
    progress.OnInitDialog();
    OneFrameUi ui;
    ui.click = c.click;
    ui.escape = c.escape;
    ui.enter = c.enter;
    EXPECT_EQ(Frame(progress, ui), c.result) << c.click << c.escape << c.enter;
    // The answer is given once: a frame with nothing done asks for nothing.
    OneFrameUi idle;
    EXPECT_EQ(Frame(progress, idle), std::nullopt);
  }
}

}  // namespace
