// The dialog host on a real X server (run under an X server of its own): a dialog answers only the keys pressed
// while it is open, and gives the game back the releases of keys it never saw go down.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialog_on_screen.h"
#include "platform/dialog_ui.h"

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

class DialogOnScreen : public DialogOverGameWindow {
 protected:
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
