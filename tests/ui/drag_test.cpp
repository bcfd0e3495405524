// Drags held by the decide button: the scroll bar's thumb, the slider's knob and the base's
// DragWhileHeld they stand on. Each turn of a drag runs once and then blocks, so that a drag held
// still costs nothing, and what a turn drew is on screen before the block.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "ui/scroll_bar.h"
#include "ui/slider.h"
#include "widget_fixture.h"

namespace {

using F = InputFrame;
constexpr uint32_t kLeft = CInput::kLeftButton;

// A thumb from y 100 to 130 on a track at x 1200-1250; it writes each call into the journal.
class JournalScrollBar final : public IScrollBarOwner {
 public:
  explicit JournalScrollBar(std::vector<std::string>* journal) : journal_(journal) {}
  platform::Rect ThumbRect() override { return {1200, thumbTop, 1250, thumbTop + 30}; }
  void JumpTo(int32_t y) override {
    journal_->push_back("jump " + std::to_string(y));
    thumbTop = y - 15;
  }
  void Grab(int32_t y) override { journal_->push_back("grab " + std::to_string(y)); }
  void DragTo(int32_t y) override { journal_->push_back("drag " + std::to_string(y)); }
  void LetGo() override { journal_->push_back("let go"); }

  int32_t thumbTop = 100;

