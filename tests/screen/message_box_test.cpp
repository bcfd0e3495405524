// The engine's own message boxes on a real X server (run under xvfb-run): each type answered by
// the keys, the pointer and the close box through the box's own event handling, Japanese text
// drawn as glyphs, a box asked for by another thread shown by the main thread, a box drawn inside
// the game's window, and a box placed over the game's window as its dialog when it cannot be.
#include "platform/message_box.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog_ui.h"
#include "platform/message_box_window.h"
#include "platform/window_host.h"
#include "platform/window_host_state.h"
#include "video_on_x_server.h"
#include "x11_capture.h"

namespace {

using platform::host::MessageBoxFrame;

void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

void PushKey(uint32_t window, SDL_Keycode key, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = window;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  Push(event);
}

void PushClick(uint32_t window, const platform::Rect& button) {
  for (const uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = window;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = (button.left + button.right) / 2;
    event.button.y = (button.top + button.bottom) / 2;
    Push(event);
  }
}

void PushClose(uint32_t window) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = window;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(event);
}

class MessageBoxOnScreen : public VideoOnXServer {
 protected:
  void TearDown() override { platform::host::SetMessageBoxFrameObserver(nullptr); }

  // Runs act once on the first frame each new box shows.
  void OnEachBox(std::function<void(const MessageBoxFrame&)> act) {
    platform::host::SetMessageBoxFrameObserver(
        [act = std::move(act), seen = uint32_t{0}](const MessageBoxFrame& frame) mutable {
          if (frame.sdlWindowId == seen) return;
          seen = frame.sdlWindowId;
          act(frame);
        });
  }

  // What the X server shows of the box's text area, above its buttons.
  static std::vector<uint32_t> CaptureText(const MessageBoxFrame& frame, int* width) {
    SDL_Window* window = SDL_GetWindowFromID(frame.sdlWindowId);
    int height = 0;
    SDL_GetWindowSize(window, width, &height);
    std::vector<uint32_t> pixels;
    std::string error;
    EXPECT_TRUE(CaptureWindowArea(window, 0, 0, *width, frame.buttons.front().top - 12, &pixels, &error)) << error;
    return pixels;
  }
};

enum class Act {
  kEnter,
  kEscape,
  kClose,
  kClickFirst,
  kClickSecond,
  kClickThird,
  kRightThenEnter,
  kHeldEnterThenEscape
};

TEST_F(MessageBoxOnScreen, EachTypeAnswersItsKeysClicksAndCloseBox) {
  using namespace platform;
  struct Case {
    uint32_t flags;
    Act act;
    int answer;
  };
  const Case cases[] = {
      {kMbOk, Act::kEnter, kIdOk},
      {kMbOk, Act::kEscape, kIdOk},
      {kMbOk | kMbIconHand, Act::kClose, kIdOk},
      {kMbOkCancel, Act::kEnter, kIdOk},
      {kMbOkCancel | kMbIconExclamation, Act::kEscape, kIdCancel},
      {kMbOkCancel, Act::kClickSecond, kIdCancel},
      {kMbYesNo | kMbIconQuestion, Act::kClickFirst, kIdYes},
      {kMbYesNo, Act::kEscape, kIdNo},
      {kMbYesNo, Act::kClose, kIdNo},
      {kMbYesNo, Act::kRightThenEnter, kIdNo},
      // A key held since before the box repeats into it: only a new press answers.
      {kMbYesNo, Act::kHeldEnterThenEscape, kIdNo},
      {kMbYesNoCancel | kMbIconAsterisk, Act::kEnter, kIdYes},
      {kMbYesNoCancel, Act::kClickSecond, kIdNo},
      {kMbYesNoCancel, Act::kClickThird, kIdCancel},
      {kMbYesNoCancel, Act::kEscape, kIdCancel},
      {kMbYesNoCancel, Act::kClose, kIdCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", act " << static_cast<int>(c.act));
    bool shown = false;
    OnEachBox([&](const MessageBoxFrame& frame) {
      shown = true;
      const uint32_t id = frame.sdlWindowId;
      switch (c.act) {
        case Act::kEnter:
          return PushKey(id, SDLK_RETURN);
        case Act::kEscape:
          return PushKey(id, SDLK_ESCAPE);
        case Act::kClose:
          return PushClose(id);
        case Act::kClickFirst:
        case Act::kClickSecond:
        case Act::kClickThird: {
          const size_t index = static_cast<size_t>(c.act) - static_cast<size_t>(Act::kClickFirst);
          ASSERT_LT(index, frame.buttons.size());
          return PushClick(id, frame.buttons[index]);
        }
        case Act::kRightThenEnter:
          PushKey(id, SDLK_RIGHT);
          return PushKey(id, SDLK_RETURN);
        case Act::kHeldEnterThenEscape:
          PushKey(id, SDLK_RETURN, true);
          return PushKey(id, SDLK_ESCAPE);
      }
    });
    EXPECT_EQ(ShowMessageBox("ゲームを終了しますか？", "Vorlent", c.flags), c.answer);
    EXPECT_TRUE(shown) << "the answer came without a box";
  }
}

