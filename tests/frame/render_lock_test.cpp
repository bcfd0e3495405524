// When an asked-for frame is drawn: once, when the engine waits; between the steps of a script
// that runs on, at once when only other threads asked for it and after a hold when the script
// changed something; never by another thread.
#include "frame/render_lock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "frame/wait_turn.h"
#include "platform/clock.h"

namespace {

// Runs each test with its own thread named as the main one and a clock that moves only when now_
// is changed. The handler draws nothing; it records the calling thread, so that a test can tell
// how many frames were drawn and by whom.
class FrameRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMainThread();
    platform::SetClockSource([this] { return now_; });
    SetRedrawHandler([this] {
      drawnOn_.push_back(std::this_thread::get_id());
      if (onDraw_) onDraw_();
    });
  }
  void TearDown() override {
    // The handler is removed first, so that the pending frame is dropped instead of being drawn
    // into a fixture that is going away.
    SetRedrawHandler(nullptr);
    ServePendingRedraw();  // forgets a frame left pending
    ForgetMainThread();
    platform::SetClockSource(nullptr);
  }
  size_t Drawn() const { return drawnOn_.size(); }
  // The join makes sure the request is in place before the caller goes on.
  static void AskFromAnotherThread() {
    std::thread worker([] { EXPECT_TRUE(CallRedrawHandler()); });
    worker.join();
  }

  uint32_t now_ = 5000;
  // One entry for each draw. It has no lock because a worker is joined before the list is read.
  std::vector<std::thread::id> drawnOn_;
  std::function<void()> onDraw_;
};

TEST_F(FrameRequests, ManyChangesOnTheMainThreadAreDrawnOnceWhenTheEngineWaits) {
  EXPECT_TRUE(CallRedrawHandler());
  EXPECT_TRUE(CallRedrawHandler());
  // One millisecond before the hold ends: the frame is still refused between steps, but a wait
  // draws it without regard to the hold.
  now_ += kSetUpHoldMs - 1;
  EXPECT_TRUE(CallRedrawHandler());
  EXPECT_FALSE(ServeRedrawBetweenSteps());
  EXPECT_EQ(Drawn(), 0u);
  EXPECT_TRUE(PumpWaitTurn());  // without an application: the wait turn alone
  EXPECT_EQ(Drawn(), 1u);
  EXPECT_FALSE(ServePendingRedraw()) << "nothing is left to draw";
  EXPECT_TRUE(PumpWaitTurn());
  EXPECT_EQ(Drawn(), 1u);
}

TEST_F(FrameRequests, BetweenStepsAFrameIsHeldOnlyWhileTheScriptsChangesAreRecent) {
  // Who asked for the frame, from the clock's value `asked`; the main loop passes between two
  // steps at `asked + elapsed`.
  enum Asker { kOtherThread, kMainThread, kBoth };
  struct Case {
    const char* what;
    Asker asker;
    uint32_t asked;
    uint32_t elapsed;
    bool drawn;
  };
  const Case cases[] = {
      {"another thread's frame, at once", kOtherThread, 5000, 0, true},
      {"the script's change, a millisecond early", kMainThread, 5000, kSetUpHoldMs - 1, false},
      {"the script's change, on time", kMainThread, 5000, kSetUpHoldMs, true},
      {"the script's change, late", kMainThread, 5000, 4 * kSetUpHoldMs, true},
      {"another thread's frame joined by the script's change", kBoth, 5000, 0, false},
      {"the script's change, across the clock's wrap, early", kMainThread, 0xFFFFFFF0u, kSetUpHoldMs - 1, false},
      {"the script's change, across the clock's wrap, on time", kMainThread, 0xFFFFFFF0u, kSetUpHoldMs, true},
  };
  for (const Case& c : cases) {
    drawnOn_.clear();
    now_ = c.asked;
    // For kBoth the other thread asks first, and the main thread's request then puts that same
    // frame under the hold.
    if (c.asker != kMainThread) AskFromAnotherThread();
    if (c.asker != kOtherThread) CallRedrawHandler();
    // The sum wraps in 32 bits: 0xFFFFFFF0 plus 16 is 0. The age of a request therefore has to be
    // an unsigned difference; comparing the two clock values directly would go wrong in the wrap
    // rows.
    now_ = c.asked + c.elapsed;
    EXPECT_EQ(ServeRedrawBetweenSteps(), c.drawn) << c.what;
    EXPECT_EQ(Drawn(), c.drawn ? 1u : 0u) << c.what;
    // Draws the frame if the step held it back and finds nothing if the step drew it, so the total
    // is one either way and no request leaks into the next row.
    EXPECT_TRUE(PumpWaitTurn());
    EXPECT_EQ(Drawn(), 1u) << c.what << ": the frame is drawn once in all";
  }
}

