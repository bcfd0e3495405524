// The input method through the window host, with SDL's video on its dummy driver: what the
// desktop reports while an entry field has it open becomes composition messages with CP932
// records, and nothing comes while it is closed.
#include "platform/input_method.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "platform/window_host.h"

namespace {

struct Seen {
  uint32_t message;
  platform::ImeComposition record;  // of a composition message with a record
  intptr_t parts;
};

class InputMethod : public ::testing::Test {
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
    for (Uint32 id = 1; id < 16; ++id) {
      if (SDL_GetWindowFromID(id)) sdlWindow_ = id;
    }
  }
  void TearDown() override {
    platform::SetImeOpenStatus(window_, false);
    Drain();
    platform::DestroyHostWindow(window_);
    platform::StopVideo();
    if (saved_) {
      setenv("SDL_VIDEODRIVER", saved_->c_str(), 1);
    } else {
      unsetenv("SDL_VIDEODRIVER");
    }
  }
  void Typed(const char* utf8) const {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = sdlWindow_;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
  }
  void Editing(const char* utf8, int start, int length) const {
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    event.edit.windowID = sdlWindow_;
    std::strncpy(event.edit.text, utf8, sizeof event.edit.text - 1);
    event.edit.start = start;
    event.edit.length = length;
    SDL_PushEvent(&event);
  }
  // The messages of one gathering of the host's events.
  std::vector<Seen> Drain() const {
    std::vector<Seen> seen;
    platform::Message message;
    while (platform::PeekAppMessage(&message)) {
      Seen one{message.message, {}, message.lParam};
      if (message.message == WM_IME_COMPOSITION && message.wParam != 0) {
        EXPECT_TRUE(platform::GetComposition(message.wParam, &one.record));
      }
      if (message.message != WM_IME_NOTIFY) seen.push_back(one);
    }
    return seen;
  }

  platform::WindowHandle window_ = 0;
  Uint32 sdlWindow_ = 0;
  std::optional<std::string> saved_;
};

std::string Sjis(const char* utf8) { return platform::Sjis(utf8); }

TEST_F(InputMethod, LettersTypedInOneTurnComeAsOneFinishedCompositionOnlyWhileOpen) {
  Typed("a");
  EXPECT_TRUE(Drain().empty()) << "closed: nothing comes";
  platform::SetImeOpenStatus(window_, true);
  Typed("港");
  Typed("😀");  // no CP932 form: dropped
  Typed("に");
  const std::vector<Seen> seen = Drain();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].message, WM_IME_STARTCOMPOSITION);
  EXPECT_EQ(seen[1].message, WM_IME_COMPOSITION);
  EXPECT_EQ(seen[1].parts, GCS_RESULTSTR | GCS_RESULTCLAUSE);
  EXPECT_EQ(seen[1].record.text, Sjis("港に"));
  EXPECT_EQ(seen[2].message, WM_IME_ENDCOMPOSITION);
}

TEST_F(InputMethod, AComposedTextCarriesItsCursorAndTheMarkedClause) {
  platform::SetImeOpenStatus(window_, true);
  Drain();
  Editing("みなと", 3, 0);
  // Converting: the desktop marks the clause being converted; a dropped character before it
  // moves the positions with it.
  Editing("😀港に", 1, 1);
  Typed("港に");
  Editing("", 0, 0);  // the composition window closes after the result
  const std::vector<Seen> seen = Drain();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].message, WM_IME_STARTCOMPOSITION);
  EXPECT_EQ(seen[1].record.text, Sjis("みなと"));
  EXPECT_EQ(seen[1].record.cursor, 3u);
  EXPECT_EQ(seen[1].record.clauses, (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(seen[2].record.text, Sjis("港に"));
  EXPECT_EQ(seen[2].record.cursor, 0u);
  EXPECT_EQ(seen[2].record.deltaStart, 0u);
  EXPECT_EQ(seen[2].record.clauses, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(seen[3].parts, GCS_RESULTSTR | GCS_RESULTCLAUSE);
  EXPECT_EQ(seen[3].record.text, Sjis("港に"));
  EXPECT_EQ(seen[4].message, WM_IME_ENDCOMPOSITION);

  // Emptied without a result: a clear, then the end.
  Editing("か", 1, 0);
  Editing("", 0, 0);
  const std::vector<Seen> cleared = Drain();
  ASSERT_EQ(cleared.size(), 4u);
  EXPECT_EQ(cleared[2].message, WM_IME_COMPOSITION);
  EXPECT_EQ(cleared[2].parts, 0);
  EXPECT_EQ(cleared[3].message, WM_IME_ENDCOMPOSITION);
}

}  // namespace
