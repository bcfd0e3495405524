// The dialog host on a real X server (run under an X server of its own): a slider dragged with
// the pointer ends where the pointer was let go, also when the last move and the release reach
// the dialog together, as they do on a busy machine; a tab clicked leaves the dialog, once it
// waits for the next input, fitted to the new page.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dialog_on_screen.h"
#include "platform/dialog_ui.h"

namespace {

void PushMotion(uint32_t window, int x, int y, bool held) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = window;
  event.motion.x = x;
  event.motion.y = y;
  event.motion.state = held ? SDL_BUTTON_LMASK : 0;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void PushButton(uint32_t window, int x, int y, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = window;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class DialogPointerOnScreen : public DialogOverGameWindow {};

// The drag: the button pressed at the slider's left end in one frame; in a later one the pointer
// moved past its right end and the button let go, both in the queue at once. The slider must
// take the last move before the release (the window-size slider would otherwise leave the window
// short of the size the player dragged it to).
TEST_F(DialogPointerOnScreen, ASliderLetGoTogetherWithItsLastMoveTakesThatMove) {
  int value = 0;
  int releasedAt = -1;
  ImVec2 sliderMin, sliderMax;
  bool laidOut = false;
  std::optional<int> answer;
  int frames = 0;
  platform::SetDialogFrameObserver([&](const platform::DialogFrameSeen&) {
    ++frames;
    // Dear ImGui lays the dialog out in its first frame and shows it in the second.
    if (frames != 2) return;
    if (!laidOut) {
      SDL_Event escape{};
      escape.type = SDL_KEYDOWN;
      escape.key.windowID = gameId_;
      escape.key.keysym.sym = SDLK_ESCAPE;
      escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
      SDL_PushEvent(&escape);
      return;
    }
    const int y = static_cast<int>((sliderMin.y + sliderMax.y) / 2);
    PushMotion(gameId_, static_cast<int>(sliderMin.x) + 2, y, false);
    PushButton(gameId_, static_cast<int>(sliderMin.x) + 2, y, true);
    PushMotion(gameId_, static_cast<int>(sliderMax.x) + 100, y, true);
    PushButton(gameId_, static_cast<int>(sliderMax.x) + 100, y, false);
  });
  platform::DialogDescription description;
  description.titleUtf8 = "Slider";
  const int result = platform::RunDialog(
      game_, description,
      {[&](platform::DialogUi& ui) {
         const platform::DialogUi::SliderChange change = ui.Slider(&value, 50, 200);
         sliderMin = ImGui::GetItemRectMin();
         sliderMax = ImGui::GetItemRectMax();
         laidOut = sliderMax.x > sliderMin.x;
         if (change == platform::DialogUi::SliderChange::kReleased) {
           releasedAt = value;
           answer = 1;
         }
         if (ui.CloseAsked()) answer = 0;
       },
       [&answer]() { return std::exchange(answer, std::nullopt); }});
  EXPECT_EQ(result, 1) << "the slider was not laid out";
  EXPECT_EQ(releasedAt, 200);
  EXPECT_EQ(value, 200);
}

// A dialog whose pages differ in height, the page turned by its handler after the frame (as the
// game's dialogs do): the window's height in the frame each dialog settles on, once shown and,
// when `clickSecondTab`, once more after its second tab was clicked.
struct TabbedHeights {
  float shown = 0.0f;
  float afterClick = 0.0f;
};

TabbedHeights RunTabbedDialog(platform::WindowHandle game, uint32_t gameId, int firstPage, bool clickSecondTab) {
  int page = firstPage;
  std::optional<int> chosen;
  ImVec2 secondTabMin, secondTabMax;
  float height = 0.0f;
  TabbedHeights heights;
  const char* const labels[] = {"Long", "Short"};
  const std::vector<std::string> tabs(std::begin(labels), std::end(labels));
  bool clicked = false;
  bool done = false;
  platform::SetDialogFrameObserver([&](const platform::DialogFrameSeen& frame) {
    if (!frame.settled) return;
    if (!clicked) {
      heights.shown = height;
      if (clickSecondTab && secondTabMax.x > secondTabMin.x) {
        const int x = static_cast<int>((secondTabMin.x + secondTabMax.x) / 2);
        const int y = static_cast<int>((secondTabMin.y + secondTabMax.y) / 2);
        PushMotion(gameId, x, y, false);
        PushButton(gameId, x, y, true);
        PushButton(gameId, x, y, false);
        clicked = true;
        return;
      }
    } else {
      heights.afterClick = height;
    }
    done = true;
  });
  platform::DialogDescription description;
  description.titleUtf8 = "Pages";
  const int result = platform::RunDialog(
      game, description,
      {[&](platform::DialogUi& ui) {
         const int tab = ui.Tabs(tabs, page, 0u);
         secondTabMin = ImGui::GetItemRectMin();  // the last tab's
         secondTabMax = ImGui::GetItemRectMax();
         if (tab != page) chosen = tab;
         const int lines = page == 0 ? 12 : 1;
         for (int line = 0; line < lines; ++line) ui.Text("Line " + std::to_string(line));
         height = ImGui::GetWindowSize().y;
       },
       [&]() -> std::optional<int> {
         if (chosen) page = *std::exchange(chosen, std::nullopt);
         if (done) return 1;
         return std::nullopt;
       }});
  EXPECT_EQ(result, 1);
  return heights;
}

TEST_F(DialogPointerOnScreen, ATabClickedLeavesTheDialogFittedToItsPage) {
  const TabbedHeights turned = RunTabbedDialog(game_, gameId_, 0, true);
  const TabbedHeights shortAlone = RunTabbedDialog(game_, gameId_, 1, false);
  ASSERT_GT(turned.shown, shortAlone.shown) << "the long page should need the taller window";
  EXPECT_EQ(turned.afterClick, shortAlone.shown);
}

}  // namespace