TEST_F(FrameRequests, TheHoldRunsFromTheScriptsFirstChangeSinceTheLastFrame) {
  CallRedrawHandler();
  now_ += kSetUpHoldMs - 1;
  CallRedrawHandler();  // joins the frame already asked for
  // With a hold of H, the frame was asked for at 5000 and joined at 5000 + H - 1, and it is now
  // 5000 + H. Had the second request restarted the hold, only 1 ms of it would have passed and
  // nothing would be drawn.
  now_ += 1;
  EXPECT_TRUE(ServeRedrawBetweenSteps());
  now_ += kSetUpHoldMs - 1;
  CallRedrawHandler();  // the first change after that frame starts a new hold
  now_ += 1;
  // H ms have passed since the last frame, but only 1 ms since the change that started this hold.
  EXPECT_FALSE(ServeRedrawBetweenSteps());
  EXPECT_EQ(Drawn(), 1u);
  EXPECT_TRUE(ServePendingRedraw());
  AskFromAnotherThread();
  EXPECT_TRUE(ServeRedrawBetweenSteps()) << "a drawn frame ends the hold";
  EXPECT_EQ(Drawn(), 3u);
}

TEST_F(FrameRequests, ARequestWhileDrawingAsksForTheNextFrame) {
  onDraw_ = [this] {
    onDraw_ = nullptr;
    CallRedrawHandler();
  };
  CallRedrawHandler();
  // The first call draws and leaves the request made during that drawing pending, the second draws
  // it, and the third finds nothing.
  EXPECT_TRUE(ServePendingRedraw());
  EXPECT_TRUE(ServePendingRedraw());
  EXPECT_FALSE(ServePendingRedraw());
  EXPECT_EQ(Drawn(), 2u);
}

TEST_F(FrameRequests, RedrawAtOnceDrawsNowAndTakesTheAskedForFrameWithIt) {
  CallRedrawHandler();
  EXPECT_TRUE(RedrawAtOnce());
  EXPECT_EQ(Drawn(), 1u);
  EXPECT_FALSE(ServePendingRedraw());
  EXPECT_TRUE(RedrawAtOnce()) << "with nothing asked for as well";
  EXPECT_EQ(Drawn(), 2u);
}

TEST_F(FrameRequests, OtherThreadsOnlyAskAndTheMainThreadDraws) {
  std::thread worker([] {
    EXPECT_TRUE(CallRedrawHandler());
    // On a worker, true means only that the request was taken; the draw count is still 0 after the
    // join.
    EXPECT_TRUE(RedrawAtOnce());
    EXPECT_FALSE(ServePendingRedraw());
    EXPECT_FALSE(ServeRedrawBetweenSteps());
  });
  worker.join();
  EXPECT_EQ(Drawn(), 0u);
  EXPECT_TRUE(ServePendingRedraw());
  ASSERT_EQ(Drawn(), 1u);
  EXPECT_EQ(drawnOn_[0], std::this_thread::get_id());
}

TEST_F(FrameRequests, AFrameNobodyCanDrawIsForgotten) {
  CallRedrawHandler();
  SetRedrawHandler(nullptr);
  EXPECT_FALSE(CallRedrawHandler());
  EXPECT_FALSE(ServePendingRedraw());
  // The request was dropped while no handler was set, so setting one again does not bring it back.
  SetRedrawHandler([this] { drawnOn_.push_back(std::this_thread::get_id()); });
  EXPECT_FALSE(ServePendingRedraw());
  AskFromAnotherThread();
  EXPECT_TRUE(ServeRedrawBetweenSteps()) << "the forgotten frame's hold went with it";
  EXPECT_EQ(Drawn(), 1u);
}

TEST_F(FrameRequests, WithNoMainThreadNamedAFrameIsDrawnAtOnce) {
  CallRedrawHandler();
  ForgetMainThread();  // the application's end
  // Nobody is left to serve a request later, so the call draws on the caller's own thread, and
  // that one draw covers the earlier request too.
  EXPECT_TRUE(CallRedrawHandler());
  EXPECT_EQ(Drawn(), 1u) << "the pending frame with it";
  EXPECT_FALSE(ServePendingRedraw());
  std::thread worker([] { EXPECT_TRUE(CallRedrawHandler()); });
  worker.join();
  EXPECT_EQ(Drawn(), 2u) << "by any caller";
}

}  // namespace
