// The main thread's block on its message queue, with SDL's video (the dummy driver) and without
// it (unit tests): it ends when a message or a wake-up comes from another thread or its time-out
// passes, and not before; a message already queued ends it at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/win_constants.h"
#include "platform/window_host.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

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
  // How long a wait lasted while another thread did its part after a pause.
  template <typename Action>
  static Clock::duration Timed(uint32_t timeoutMs, std::chrono::milliseconds pause, Action action) {
    std::thread other([&] {
      std::this_thread::sleep_for(pause);
      action();
    });
    const auto start = Clock::now();
    platform::WaitAppMessage(timeoutMs);
    const auto lasted = Clock::now() - start;
    other.join();
    return lasted;
  }

  std::optional<std::string> saved_;
};

TEST_P(MessageWait, EndsOnAMessageOrAWakeUpFromAnotherThread) {
  const auto posted = Timed(platform::kWaitForever, 60ms, [] { platform::PostAppMessage(0, WM_COMMAND, 7, 0); });
  EXPECT_GE(posted, 50ms);
  EXPECT_LT(posted, 5s);
  platform::Message message;
  ASSERT_TRUE(platform::PeekAppMessage(&message, false));
  ASSERT_TRUE(platform::PeekAppMessage(&message, false)) << "a look leaves the message queued";
  EXPECT_EQ(message.wParam, 7u);

  // Queued already: no block at all, whatever the time-out.
  const auto queued = Timed(platform::kWaitForever, 0ms, [] {});
  EXPECT_LT(queued, 1s);
  ASSERT_TRUE(platform::PeekAppMessage(&message));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(platform::PeekAppMessage(&message));

  const auto woken = Timed(platform::kWaitForever, 60ms, [] { platform::WakeMessageLoop(); });
  EXPECT_GE(woken, 50ms);
  EXPECT_LT(woken, 5s);
}

TEST_P(MessageWait, LastsItsTimeOutWhenNothingComes) {
  const auto lasted = Timed(40, 0ms, [] {});
  EXPECT_GE(lasted, 40ms);
  EXPECT_LT(lasted, 2s);
}

INSTANTIATE_TEST_SUITE_P(VideoOrNot, MessageWait, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithVideo") : std::string("WithoutVideo");
                         });

}  // namespace