TEST_F(MessageBoxOnScreen, JapaneseTextIsDrawnInGlyphs) {
  // Two texts of as many full-width characters lay out alike: only their glyphs tell them apart
  // (a face without them would draw the same stand-in for every character of both).
  const char* texts[] = {"ゲームを終了しますか", "設定を保存出来ません"};
  std::vector<uint32_t> shown[2];
  int widths[2] = {};
  for (int i = 0; i < 2; ++i) {
    OnEachBox([&](const MessageBoxFrame& frame) {
      shown[i] = CaptureText(frame, &widths[i]);
      PushKey(frame.sdlWindowId, SDLK_RETURN);
    });
    EXPECT_EQ(platform::ShowMessageBox(texts[i], "Vorlent", platform::kMbOk), platform::kIdOk);
  }
  ASSERT_FALSE(shown[0].empty());
  ASSERT_EQ(widths[0], widths[1]);
  ASSERT_EQ(shown[0].size(), shown[1].size());
  size_t dark = 0;
  size_t differing = 0;
  for (size_t i = 0; i < shown[0].size(); ++i) {
    const uint32_t p = shown[0][i];
    if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100) ++dark;
    if (p != shown[1][i]) ++differing;
  }
  EXPECT_GT(dark, 200u) << "the text area is blank";
  EXPECT_GT(differing, 200u) << "two texts look the same";
}

TEST_F(MessageBoxOnScreen, ABoxAskedForByAnotherThreadIsShownByTheMainThread) {
  std::string shownText;
  OnEachBox([&](const MessageBoxFrame& frame) {
    shownText = frame.text;
    PushKey(frame.sdlWindowId, SDLK_ESCAPE);
  });
  // The asking thread does not wait for the main thread: it gets the default answer at once.
  auto asked = std::async(std::launch::async, [] {
    return platform::ShowMessageBox("作業用メモリの確保に失敗しました。", "エラー", platform::kMbYesNo);
  });
  ASSERT_EQ(asked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(asked.get(), platform::kIdYes);
  EXPECT_TRUE(shownText.empty()) << "shown before the main thread looked at its messages";
  platform::Message message;
  platform::PeekAppMessage(&message);
  EXPECT_EQ(shownText, "作業用メモリの確保に失敗しました。");
}

TEST_F(MessageBoxOnScreen, BoxIsCentredOverTheGameWindowAsItsDialog) {
  const platform::WindowHandle game = ShowGameWindow();
  ASSERT_NE(game, 0u);
  SDL_Window* gameWindow = platform::host::Find(game)->sdl;
  bool centred = false;
  bool dialog = false;
  std::string type;
  OnEachBox([&](const MessageBoxFrame& frame) {
    SDL_Window* box = SDL_GetWindowFromID(frame.sdlWindowId);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(box, &x, &y);
    SDL_GetWindowSize(box, &w, &h);
    const platform::Rect owner = platform::GetWindowRect(game);
    centred = std::abs((x + w / 2) - (owner.left + owner.right) / 2) <= 1 &&
              std::abs((y + h / 2) - (owner.top + owner.bottom) / 2) <= 1;
    dialog = IsTransientFor(box, gameWindow);
    type = WindowTypeOf(box);
    PushKey(frame.sdlWindowId, SDLK_RETURN);
  });
  // A game window between the parts of a frame cannot take the box: it gets a window of its own.
  platform::host::Find(game)->sceneUnderWay = true;
  EXPECT_EQ(platform::ShowMessageBox("セーブしますか？", "Vorlent", platform::kMbYesNo), platform::kIdYes);
  EXPECT_TRUE(centred);
  EXPECT_TRUE(dialog);
  EXPECT_EQ(type, "_NET_WM_WINDOW_TYPE_DIALOG");
  platform::DestroyHostWindow(game);
}

// With a shown game window the box is drawn inside it, over its picture: no window of its own
// comes up, Enter gives the first button's answer and Escape the cancel (or no) answer.
TEST_F(MessageBoxOnScreen, BoxIsDrawnInsideTheGameWindow) {
  const platform::WindowHandle game = ShowGameWindow();
  ASSERT_NE(game, 0u);
  SDL_Window* gameWindow = platform::host::Find(game)->sdl;
  const uint32_t gameId = SDL_GetWindowID(gameWindow);
  bool ownWindow = false;
  OnEachBox([&](const MessageBoxFrame&) { ownWindow = true; });
  struct Case {
    SDL_Keycode key;
    int answer;
  };
  for (const Case& c : {Case{SDLK_RETURN, platform::kIdYes}, Case{SDLK_ESCAPE, platform::kIdNo}}) {
    std::vector<uint32_t> shown;
    int frames = 0;
    platform::SetDialogFrameObserver([&](const platform::DialogFrameSeen& frame) {
      EXPECT_EQ(frame.sdlWindowId, gameId);
      if (++frames != 2) return;  // the first frame only measures the box
      std::string error;
      EXPECT_TRUE(CaptureWindowArea(gameWindow, 300, 250, 200, 100, &shown, &error)) << error;
      PushKey(gameId, c.key);
    });
    EXPECT_EQ(platform::ShowMessageBox("セーブしますか？", "Vorlent", platform::kMbYesNo), c.answer);
    platform::SetDialogFrameObserver(nullptr);
    // The window is black without a picture: the box's light face is what shows there.
    const auto light = std::count_if(shown.begin(), shown.end(), [](uint32_t pixel) {
      return (pixel & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 200 && ((pixel >> 16) & 0xFF) > 200;
    });
    EXPECT_GT(light, static_cast<long>(shown.size() / 2));
  }
  EXPECT_FALSE(ownWindow);
  platform::DestroyHostWindow(game);
}

}  // namespace
