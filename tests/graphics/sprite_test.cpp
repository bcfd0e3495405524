/*
 * Checks the step queue of a sprite: how values change tick by tick, how steps follow each other,
 * and how jumps, markers, delays, stop modes and the speed setting alter the run. A test queues
 * steps, starts them with Start() and calls Update() once per tick, reading the sprite after each.
 * Ticks() collects those readings, while the recording sprite and sub-animation log the hooks that
 * are called. The last tests cover redraws on showing and hiding, and the shortening of steps by
 * the user configuration.
 */
#include "graphics/sprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/app_services.h"
#include "frame/render_lock.h"
#include "frame/user_config.h"
#include "sprite_test_support.h"
#include "support/app_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Starts the queue as the animation task does.
void Start(CSprite& sprite, uint8_t reverse = 0) {
  // The direction and the index must be set before NextStep, which starts the step at that index.
  // In reverse a queue of three steps starts at index 2.
  sprite.SetReverse(reverse);
  sprite.SetStepIndex(reverse ? sprite.GetStepCount() - 1 : 0);
  sprite.NextStep(0);
}

void Queue(CSprite& sprite, const std::vector<CSpriteStep>& steps) {
  for (const CSpriteStep& step : steps) sprite.AddStep(step);
}

int32_t ReadX(CSprite& sprite) { return sprite.GetPosition().x; }
int32_t ReadY(CSprite& sprite) { return sprite.GetPosition().y; }
int32_t ReadAlpha(CSprite& sprite) { return sprite.GetAlpha(); }
int32_t ReadVisible(CSprite& sprite) { return sprite.IsVisible(); }

// Alpha values after each tick.
std::vector<int32_t> Ticks(CSprite& sprite, int count, int32_t (*read)(CSprite&) = ReadAlpha) {
  std::vector<int32_t> values;
  for (int i = 0; i < count; ++i) {
    sprite.Update();
    values.push_back(read(sprite));
  }
  return values;
}

// Adds the delay to the kinds the step already has, so one step first waits and then does its own
// work. The step is taken by value, so the caller's copy is unchanged.
CSpriteStep DelayedStep(CSpriteStep step, uint32_t delay) {
  step.kind |= CSpriteStep::kDelay;
  step.delay = delay;
  return step;
}

TEST(SpriteTest, CreateAndTheRectangleOperations) {
  RecordingSprite sprite;
  EXPECT_EQ(sprite.GetPriority(), CSprite::kNoPriority);
  EXPECT_EQ(sprite.IsVisible(), 0);
  EXPECT_EQ(sprite.GetAlpha(), 255);
  EXPECT_FALSE(sprite.IsAnimating());

  EXPECT_EQ(sprite.Create(10, 20, 30, 40, 5), 1);
  const platform::Rect* rect = sprite.GetRect();
  EXPECT_EQ((std::vector<int32_t>{rect->left, rect->top, rect->right, rect->bottom}),
            (std::vector<int32_t>{10, 20, 40, 60}));
  EXPECT_EQ(sprite.GetPriority(), 5u);

  struct Case {
    const char* what;
    std::function<void(CSprite&)> move;
    int32_t left, top;
  };
  const Case cases[] = {
      {"integer position", [](CSprite& s) { s.SetPosition(-3, 7); }, -3, 7},
      {"point",
       [](CSprite& s) {
         s.SetPositionPoint({100, 200});
       },
       100, 200},
      {"floats truncate toward zero", [](CSprite& s) { s.SetPositionF(-1.75f, 2.9f); }, -1, 2},
  };
  // The moves run one after another on the same sprite. Each sets an absolute position, and the
  // size of 30 by 40 must survive them all.
  for (const Case& c : cases) {
    c.move(sprite);
    EXPECT_EQ(sprite.GetPosition().x, c.left) << c.what;
    EXPECT_EQ(sprite.GetPosition().y, c.top) << c.what;
    EXPECT_EQ(sprite.GetRect()->right - sprite.GetRect()->left, 30) << c.what;
    EXPECT_EQ(sprite.GetRect()->bottom - sprite.GetRect()->top, 40) << c.what;
  }
  sprite.SetAlpha(128);
  EXPECT_EQ(sprite.GetAlpha(), 128);
}

