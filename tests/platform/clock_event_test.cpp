#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "platform/critical_section.h"
#include "platform/event.h"

TEST(Clock, ElapsedIsRightAcrossTheWrap) {
  struct Case {
    uint32_t now, start, interval;
    bool due;
  } cases[] = {
      {1000, 985, 15, true},       {999, 985, 15, false},     {5, 0xFFFFFFF6u, 15, true},
      {4, 0xFFFFFFF6u, 15, false}, {0, 0xFFFFFFFFu, 1, true}, {100, 200, 15, false},  // start in the future
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::HasElapsed(c.now, c.start, c.interval), c.due) << c.now << " " << c.start;
  }
  EXPECT_EQ(platform::Elapsed(3, 0xFFFFFFFEu), 5);
}

TEST(Clock, InjectedSourceReplacesTheRealClock) {
  uint32_t fake = 0xFFFFFFF0u;
  platform::SetClockSource([&] { return fake; });
  EXPECT_EQ(platform::Now(), 0xFFFFFFF0u);
  fake += 0x20;
  EXPECT_EQ(platform::Now(), 0x10u);
  platform::SetClockSource(nullptr);
  const uint32_t a = platform::Now();
  platform::SleepMs(2);
  EXPECT_GE(platform::Elapsed(platform::Now(), a), 2);
}

// The rate end-to-end runs may ask for: a plain number from 1 to 16; anything else keeps real time.
TEST(Clock, RateIsAPlainNumberInRangeOrRealTime) {
  const std::pair<const char*, double> cases[] = {
      {nullptr, 1.0}, {"", 1.0},    {"4", 4.0},     {"2.5", 2.5}, {"16", 16.0},
      {"1", 1.0},     {"0.5", 1.0}, {"17", 1.0},    {"4x", 1.0},  {"fast", 1.0}, {"-4", 1.0}, {"nan", 1.0},
  };
  for (const auto& [text, rate] : cases) EXPECT_EQ(platform::ClockRateFrom(text), rate) << (text ? text : "null");
  EXPECT_EQ(platform::RealWaitMs(0xFFFFFFFFu), 0xFFFFFFFFu);  // a wait without end keeps none
}

TEST(CriticalSection, IsReentrantForItsOwnerAndExcludesOthers) {
  CCriticalSection section;
  section.Enter();
  section.Enter();  // a second Enter by the owner must not deadlock
  std::atomic<bool> entered{false};
  std::thread other([&] {
    CSectionLock lock(section);
    entered = true;
  });
  platform::SleepMs(20);
  EXPECT_FALSE(entered);
  section.Leave();
  platform::SleepMs(20);
  EXPECT_FALSE(entered);  // still held once
  section.Leave();
  other.join();
  EXPECT_TRUE(entered);
}

TEST(Event, ManualResetStaysSetAutoResetWakesOneWaiter) {
  CEvent manual(true);
  EXPECT_FALSE(manual.Wait(0));
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(5));

  CEvent automatic(false, true);
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));
}

TEST(Event, WaitAnyReportsTheEventSetByAnotherThread) {
  CEvent stop(true);
  CEvent work(false);
  std::thread setter([&] {
    platform::SleepMs(10);
    work.Set();
  });
  EXPECT_EQ(CEvent::WaitAny({&stop, &work}, 5000), 1);
  setter.join();
  EXPECT_EQ(CEvent::WaitAny({&stop, &work}, 10), CEvent::kTimeout);
}
