// SDL's dummy video driver for a test's time, whatever the environment chose: windows, their
// software renderers and surfaces without a display.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/window_host.h"
#include "sdl_object_journal.h"

class DummyVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) saved_ = driver;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  void TearDown() override {
    platform::StopVideo();
    if (saved_) {
      setenv("SDL_VIDEODRIVER", saved_->c_str(), 1);
    } else {
      unsetenv("SDL_VIDEODRIVER");
    }
    sdl_journal::Reset();
  }

 private:
  std::optional<std::string> saved_;
};