TEST(SpriteTest, StepValuesTickByTick) {
  struct Case {
    const char* what;
    std::vector<CSpriteStep> steps;
    uint8_t reverse;
    int32_t (*read)(CSprite&);
    int32_t atStart;
    std::vector<int32_t> ticks;  // the queue is over after the last
  };
  // The change since the start is truncated toward zero, not the value itself: from 100 to 0 in 3
  // ticks, the first tick takes off 33 and gives 67. The span of 4000000000 in the int range row
  // does not fit 32 bits; a third of it is 1333333333, which gives -666666667. Two steps of 2
  // ticks take 3 ticks in all, because the tick that would read 100 also runs the first tick of
  // the next step and reads 150. Reverse changes the order of the steps, while each step still
  // runs from its start value to its end value.
  const Case cases[] = {
      {"move 0 to 100 in 4", {MoveStep(0, 0, 100, 0, 4)}, 0, ReadX, 0, {25, 50, 75, 100}},
      {"move back truncates toward zero", {MoveStep(100, 0, 0, 0, 3)}, 0, ReadX, 100, {67, 34, 0}},
      {"vertical move", {MoveStep(0, 0, 0, -100, 3)}, 0, ReadY, 0, {-33, -66, -100}},
      {"move across the int range",
       {MoveStep(-2000000000, 0, 2000000000, 0, 3)},
       0,
       ReadX,
       -2000000000,
       {-666666667, 666666666, 2000000000}},
      {"fade in", {AlphaStep(0, 255, 4)}, 0, ReadAlpha, 0, {63, 127, 191, 255}},
      {"fade out", {AlphaStep(255, 0, 3)}, 0, ReadAlpha, 255, {170, 85, 0}},
      {"one tick", {MoveStep(0, 0, 100, 0, 1)}, 0, ReadX, 0, {100}},
      {"duration 0 is one tick", {MoveStep(0, 0, 100, 0, 0)}, 0, ReadX, 0, {100}},
      {"the next step gets its first tick at once",
       {MoveStep(0, 0, 100, 0, 2), MoveStep(100, 0, 200, 0, 2)},
       0,
       ReadX,
       0,
       {50, 150, 200}},
      // The tick that ends the delay runs the step and then its next tick.
      {"delay inside the step", {DelayedStep(MoveStep(0, 0, 100, 0, 4), 2)}, 0, ReadX, 0, {0, 0, 50, 75, 100}},
      {"delay step before a move", {DelayStep(2, 1), MoveStep(0, 0, 100, 0, 4)}, 0, ReadX, 7, {7, 7, 25, 50, 75, 100}},
      {"showing takes effect at the start", {VisibleStep(1, 2)}, 0, ReadVisible, 1, {1, 1}},
      {"markers pass in normal play",
       {MarkerStep(), AlphaStep(0, 10, 2), MarkerStep(), AlphaStep(20, 30, 2)},
       0,
       ReadAlpha,
       0,
       {5, 25, 30}},
      {"forwards", {AlphaStep(0, 5, 2), AlphaStep(10, 15, 2), AlphaStep(20, 25, 2)}, 0, ReadAlpha, 0, {2, 12, 22, 25}},
      {"reverse starts at the last step and ends after the first",
       {AlphaStep(0, 5, 2), AlphaStep(10, 15, 2), AlphaStep(20, 25, 2)},
       1,
       ReadAlpha,
       20,
       {22, 12, 2, 5}},
  };
  for (const Case& c : cases) {
    RecordingSprite sprite;
    // The x of 7 shows in the delay step row that nothing moves the sprite until the move itself
    // begins.
    sprite.Create(7, 0, 10, 10, 0);
    Queue(sprite, c.steps);
    Start(sprite, c.reverse);
    EXPECT_EQ(c.read(sprite), c.atStart) << c.what;
    const int count = static_cast<int>(c.ticks.size());
    for (int i = 0; i < count; ++i) {
      // Checked before each tick and again after the last, so a queue that ends a tick early or
      // late fails.
      EXPECT_TRUE(sprite.IsAnimating()) << c.what << ", tick " << i + 1;
      sprite.Update();
      EXPECT_EQ(c.read(sprite), c.ticks[i]) << c.what << ", tick " << i + 1;
    }
    EXPECT_FALSE(sprite.IsAnimating()) << c.what;
    // A queue that has run out also drops its steps.
    EXPECT_EQ(sprite.GetStepCount(), 0) << c.what;
  }
}

TEST(SpriteTest, HidingStepHidesAtItsEnd) {
  RecordingSprite sprite;
  sprite.SetVisible(1);
  // Unlike showing, which takes effect at the start, hiding waits for the last tick, so the sprite
  // stays visible for the step's duration.
  sprite.AddStep(VisibleStep(0, 2));
  Start(sprite);
  EXPECT_EQ(sprite.IsVisible(), 1);
  EXPECT_EQ(Ticks(sprite, 2, ReadVisible), (std::vector<int32_t>{1, 0}));
}

