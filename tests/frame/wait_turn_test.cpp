// The waiting loops' common turn and clean-up.
#include "frame/wait_turn.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "frame/scope_exit.h"
#include "frame/win_app.h"
#include "platform/clock.h"

namespace {

// An application whose pump answers as told and counts its calls.
class CountingApp : public CWinApp {
 public:
  int PumpMessage() override {
    ++pumps;
    return quit ? 0 : 1;
  }
  int pumps = 0;
  bool quit = false;
};

TEST(WaitTurn, PumpsAndReportsTheEndOfTheProgram) {
  EXPECT_TRUE(PumpWaitTurn()) << "without an application there is nothing to pump";
  CountingApp app;
  EXPECT_TRUE(PumpWaitTurn(AppRequests::kLeave));
  app.quit = true;
  EXPECT_FALSE(PumpWaitTurn());
  EXPECT_EQ(app.pumps, 2);
}

// An application that records how it was asked to block, on a clock the test sets.
class BlockingApp : public CWinApp {
 public:
  void WaitMessage(uint32_t timeoutMs) override { timeouts.push_back(timeoutMs); }
  std::vector<uint32_t> timeouts;
};

TEST(WaitTurn, BlocksForTheTimeOutOrUntilTheFirstMomentToCome) {
  uint32_t now = 0xFFFFFFF0;  // the moments lie across the clock's wrap
  platform::SetClockSource([&now] { return now; });
  ScopeExit restoreClock([] { platform::SetClockSource(nullptr); });
  BlockingApp app;

  WaitForChange(0);
  EXPECT_TRUE(app.timeouts.empty()) << "nothing left to wait: no block";
  WaitForChange(kNoDeadline);
  WaitNextFrame();
  EXPECT_EQ(app.timeouts, (std::vector<uint32_t>{kNoDeadline, 1}));

  // Moments at which what a wait reads changes by itself (a click lapsing).
  WakeAt(now + 1000);
  WakeAt(now + 40);
  struct Step {
    uint32_t clock, timeout, blocked;  // blocked: 0 for no block at all
  };
  const Step steps[] = {
      {0xFFFFFFF0, kNoDeadline, 40},  // the first moment comes first
      {0xFFFFFFF0, 25, 25},           // a shorter time-out stays
      {0x00000018, kNoDeadline, 0},   // at the first moment: one more look, no block
      {0x00000019, kNoDeadline, 0x3D8 - 0x19},
      {0x000003D8, kNoDeadline, 0},  // past the last moment: one more look
      {0x000003D9, kNoDeadline, kNoDeadline},
  };
  for (const Step& step : steps) {
    app.timeouts.clear();
    now = step.clock;
    WaitForChange(step.timeout);
    EXPECT_EQ(app.timeouts, step.blocked ? std::vector<uint32_t>{step.blocked} : std::vector<uint32_t>{})
        << std::hex << step.clock;
  }
}

// A loop that saw the end in a handler's wait may still ask to block once: nothing would come to
// end that block.
TEST(WaitTurn, NoBlockOnceATurnFoundTheProgramEnding) {
  struct EndingApp : BlockingApp {
    int PumpMessage() override { return quit ? 0 : 1; }
    bool quit = false;
  } app;
  app.quit = true;
  EXPECT_FALSE(PumpWaitTurn());
  WaitForChange(kNoDeadline);
  EXPECT_TRUE(app.timeouts.empty());
  app.quit = false;
  EXPECT_TRUE(PumpWaitTurn());
  WaitForChange(kNoDeadline);
  EXPECT_EQ(app.timeouts, std::vector<uint32_t>{kNoDeadline});
}

TEST(ScopeExit, RunsOnEveryWayOutUnlessReleased) {
  std::vector<std::string> log;
  {
    ScopeExit cleanup([&] { log.push_back("normal"); });
  }
  try {
    ScopeExit cleanup([&] { log.push_back("unwound"); });
    throw std::runtime_error("first");
  } catch (const std::runtime_error&) {
  }
  {
    ScopeExit cleanup([&] { log.push_back("released"); });
    cleanup.Release();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"normal", "unwound"}));
}

TEST(ScopeExit, AThrowingCleanUpPassesOnUnlessAnotherExceptionIsLeaving) {
  EXPECT_THROW({ ScopeExit cleanup([] { throw std::logic_error("cleanup"); }); }, std::logic_error);
  try {
    ScopeExit cleanup([] { throw std::logic_error("cleanup"); });
    throw std::runtime_error("first");
  } catch (const std::runtime_error& first) {
    EXPECT_STREQ(first.what(), "first");
  }
}

}  // namespace
