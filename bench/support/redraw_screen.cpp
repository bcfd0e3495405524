/*
 * Settles once per process whether drawing goes to a window, and ends a frame to suit: off screen,
 * a one-pixel read-back makes the pending drawing finish.
 */
#include "support/redraw_screen.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/direct3d_app.h"
#include "platform/win_constants.h"

namespace bench {

bool UseWindow() {
  // The static initialiser runs once, so the video start is tried at most once and a failure
  // stands for the rest of the process.
  static const bool window = [] {
    if (!std::getenv("DISPLAY")) return false;
    std::string error;
    return platform::StartVideo(&error);
  }();
  return window;
}

platform::WindowHandle MakeRedrawWindow(const char* title) {
  platform::WindowDescription description;
  description.titleUtf8 = title;
  description.width = 1280;
  description.height = 720;
  description.proc = platform::DefWindowProcedure;
  const platform::WindowHandle window = platform::CreateHostWindow(description);
  platform::ShowHostWindow(window, SW_SHOW);
  return window;
}

void FinishEngineFrame() {
  if (UseWindow()) return;  // presenting finished it
  uint8_t pixel[4];
  GetDirect3DApp()->GetDevice()->ReadPixels(platform::Rect{0, 0, 1, 1}, pixel, 4);
  benchmark::DoNotOptimize(pixel);
}

}  // namespace bench