// The queue alpha 0→10, marker, alpha 100→110, jump: alpha reads 5 and 105 on the steps' first
// ticks, 10 and 110 at their ends.
std::vector<CSpriteStep> LoopQueue(int32_t target, uint32_t condition = CSpriteStep::kJumpAlways) {
  // The indices that the jump targets refer to are 0 for the first alpha step, 1 for the marker, 2
  // for the second alpha step and 3 for the jump. Target 4 is therefore one past the end.
  return {AlphaStep(0, 10, 2), MarkerStep(), AlphaStep(100, 110, 2), JumpStep(target, condition)};
}

TEST(SpriteTest, JumpTargets) {
  struct Case {
    const char* what;
    std::vector<CSpriteStep> steps;
    std::vector<int32_t> ticks;
    bool animating;
    int32_t stepsLeft;
  };
  // While the loop goes round, 10 and 110 do not show after a tick, because the tick that ends a
  // step also runs the first tick of the next one. A jump that leads only to markers and back to
  // itself finds no step to run, and the queue ends instead of circling forever. When the jump is
  // not taken the animation stops, but the 4 steps stay in the queue.
  const Case cases[] = {
      {"target 0 loops", LoopQueue(0), {5, 105, 5, 105, 5, 105}, true, 4},
      {"target -1 restarts", LoopQueue(-1), {5, 105, 5, 105, 5, 105}, true, 4},
      {"any negative target restarts", LoopQueue(-7), {5, 105, 5, 105}, true, 4},
      {"target 2 loops the second half", LoopQueue(2), {5, 105, 105, 105}, true, 4},
      {"target at the end ends the queue", LoopQueue(4), {5, 105, 110}, false, 0},
      {"target past the end ends the queue", LoopQueue(99), {5, 105, 110}, false, 0},
      // Not taken: the jump step itself is started and has nothing to run.
      {"another condition is not a jump", LoopQueue(0, 0), {5, 105, 110}, false, 4},
      {"no step to run ends the queue", {AlphaStep(0, 10, 2), MarkerStep(), JumpStep(1)}, {5, 10}, false, 0},
      {"a queue of markers and jumps ends at once", {MarkerStep(), JumpStep(0)}, {}, false, 0},
  };
  for (const Case& c : cases) {
    RecordingSprite sprite;
    Queue(sprite, c.steps);
    Start(sprite);
    // The last row has no ticks: Start alone already ends a queue that has nothing to run.
    EXPECT_EQ(Ticks(sprite, static_cast<int>(c.ticks.size())), c.ticks) << c.what;
    EXPECT_EQ(sprite.IsAnimating(), c.animating) << c.what;
    EXPECT_EQ(sprite.GetStepCount(), c.stepsLeft) << c.what;
  }
}

TEST(SpriteTest, LoopEndsByFinishingOrAtAMarkerInStopMode2) {
  struct Case {
    const char* what;
    int ticksBefore;
    bool finish;  // else stop mode 2
    std::vector<int32_t> ticksAfter;
    int32_t finalAlpha;
  };
  // Stop mode 2 takes effect when the queue reaches a marker. After one tick the first step still
  // has to end, so the next tick reads 10 and the queue stops there. After two ticks the second
  // step is running: it ends, the jump is taken and the tick reads 5, and only the following one
  // reaches the marker with 10.
  const Case cases[] = {
      {"finished in the first step", 1, true, {}, 110},
      {"finished in the second step", 2, true, {}, 110},
      {"finished after going round", 5, true, {}, 110},
      {"stop mode 2 in the first step ends at the marker", 1, false, {10}, 10},
      {"stop mode 2 in the second step goes round once more", 2, false, {5, 10}, 10},
  };
  for (const Case& c : cases) {
    RecordingSprite sprite;
    Queue(sprite, LoopQueue(0));
    Start(sprite);
    Ticks(sprite, c.ticksBefore);
    // Leaves only what the finishing below logs.
    sprite.ClearLog();
    if (c.finish) {
      // Set here too, to show that FinishSteps runs past the marker: the alpha ends at 110, not at
      // 10.
      sprite.SetStopMode(CSprite::kStopAtMarker);
      sprite.FinishSteps();
      // back() on an empty vector is undefined, so the test has to stop here if nothing was
      // logged.
      ASSERT_FALSE(sprite.Log().empty()) << c.what;
      EXPECT_EQ(sprite.Log().back(), "StepsFinished") << c.what;
    } else {
      sprite.SetStopMode(CSprite::kStopAtMarker);
      EXPECT_EQ(Ticks(sprite, static_cast<int>(c.ticksAfter.size())), c.ticksAfter) << c.what;
    }
    EXPECT_EQ(sprite.GetAlpha(), c.finalAlpha) << c.what;
    EXPECT_EQ(sprite.GetStepCount(), 0) << c.what;
    EXPECT_FALSE(sprite.IsAnimating()) << c.what;
    // The stop mode applies to one run and goes back to normal when the queue ends.
    EXPECT_EQ(sprite.GetStopMode(), CSprite::kStopNormal) << c.what;
  }
}

