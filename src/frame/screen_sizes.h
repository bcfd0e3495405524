// The sizes of the game's screen the configuration gives: the one it is drawn at, and those of the
// window and of the full screen.
#pragma once
#include <cstdint>

struct ScreenSize {
  int32_t width;
  int32_t height;
};

int32_t GetScreenChangeMode();
ScreenSize GetOriginalScreenSize();
ScreenSize GetWindowScreenSize();
ScreenSize GetFullScreenSize();
