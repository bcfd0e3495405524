// The main thread's wait on a real X server (run under xvfb-run): once the game's window is made
// it waits on the display's connection and a wake-up counter, and whatever wakes the loop ends a
// wait without limit: a wake-up from another thread, made before the wait or during it, and a
// signal (SDL turns the end asked by one into an event only when it is next pumped).
#include "platform/display_wait.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/window_host.h"
#include "video_on_x_server.h"

namespace {

void NoteSignal(int) {}

class DisplayWaitOnScreen : public VideoOnXServer {
 protected:
  void SetUp() override {
    VideoOnXServer::SetUp();
    if (IsSkipped()) return;
    game_ = ShowGameWindow();
    ASSERT_NE(game_, 0u);
    // The window's first events (mapping, exposure, focus) settle.
    for (int round = 0; round < 5; ++round) {
      Drain();
      platform::WaitAppMessage(20);
    }
  }
  void TearDown() override {
    if (game_ != 0) platform::DestroyHostWindow(game_);
  }

  // Takes every message waiting, so that a wait can only end by what it waits for.
  static void Drain() {
    platform::Message message;
    while (platform::PeekAppMessage(&message)) platform::DispatchAppMessage(message);
  }

  platform::WindowHandle game_ = 0;
};

TEST_F(DisplayWaitOnScreen, TheGameWindowPutsTheWaitOnTheDisplay) {
  EXPECT_TRUE(platform::host::MainWait().Active());
}

TEST_F(DisplayWaitOnScreen, AWakeUpEndsAWaitWithoutLimit) {
  // Made before the wait: the counter keeps it.
  Drain();
  platform::WakeMessageLoop();
  platform::WaitAppMessage(platform::kWaitForever);
  // Made by another thread while the wait goes on (or just before it).
  Drain();
  std::thread waker([] { platform::WakeMessageLoop(); });
  platform::WaitAppMessage(platform::kWaitForever);
  waker.join();
}

TEST_F(DisplayWaitOnScreen, ASignalEndsAWaitWithoutLimit) {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  const pthread_t waiting = pthread_self();
  std::atomic<bool> ended{false};
  Drain();
  // A signal that comes before the wait blocks is lost to it: the next one is sent until the wait
  // has ended.
  std::thread signaller([&] {
    while (!ended.load()) {
      pthread_kill(waiting, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  platform::WaitAppMessage(platform::kWaitForever);
  ended = true;
  signaller.join();
  sigaction(SIGUSR1, &before, nullptr);
}

}  // namespace