TEST(SpriteTest, FinishStepsAppliesEveryRemainingStep) {
  RecordingSprite sprite;
  sprite.Create(0, 0, 10, 10, 0);
  Queue(sprite, {MoveStep(0, 0, 50, 50, 5), DelayStep(10, 3), VisibleStep(1, 4), AlphaStep(255, 40, 6),
                 MoveStep(50, 50, -20, 30, 2)});
  Start(sprite);
  // Two ticks into the first move, so finishing has to complete a running step as well as the four
  // that have not started.
  Ticks(sprite, 2);
  sprite.FinishSteps();
  // Both moves are applied in queue order, so the position is that of the last one, not 50, 50.
  EXPECT_EQ(sprite.GetPosition().x, -20);
  EXPECT_EQ(sprite.GetPosition().y, 30);
  EXPECT_EQ(sprite.IsVisible(), 1);
  EXPECT_EQ(sprite.GetAlpha(), 40);
  EXPECT_EQ(sprite.GetDelayCount(), 0);
  EXPECT_EQ(sprite.GetStepCount(), 0);
  EXPECT_FALSE(sprite.IsAnimating());
}

TEST(SpriteTest, SubAnimationCalls) {
  struct Case {
    const char* what;
    int ticks;
    bool finishAfter;
    Strings log;
  };
  Strings log;
  RecordingAnime a("A", log);
  RecordingAnime b("B", log);
  // A copy of the first sub-animation step with a wait of one tick before it.
  CSpriteStep delayed = DelayedStep(SubAnimeStep(&a, 3), 1);
  const std::vector<CSpriteStep> two = {SubAnimeStep(&a, 3), SubAnimeStep(&b, 2)};
  const struct {
    Case c;
    std::vector<CSpriteStep> steps;
  } cases[] = {
      {{"every tick of two steps",
        5,
        false,
        {"A Begin", "A Step 1/3", "A Step 2/3", "A End", "B Begin", "B Step 1/2", "B End"}},
       two},
      {{"finishing begins and ends each remaining step", 0, true, {"A Begin", "A End", "B Begin", "B End"}}, two},
      {{"finishing during a step", 1, true, {"A Begin", "A Step 1/3", "A End", "B Begin", "B End"}}, two},
      {{"delay first", 3, false, {"A Begin", "A Step 1/3", "A Step 2/3", "A End"}}, {delayed}},
  };
  for (const auto& entry : cases) {
    // Both recorders write to this one log, so it is emptied before each row.
    log.clear();
    RecordingSprite sprite;
    Queue(sprite, entry.steps);
    Start(sprite);
    Ticks(sprite, entry.c.ticks);
    if (entry.c.finishAfter) sprite.FinishSteps();
    EXPECT_EQ(log, entry.c.log) << entry.c.what;
    EXPECT_FALSE(sprite.IsAnimating()) << entry.c.what;
  }
}

TEST(SpriteTest, KindsWithoutEngineWorkStillRunTheirTimeThroughTheHooks) {
  CSpriteStep pattern(3);
  pattern.kind = CSpriteStep::kPattern;
  RecordingSprite sprite;
  sprite.AddStep(pattern);
  Start(sprite);
  EXPECT_TRUE(sprite.IsAnimating());
  Ticks(sprite, 3);
  // The last tick calls FinishStepEx first and then UpdateStepEx once more with kinds 0 and the
  // full duration. An override must therefore test the kind bits before it acts. OnStepsFinished
  // does not appear when the steps run out by ticks; it is logged when FinishSteps is called.
  EXPECT_EQ(sprite.Log(),
            (Strings{"BeginEx 100 3", "UpdateEx 100 1/3", "UpdateEx 100 2/3", "FinishEx 100", "UpdateEx 0 3/3"}));
  EXPECT_FALSE(sprite.IsAnimating());
}

