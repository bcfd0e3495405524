#include "frame/effect_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "frame/app_services.h"
#include "frame/event_manager.h"
#include "frame/input.h"
#include "frame/win_app.h"
#include "platform/clock.h"
#include "platform/win_constants.h"
#include "platform/window_host.h"

namespace {

// The application seen by the wait: each pump moves the fake clock on by a step, may deliver
// input, and can report that the program is ending.
class PumpingApp : public CWinApp {
 public:
  int PumpMessage() override {
    ++pumps;
    now += step;
    if (onPump) onPump(pumps);
    return pumps == closeOnPump ? 0 : 1;
  }

  std::atomic<uint32_t> now{50000};
  uint32_t step = 10;
  int pumps = 0;
  int closeOnPump = -1;
  std::function<void(int)> onPump;
};

class RequestDocument : public IAppDocument {
 public:
  int Step() override { return 1; }
  bool TestSystemFlags(uint32_t) override { return false; }
  CEventManager* GetEventManager() override { return &events; }
  CEventManager events;
};

// One skip input, as the player gives it: through the window's messages where the input object
// takes them, else through the state the input object reads.
struct SkipInput {
  const char* what;
  uint32_t flag;
  std::function<void(CWinHookList&, CInput&)> press;
};

const SkipInput kSkipInputs[] = {
    {"decide (Enter)", 2, [](CWinHookList& hooks, CInput&) { hooks.Dispatch(0, WM_KEYDOWN, VK_RETURN, 0); }},
    {"cancel (Escape)", 4, [](CWinHookList& hooks, CInput&) { hooks.Dispatch(0, WM_KEYDOWN, VK_ESCAPE, 0); }},
    {"wheel", 8,
     [](CWinHookList& hooks, CInput&) {
       hooks.Dispatch(0, WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(-120)) << 16, 0);
     }},
    {"latch 260", 16, [](CWinHookList&, CInput& input) { input.SetReadSkipLatch(1); }},
    {"Ctrl", 32, [](CWinHookList&, CInput&) { platform::SetKeyDownNow(VK_LCONTROL, true); }},
    {"Shift", 64, [](CWinHookList&, CInput&) { platform::SetKeyDownNow(VK_LSHIFT, true); }},
};
constexpr uint32_t kAllInputFlags = 2 | 4 | 8 | 16 | 32 | 64;

class EffectWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClockSource([this] { return app_.now.load(); });
    GetInput()->Create(0, hooks_);
  }
  void TearDown() override {
    platform::SetKeyDownNow(VK_LCONTROL, false);
    platform::SetKeyDownNow(VK_LSHIFT, false);
    GetInput()->Destroy(hooks_);
    DestroyInput();
    SetAppDocument(nullptr);
    platform::SetClockSource(nullptr);
  }

  // A wait made now with the given flags and parameter, its time starting at the clock.
  CEffectWait MakeWait(uint32_t flags, uint32_t parameter = 0) {
    CEffectWait wait;
    wait.SetFlags(flags);
    wait.SetParameter(parameter);
    wait.SetStartTime(app_.now);
    return wait;
  }

  PumpingApp app_;
  CWinHookList hooks_;
};

TEST_F(EffectWaitTest, WaitWithoutSkipsLastsItsTimeAcrossTheClockWrap) {
  struct Case {
    uint32_t start, startOffset, milliseconds, step;
    int pumps;
  };
  const Case cases[] = {
      {50000, 0, 0, 10, 0},          // nothing to wait: no pump at all
      {50000, 0, 100, 10, 10},       // pumps at 50000 .. 50090
      {50000, 0, 101, 10, 11},       // 50100 is still before the end
      {50000, 0, 5, 1, 5},           // short waits do not sleep, but still end on time
      {0xFFFFFFC0, 0, 100, 10, 10},  // the end lies past the wrap
      {0xFFFFFFF6, 0, 10, 10, 1},    // the end is 0 exactly
      {50000, 200, 100, 10, 0},      // the time started 200 ms ago: already over
  };
  for (const Case& c : cases) {
    app_.now = c.start;
    app_.step = c.step;
    app_.pumps = 0;
    CEffectWait wait = MakeWait(0);
    wait.SetStartTime(c.start - c.startOffset);
    EXPECT_EQ(wait.Wait(c.milliseconds, 1), 0) << std::hex << c.start << " + " << std::dec << c.milliseconds;
    EXPECT_EQ(app_.pumps, c.pumps) << std::hex << c.start << " + " << std::dec << c.milliseconds;
  }
}

