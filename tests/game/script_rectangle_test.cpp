// A rectangle or a place a script hands the click wait (command 1000), the text reveal (command
// 1002, sub-command 0) or a layer picture (command 12, sub-command 14), beyond what the drawing's
// arithmetic can take, is refused with one script error that names it, before anything is drawn,
// composed or waited for; the command takes its arguments all the same.
#include <cstdint>
#include <string>
#include <vector>

#include "meswnd/screen_layers.h"
#include "stage_command_fixture.h"

namespace {

// Runs a table of argument lists, each with one coordinate or size at an extreme or below zero,
// against a single stage, and then looks for traces of work done: on the stack, in the messages,
// on two layers, in the layer picture's entry and in the task list. The loop clears only the stack
// and the messages between cases, so anything an earlier case drew or left running can also fail
// the later ones.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr int32_t kTextPattern = 7;

class ScriptRectangleTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    // With the pattern and the picture below in place, a refusal cannot be put down to a missing
    // file.
    dataMembers_.push_back({"07.bin", std::vector<uint8_t>(size_t{1280} * 720, 0)});
    StartStage({FlatPicture("red.akb", 100, 100, kRed)});
  }
};

TEST_F(ScriptRectangleTest, NumbersBeyondTheScreensReachAreRefusedBeforeAnythingIsDrawn) {
  const char* const kClickWait = "キー待ちの表示範囲";
  const char* const kTextReveal = "文字の表示範囲";
  const char* const kLayerPlace = "レイヤー画像の位置";
  const struct {
    const char* what;
    int32_t command;
    // In the order the command takes them. 1002 and 12 start with the sub-command, 1000 directly
    // with x: in {0, 620, 350, -40, 20, 7, 5} the width is -40.
    std::vector<CScriptValue> popped;
    const char* named;
  } cases[] = {
      {"click wait at the largest x", 1000, {Int(INT32_MAX), Int(0), Int(40), Int(20), Int(1), Int(5), Int(-1)}, kClickWait},
      {"click wait at the most negative y", 1000, {Int(0), Int(INT32_MIN), Int(40), Int(20), Int(1), Int(5), Int(-1)},
       kClickWait},
      {"click wait of the largest width", 1000, {Int(0), Int(0), Int(INT32_MAX), Int(20), Int(1), Int(5), Int(-1)},
       kClickWait},
      {"click wait of a negative height", 1000, {Int(0), Int(0), Int(40), Int(-20), Int(1), Int(5), Int(-1)}, kClickWait},
      {"text reveal at the most negative x",
       1002,
       {Int(0), Int(INT32_MIN), Int(350), Int(40), Int(20), Int(kTextPattern), Int(5)},
       kTextReveal},
      {"text reveal at the largest y",
       1002,
       {Int(0), Int(620), Int(INT32_MAX), Int(40), Int(20), Int(kTextPattern), Int(5)},
       kTextReveal},
      {"text reveal of the largest height",
       1002,
       {Int(0), Int(620), Int(350), Int(40), Int(INT32_MAX), Int(kTextPattern), Int(5)},
       kTextReveal},
      {"text reveal of a negative width",
       1002,
       {Int(0), Int(620), Int(350), Int(-40), Int(20), Int(kTextPattern), Int(5)},
       kTextReveal},
      {"layer picture at the largest x", 12, {Int(14), Text("red.akb"), Int(1), Int(3), Int(INT32_MAX), Int(300)},
       kLayerPlace},
      {"layer picture at the most negative y", 12, {Int(14), Text("red.akb"), Int(1), Int(3), Int(500), Int(INT32_MIN)},
       kLayerPlace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetStack();
    messages_.clear();
    Run(c.command, c.popped, false);
    EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
    // None at all passes here and fails in the next check; back() is read only on failure, when at
    // least two messages exist.
    ASSERT_LE(messages_.size(), 1u) << messages_.back();
    EXPECT_NE(messages_.empty() ? std::string::npos : messages_[0].find(c.named), std::string::npos)
        << (messages_.empty() ? "not told" : messages_[0]);
    for (int32_t number : {CScreenLayers::kScreenLayer, CScreenLayers::kTransitionLayer}) {
      // The screen's centre lies inside the text cases' unspoilt rectangle, x 620 to 660 and y 350
      // to 370.
      EXPECT_EQ(LayerPixel(Layer(number), 640, 360), kUntouched) << "layer " << number << " was drawn";
    }
    // Entry 3 is the one the layer picture cases name in their fourth value.
    EXPECT_EQ(GameScreenLayerState().entries[3].active, 0u) << "the layer picture was set";
    EXPECT_EQ(app_->tasks.GetCount(), 0u) << "an animation was left running";
  }
}

}  // namespace
