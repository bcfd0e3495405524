// What the redraw benchmarks share: whether they draw into a window (a display is there) or off
// screen in software, the 1280 x 720 window they draw into, and the end of an engine frame.
#pragma once
#include "platform/window_host.h"

namespace bench {

// True when a display is there and the video started: the benchmarks then present in a window.
bool UseWindow();
// A shown 1280 x 720 window with this title.
platform::WindowHandle MakeRedrawWindow(const char* title);
// Off screen, reads a pixel back so that the drawing has finished; in a window presenting did.
void FinishEngineFrame();

}  // namespace bench