TEST_F(EffectWaitTest, EachSkipInputEndsTheWaitOnlyWhenItsFlagIsSet) {
  for (const SkipInput& input : kSkipInputs) {
    struct Case {
      const char* flags;
      uint32_t value;
      int result, pumps;
    };
    const Case cases[] = {
        {"its own flag", input.flag, 1, 3},
        {"every other flag", kAllInputFlags & ~input.flag, 0, 30},
        {"no flag", 0, 0, 30},
    };
    for (const Case& c : cases) {
      // Nothing pressed at the start of each case.
      GetInput()->Destroy(hooks_);
      DestroyInput();
      GetInput()->Create(0, hooks_);
      platform::SetKeyDownNow(VK_LCONTROL, false);
      platform::SetKeyDownNow(VK_LSHIFT, false);

      app_.pumps = 0;
      app_.onPump = [&](int pump) {
        if (pump == 3) input.press(hooks_, *GetInput());
      };
      CEffectWait wait = MakeWait(c.value);
      EXPECT_EQ(wait.IsSkipRequested(), 0) << input.what << ", " << c.flags;
      EXPECT_EQ(wait.Wait(300, 0), c.result) << input.what << ", " << c.flags;
      EXPECT_EQ(app_.pumps, c.pumps) << input.what << ", " << c.flags;
      EXPECT_EQ(wait.IsSkipRequested(), c.result) << input.what << ", " << c.flags;
    }
  }
}

TEST_F(EffectWaitTest, CheckSkipThrowsTheSkipValueOne) {
  GetInput()->SetSkipLatch(1);
  CEffectWait wait = MakeWait(16);
  try {
    wait.CheckSkip();
    ADD_FAILURE() << "no skip thrown";
  } catch (CEffectWait::tagEVENT_SKIP skip) {
    EXPECT_EQ(skip, 1);
  }
  wait.SetFlags(0);
  EXPECT_NO_THROW(wait.CheckSkip());
}

TEST_F(EffectWaitTest, PendingRequestEndsTheWaitWithFlagOneWhenRequestsAreChecked) {
  RequestDocument document;
  SetAppDocument(&document);
  struct Case {
    uint32_t flags, parameter;
    int checkRequests;
    int result, pumps;
  };
  const Case cases[] = {
      {1, CEventManager::kReturnToTitle, 1, 1, 2},  {1, CEventManager::kReturnToTitle | CEventManager::kQuit, 1, 1, 2},
      {1, CEventManager::kConfiguration, 1, 0, 30},  // another request bit
      {1, CEventManager::kReturnToTitle, 0, 0, 30},  // requests not checked by this wait
      {2, CEventManager::kReturnToTitle, 1, 0, 30},  // flag 1 not set
  };
  for (const Case& c : cases) {
    document.events.Clear(~0u);
    app_.pumps = 0;
    app_.onPump = [&](int pump) {
      if (pump == 2) document.events.Set(CEventManager::kReturnToTitle);
    };
    CEffectWait wait = MakeWait(c.flags, c.parameter);
    EXPECT_EQ(wait.Wait(300, c.checkRequests), c.result) << c.flags << " " << c.parameter << " " << c.checkRequests;
    EXPECT_EQ(app_.pumps, c.pumps) << c.flags << " " << c.parameter << " " << c.checkRequests;
    EXPECT_EQ(wait.IsSkipRequested(), (c.flags & 1) && (c.parameter & CEventManager::kReturnToTitle) ? 1 : 0);
  }
}

TEST_F(EffectWaitTest, ClosingTheApplicationEndsTheWaitWithZero) {
  app_.closeOnPump = 4;
  app_.onPump = [&](int pump) {
    if (pump == 4) GetInput()->SetSkipLatch(1);  // a skip arriving with the close does not count
  };
  CEffectWait wait = MakeWait(kAllInputFlags);
  EXPECT_EQ(wait.Wait(1000, 1), 0);
  EXPECT_EQ(app_.pumps, 4);
}

}  // namespace
