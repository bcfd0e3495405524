// The dialog tests' fixture: the game's window on a real X server (each test under an X server of
// its own), for the dialog host to open its dialogs over.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/dialog_ui.h"
#include "platform/window_host.h"
#include "platform/window_host_state.h"

class DialogOverGameWindow : public ::testing::Test {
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
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server";
    ASSERT_TRUE(videoStarted_) << videoError_;
    platform::WindowDescription description;
    description.titleUtf8 = "Vorlent";
    description.x = 100;
    description.y = 80;
    description.width = 800;
    description.height = 600;
    game_ = platform::CreateHostWindow(description);
    ASSERT_NE(game_, 0u);
    platform::ShowHostWindow(game_, SW_SHOW);
    gameId_ = SDL_GetWindowID(platform::host::Find(game_)->sdl);
  }
  void TearDown() override {
    platform::SetDialogFrameObserver(nullptr);
    if (game_) platform::DestroyHostWindow(game_);
  }

  platform::WindowHandle game_ = 0;
  uint32_t gameId_ = 0;
  static inline bool videoStarted_ = false;
  static inline std::string videoError_;
};
