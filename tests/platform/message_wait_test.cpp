// The main thread's block on its message queue, with SDL's video (the dummy driver) and without
// it (unit tests): it ends when a message or a wake-up comes from another thread or its time-out
// passes, and not before; a message already queued ends it at once.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/win_constants.h"
#include "platform/window_host.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Whether the thread sleeps in the kernel, waiting for something to happen (state S in its stat
// line): where a blocked wait puts it, and where nothing between starting the helper thread and
// the wait does.
bool Asleep(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t nameEnd = line.rfind(')');  // the thread's name, in brackets, may hold anything
  return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}

class MessageWait : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) saved_ = driver;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (GetParam()) {
      std::string error;
      ASSERT_TRUE(platform::StartVideo(&error)) << error;
    }
    Drain();
  }
  void TearDown() override {
    Drain();
    platform::StopVideo();
    if (saved_) {
      setenv("SDL_VIDEODRIVER", saved_->c_str(), 1);
    } else {
      unsetenv("SDL_VIDEODRIVER");
    }
  }
  static void Drain() {
    platform::Message message;
    while (platform::PeekAppMessage(&message)) {
    }
    platform::WaitAppMessage(0);  // takes a wake-up left over
  }
  struct Ended {
    bool afterAction;  // the other thread's action had begun when the wait ended
    Clock::duration lasted;
  };
  // A wait on this thread while another thread does its part once this one sleeps: in the wait,
  // or, when the wait ended without sleeping, in the join after it. The other thread looks at
  // this one's state every millisecond (within 10 s: a limit for a loaded machine).
  template <typename Action>
  static Ended WaitWhileAnotherActs(uint32_t timeoutMs, Action action) {
    const auto waiting = static_cast<pid_t>(syscall(SYS_gettid));
    std::atomic<bool> acting{false};
    std::thread other([&] {
      const auto limit = Clock::now() + 10s;
      while (!Asleep(waiting) && Clock::now() < limit) std::this_thread::sleep_for(1ms);
      acting = true;
      action();
    });
    const auto start = Clock::now();
    platform::WaitAppMessage(timeoutMs);
    const Ended ended{acting.load(), Clock::now() - start};
    other.join();
    return ended;
  }

  std::optional<std::string> saved_;
};

TEST_P(MessageWait, EndsOnAMessageOrAWakeUpFromAnotherThread) {
  const Ended posted =
      WaitWhileAnotherActs(platform::kWaitForever, [] { platform::PostAppMessage(0, WM_COMMAND, 7, 0); });
  EXPECT_TRUE(posted.afterAction) << "the wait ended before the message came";
  EXPECT_LT(posted.lasted, 5s);
  platform::Message message;
  ASSERT_TRUE(platform::PeekAppMessage(&message, false));
  ASSERT_TRUE(platform::PeekAppMessage(&message, false)) << "a look leaves the message queued";
  EXPECT_EQ(message.wParam, 7u);

  // Queued already: no block at all, whatever the time-out (a wait that blocked would be woken).
  const Ended queued = WaitWhileAnotherActs(platform::kWaitForever, [] { platform::WakeMessageLoop(); });
  EXPECT_FALSE(queued.afterAction) << "the wait blocked with a message queued";
  ASSERT_TRUE(platform::PeekAppMessage(&message));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(platform::PeekAppMessage(&message));

  Drain();  // the wake-up made while this thread joined the helper above
  const Ended woken = WaitWhileAnotherActs(platform::kWaitForever, [] { platform::WakeMessageLoop(); });
  EXPECT_TRUE(woken.afterAction) << "the wait ended before the wake-up came";
  EXPECT_LT(woken.lasted, 5s);
}

TEST_P(MessageWait, LastsItsTimeOutWhenNothingComes) {
  const auto start = Clock::now();
  platform::WaitAppMessage(40);
  const auto lasted = Clock::now() - start;
  EXPECT_GE(lasted, 40ms);
  EXPECT_LT(lasted, 2s);
}

INSTANTIATE_TEST_SUITE_P(VideoOrNot, MessageWait, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithVideo") : std::string("WithoutVideo");
                         });

}  // namespace
