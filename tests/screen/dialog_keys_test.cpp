// The dialog host on a real X server (run under xvfb-run): a dialog answers only the keys pressed
// while it is open, and gives the game back the releases of keys it never saw go down.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog_ui.h"
#include "platform/window_host.h"
#include "platform/window_host_state.h"

namespace {

void PushKey(uint32_t window, SDL_Keycode key, uint32_t type) {
  SDL_Event event{};
  event.type = type;
  event.key.windowID = window;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void PushText(uint32_t window, const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  event.text.windowID = window;
  SDL_strlcpy(event.text.text, text, sizeof event.text.text);
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class DialogOnScreen : public ::testing::Test {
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
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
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

  // A dialog whose Enter answers 1 and whose Escape answers 0; onFrame runs after each frame.
  int RunEnterOrEscapeDialog(std::function<void(int frame)> onFrame) {
    int frames = 0;
    platform::SetDialogFrameObserver([&](const platform::DialogFrameSeen&) { onFrame(++frames); });
    std::optional<int> answer;
    platform::DialogDescription description;
    description.titleUtf8 = "Keys";
    const int result = platform::RunDialog(
        game_, description,
        {[&answer](platform::DialogUi& ui) {
           ui.Button("OK", true);
           if (ui.ConfirmAsked()) answer = 1;
           if (ui.CloseAsked()) answer = 0;
         },
         [&answer]() { return std::exchange(answer, std::nullopt); }});
    platform::SetDialogFrameObserver(nullptr);
    return result;
  }

  platform::WindowHandle game_ = 0;
  uint32_t gameId_ = 0;
  static inline bool videoStarted_ = false;
  static inline std::string videoError_;
};

// The Enter that chose the menu item, still waiting in the queue when the dialog opens, must not
// press the dialog's default button; an Enter pressed while it is open does.
TEST_F(DialogOnScreen, KeysPressedBeforeTheDialogOpenedAreNotItsOwn) {
  PushKey(gameId_, SDLK_RETURN, SDL_KEYDOWN);
  PushText(gameId_, "\r");
  EXPECT_EQ(RunEnterOrEscapeDialog([&](int frame) {
              if (frame == 2) PushKey(gameId_, SDLK_ESCAPE, SDL_KEYDOWN);
            }),
            0);
  PushKey(gameId_, SDLK_ESCAPE, SDL_KEYDOWN);
  EXPECT_EQ(RunEnterOrEscapeDialog([&](int frame) {
              if (frame == 2) PushKey(gameId_, SDLK_RETURN, SDL_KEYDOWN);
            }),
            1);
}

// The release of a key held since before the dialog opened reaches the game once the dialog has
// gone (else the game would go on seeing it held); the release of a key pressed in the dialog
// stays with the dialog.
TEST_F(DialogOnScreen, ReleasesOfKeysHeldBeforeTheDialogGoBackToTheGame) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  EXPECT_EQ(RunEnterOrEscapeDialog([&](int frame) {
              if (frame != 2) return;
              PushKey(gameId_, SDLK_SPACE, SDL_KEYUP);
              PushKey(gameId_, SDLK_ESCAPE, SDL_KEYDOWN);
              PushKey(gameId_, SDLK_ESCAPE, SDL_KEYUP);
            }),
            0);
  SDL_Event event;
  std::vector<SDL_Keycode> released;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYUP, SDL_KEYUP) > 0) released.push_back(event.key.keysym.sym);
  EXPECT_EQ(released, std::vector<SDL_Keycode>{SDLK_SPACE});
}

}  // namespace