 private:
  std::vector<std::string>* journal_;
};

class DragTest : public WidgetTest {
 protected:
  // Applies the first frame (the press) and starts logging the turns; the clicks of the cases
  // before no longer end a block.
  void Press(std::vector<InputFrame> frames) {
    GetApp()->GetWakeMoments().clear();
    Script(std::move(frames));
    PumpWaitTurn();
    journal_.clear();
    blocks_.clear();
    logPumps_ = true;
    logBlocks_ = true;
  }
};

TEST_F(DragTest, TheScrollBarGrabsTheThumbOrJumpsFirstAndBlocksEachTurn) {
  struct Case {
    const char* what;
    platform::Point press;
    std::vector<std::string> journal;
  };
  const std::vector<std::string> heldStill = {"pump",  "drag 140", "block",    "pump", "drag 140",
                                              "block", "pump",     "drag 140", "block"};
  const Case cases[] = {
      {"on the thumb", {1225, 110}, {"grab 110"}},
      {"on the track below it", {1225, 300}, {"jump 300", "grab 300"}},
      {"on the track above it", {1225, 60}, {"jump 60", "grab 60"}},
  };
  for (const Case& c : cases) {
    JournalScrollBar bar(&journal_);
    // Pressed; moved to 140; held still there three turns; let go.
    Press({F::At(c.press, {kLeft}), F::At({1225, 140}, {kLeft}), F::At({1225, 140}, {kLeft}),
           F::At({1225, 140}, {kLeft}), F::At({1225, 140}), F()});
    DragScrollBar(*screen_, bar);
    std::vector<std::string> expected = c.journal;
    expected.insert(expected.end(), heldStill.begin(), heldStill.end());
    // The turn that sees the release still passes the pointer on (and blocks until the click
    // lapses, a second on), then the drag ends.
    for (const char* entry : {"pump", "drag 140", "block 1000", "let go"}) expected.push_back(entry);
    EXPECT_EQ(journal_, expected) << c.what;
    EXPECT_EQ(FramesLeft(), 1u) << c.what;
  }
}

// A thumb 20 tall from y 100 at x 1200-1240, travelling 300 over positions 0-150; the pointer
// grabs it by its middle, y 110 standing for position 0.
constexpr ScrollBar::Geometry kBar = {1200, 100, 40, 20, 300, 110};

TEST(ScrollBarTest, TheThumbAndThePointerShareOneTravel) {
  const ScrollBar bar(kBar, 150);
  struct Thumb {
    int32_t position;
    int32_t top;
  };
  const Thumb thumbs[] = {{0, 100}, {150, 400}, {75, 250}, {1, 102}};
  for (const Thumb& t : thumbs) EXPECT_EQ(bar.ThumbTop(t.position), t.top) << t.position;
  const platform::Rect thumb = bar.ThumbRect(75);
  EXPECT_EQ(thumb.left, 1200);
  EXPECT_EQ(thumb.top, 250);
  EXPECT_EQ(thumb.right, 1240);
  EXPECT_EQ(thumb.bottom, 270);

  struct Pointer {
    int32_t y;
    int32_t position;
  };
  // The nearest position, held within the ends.
  const Pointer pointers[] = {{110, 0}, {50, 0}, {111, 1}, {259, 75}, {260, 75}, {261, 76}, {410, 150}, {2000, 150}};
  for (const Pointer& p : pointers) EXPECT_EQ(bar.PositionAt(p.y), p.position) << p.y;

  const ScrollBar nothingToScroll(kBar, 0);
  EXPECT_EQ(nothingToScroll.ThumbTop(0), 100);
  EXPECT_EQ(nothingToScroll.PositionAt(400), 0);
}

TEST_F(DragTest, AScrollBarThumbMovesOnlyForAnotherPositionAndBlocksEachTurn) {
  const ScrollBar bar(kBar, 150);
  // Pressed at 260 (position 75); moved to 259, still 75, and held there; moved to 400 (145); let
  // go there.
  Press({F::At({1220, 260}, {kLeft}), F::At({1220, 259}, {kLeft}), F::At({1220, 259}, {kLeft}),
         F::At({1220, 400}, {kLeft}), F::At({1220, 400}), F()});
  bar.Drag(*screen_, [this](int32_t position) { journal_.push_back("move " + std::to_string(position)); });
  EXPECT_EQ(journal_, (std::vector<std::string>{"move 75", "pump", "block", "pump", "block", "pump", "move 145",
                                                "block", "pump", "block 1000"}));
  EXPECT_EQ(FramesLeft(), 1u);
}

TEST(SliderTrackTest, TheValueIsExactAtTheEndsAndHeldBetweenThem) {
  const SliderTrack track{100, 200};
  struct Case {
    int32_t x;
    float value;
  };
  const Case cases[] = {{100, 0.0f}, {99, 0.0f}, {-5000, 0.0f}, {300, 1.0f}, {301, 1.0f}, {200, 0.5f}, {150, 0.25f}};
  for (const Case& c : cases) EXPECT_EQ(track.ValueAt(c.x), c.value) << c.x;
  EXPECT_EQ((SliderTrack{0, 0}).ValueAt(10), 0.0f) << "a track without travel";

  struct Knob {
    float value;
    int32_t offset;
  };
  const Knob knobs[] = {{0.0f, 0}, {1.0f, 200}, {0.5f, 100}, {0.004f, 0}, {0.999f, 199}, {-1.0f, 0}, {2.0f, 200}};
  for (const Knob& knob : knobs) EXPECT_EQ(track.KnobOffset(knob.value), knob.offset) << knob.value;
  EXPECT_EQ(SliderState(true, 1), 1);
  EXPECT_EQ(SliderState(false, 1), 3);
}

TEST_F(DragTest, ASliderFollowsOnlyChangesAndBlocksToItsNextMoment) {
  const SliderTrack track{100, 200};
  std::vector<float> followed;
  const auto follow = [&](float value) { followed.push_back(value); };

  // Switched off: nothing runs, nothing is pumped.
  Press({F::At({150, 10}, {kLeft}), F::At({200, 10}, {kLeft}), F()});
  EXPECT_EQ(DragSlider(*screen_, track, false, follow), std::nullopt);
  EXPECT_TRUE(followed.empty());
  EXPECT_EQ(FramesLeft(), 2u);

  // Pressed at 150, held there, moved past the end, held, let go: a value at the start and at
  // each change; every turn blocks, to the moment the screen names.
  Press({F::At({150, 10}, {kLeft}), F::At({150, 10}, {kLeft}), F::At({400, 10}, {kLeft}), F::At({400, 10}, {kLeft}),
         F::At({400, 10}), F()});
  const uint32_t deadline = now_ + 100;
  int turns = 0;
  const std::optional<float> last = DragSlider(
      *screen_, track, true, follow, ISelect::DragHold::kDecideOrTouch, [&] { ++turns; },
      [deadline]() -> std::optional<uint32_t> { return deadline; });
  ASSERT_EQ(last, 1.0f);
  EXPECT_EQ(followed, (std::vector<float>{0.25f, 1.0f}));
  EXPECT_EQ(turns, 4);
  // Turns at +16, +32, +48 and +64 ms from the press, each blocking until +100.
  EXPECT_EQ(journal_,
            (std::vector<std::string>{"pump", "block 84", "pump", "block 68", "pump", "block 52", "pump", "block 36"}));
  // A moment come already: the block is for no time at all, which waits for nothing.
  Press({F::At({150, 10}, {kLeft}), F::At({150, 10}, {kLeft}), F()});
  const uint32_t past = now_ - 1;
  DragSlider(*screen_, track, true, follow, ISelect::DragHold::kDecide, {},
             [past]() -> std::optional<uint32_t> { return past; });
  EXPECT_EQ(journal_, (std::vector<std::string>{"pump", "pump"}));
}

TEST_F(DragTest, DragWhileHeldShowsWhatATurnDrewBeforeItBlocks) {
  DrawAtWaits();
  struct Case {
    const char* what;
    ISelect::DragHold hold;
    std::vector<InputFrame> frames;  // after the first, which starts the drag
    int turns;
  };
  const Case cases[] = {
      {"the decide button held", ISelect::DragHold::kDecide, {F({kLeft}), F({kLeft}), F()}, 3},
      {"a touch dragging", ISelect::DragHold::kDecideOrTouch, {F({}, 0, true), F({}, 0, true), F()}, 3},
      {"a touch does not hold a decide drag", ISelect::DragHold::kDecide, {F({}, 0, true), F({}, 0, true), F()}, 0},
  };
  for (const Case& c : cases) {
    std::vector<InputFrame> frames = {c.frames.front()};
    frames.insert(frames.end(), c.frames.begin(), c.frames.end());
    Press(frames);
    int turns = 0;
    std::vector<int> presentsAtTurns;
    const int redrawsBefore = host_.CountRedraws();
    screen_->DragWhileHeld(
        [&] {
          ++turns;
          host_.Redraw();  // a turn that changed what is shown
          presentsAtTurns.push_back(Presents());
        },
        c.hold);
    EXPECT_EQ(turns, c.turns) << c.what;
    EXPECT_EQ(host_.CountRedraws() - redrawsBefore, c.turns) << c.what;
    ASSERT_EQ(blocks_.size(), static_cast<size_t>(c.turns)) << c.what;
    for (size_t i = 0; i < blocks_.size(); ++i) {
      EXPECT_EQ(blocks_[i].presents, presentsAtTurns[i] + 1) << c.what << ": the frame is shown before block " << i;
    }
  }
}

}  // namespace