TEST(SpriteTest, ShowModeRedrawsOnlyOnAChange) {
  int redraws = 0;
  // The handler holds a reference to a local variable, so it is taken away again before the test
  // returns.
  SetRedrawHandler([&redraws] { ++redraws; });
  struct Case {
    int32_t visible, mode;
    int32_t visibleAfter, redraws;
  };
  // Mode 0 shows, 1 hides and 2 toggles; 3 and -1 leave the flag as it is. A redraw is counted
  // only where the flag changed.
  const Case cases[] = {
      {0, 0, 1, 1}, {1, 0, 1, 0}, {1, 1, 0, 1}, {0, 1, 0, 0}, {0, 2, 0, 1}, {1, 2, 1, 1}, {1, 3, 1, 0}, {0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    RecordingSprite sprite;
    sprite.SetVisible(c.visible);
    // Reset after SetVisible, so that the count belongs to ShowMode alone.
    redraws = 0;
    sprite.ShowMode(c.mode);
    EXPECT_EQ(sprite.IsVisible(), c.visibleAfter) << c.visible << " mode " << c.mode;
    EXPECT_EQ(redraws, c.redraws) << c.visible << " mode " << c.mode;
  }
  RecordingSprite sprite;
  redraws = 0;
  sprite.Show();
  sprite.Refresh();
  sprite.Hide();
  sprite.SetVisible(1);
  // Show, Refresh and Hide redraw once each; SetVisible changes the flag without drawing.
  EXPECT_EQ(redraws, 3);

  SetRedrawHandler(nullptr);
  sprite.Hide();  // no drawing control: the flag changes, nothing is drawn
  EXPECT_EQ(sprite.IsVisible(), 0);
  EXPECT_EQ(redraws, 3);
}

// The display-effect speed setting of the player, read from the user configuration.
class StatusDocument : public IAppDocument {
 public:
  int Step() override { return 1; }
  // True when at least one of the asked bits is set, not necessarily all of them.
  bool TestSystemFlags(uint32_t bits) override { return (flags & bits) != 0; }
  CEventManager* GetEventManager() override { return nullptr; }
  uint32_t flags = 0;
};

class SpriteSpeedTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    SetAppDocument(&document_);
  }
  void TearDown() override {
    // The document is a member of the fixture, so it is withdrawn before the application goes down
    // and before the member is destroyed.
    SetAppDocument(nullptr);
    AppFixture::TearDown();
  }
  StatusDocument document_;
};

TEST_F(SpriteSpeedTest, DisplayEffectSpeedShortensSteps) {
  struct Case {
    int32_t speed;
    uint32_t status;
    uint8_t setting;
    int32_t ticks, delay;
    int32_t duration, delayCount;  // after the start
    int ticksToEnd;
  };
  // Speed 1 halves with integer division: 9 ticks become 4 and a delay of 5 becomes 2. Speed 2
  // leaves one tick and no delay, and speed 3 changes nothing. A duration does not fall below 1,
  // while a delay may reach 0. Status bit 0x4000 or a setting of 0 keeps the full times; bit
  // 0x8000 does not. The run takes delay plus duration less one tick, 5 + 9 - 1 = 13, but with 1
  // and 1 it takes 2, because the step still needs a tick after the delay.
  const Case cases[] = {
      {0, 0, 1, 9, 5, 9, 5, 13},      {1, 0, 1, 9, 5, 4, 2, 5},      {2, 0, 1, 9, 5, 1, 0, 1},
      {3, 0, 1, 9, 5, 9, 5, 13},      {1, 0, 1, 1, 3, 1, 1, 2},      {1, 0x4000, 1, 9, 5, 9, 5, 13},
      {2, 0x4000, 1, 9, 5, 9, 5, 13}, {2, 0x8000, 1, 9, 5, 1, 0, 1}, {2, 0, 0, 9, 5, 9, 5, 13},
  };
  for (const Case& c : cases) {
    const std::string what = "speed " + std::to_string(c.speed) + ", status " + std::to_string(c.status) +
                             ", setting " + std::to_string(c.setting);
    app_->GetUserConfig()->SetInt("/Config/DisplayEffect/Speed", c.speed);
    document_.flags = c.status;
    RecordingSprite sprite;
    sprite.AddStep(DelayedStep(MoveStep(0, 0, 100, 0, c.ticks), c.delay));
    sprite.SetSpeedSetting(c.setting);
    Start(sprite);
    EXPECT_EQ(sprite.GetDuration(), c.duration) << what;
    EXPECT_EQ(sprite.GetDelayCount(), c.delayCount) << what;
    int ticks = 0;
    // The limit turns a queue that does not end into a failed comparison instead of a hanging
    // test.
    while (sprite.IsAnimating() && ticks < 100) {
      sprite.Update();
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticksToEnd) << what;
    // However short the step becomes, it still reaches its end value.
    EXPECT_EQ(sprite.GetPosition().x, 100) << what;
  }
}

}  // namespace
