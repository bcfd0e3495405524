// Typed text through the window host, with SDL's video on its dummy driver: what the player types
// into a window is kept while an entry field has text input on, and only then.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/window_host.h"

namespace {

class TypedText : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) saved_ = driver;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(platform::StartVideo(&error)) << error;
    platform::WindowDescription description;
    description.width = 320;
    description.height = 200;
    window_ = platform::CreateHostWindow(description);
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    platform::SetTextInput(false);
    platform::DestroyHostWindow(window_);
    platform::StopVideo();
    if (saved_) {
      setenv("SDL_VIDEODRIVER", saved_->c_str(), 1);
    } else {
      unsetenv("SDL_VIDEODRIVER");
    }
  }
  // The text as SDL delivers what was typed into the (only) window, then a pump of the queue.
  static void Type(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    for (Uint32 id = 1; id < 16; ++id) {
      if (SDL_GetWindowFromID(id)) event.text.windowID = id;
    }
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
    platform::Message message;
    while (platform::PeekAppMessage(&message)) {
    }
  }

  platform::WindowHandle window_ = 0;
  std::optional<std::string> saved_;
};

TEST_F(TypedText, IsKeptWhileTextInputIsOnAndTakenOnce) {
  Type("a");
  EXPECT_EQ(platform::TakeTypedText(), "");
  platform::SetTextInput(true);
  Type("港");
  Type("に");
  EXPECT_EQ(platform::TakeTypedText(), "港に");
  EXPECT_EQ(platform::TakeTypedText(), "");
  Type("て");
  platform::SetTextInput(false);  // what was not taken goes with the field
  EXPECT_EQ(platform::TakeTypedText(), "");
}

}  // namespace
