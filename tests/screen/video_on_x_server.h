// The base of the fixtures that open real windows: SDL's video on the X server DISPLAY names (each
// test under an X server of its own, tests/app/x_display.py); without one, every test is skipped.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/window_host.h"

class VideoOnXServer : public ::testing::Test {
 protected:
  // Video runs for the whole suite: the X server resets when its last client goes, and a new
  // connection made during the reset is refused.
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY")) return;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    videoStarted_ = platform::StartVideo(&videoError_);
  }
  static void TearDownTestSuite() { platform::StopVideo(); }

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (tests/app/x_display.py)";
    ASSERT_TRUE(videoStarted_) << videoError_;
  }

  // The game's 800x600 window at (100, 80), shown; 0 when it could not be made.
  static platform::WindowHandle ShowGameWindow() {
    platform::WindowDescription description;
    description.titleUtf8 = "Vorlent";
    description.x = 100;
    description.y = 80;
    description.width = 800;
    description.height = 600;
    const platform::WindowHandle game = platform::CreateHostWindow(description);
    if (game != 0) platform::ShowHostWindow(game, SW_SHOW);
    return game;
  }

  static inline bool videoStarted_ = false;
  static inline std::string videoError_;
};
