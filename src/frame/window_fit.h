// Where the main window goes on the desktop when the game sizes it: with the desktop's frame (title
// bar and borders) around it, a window that fits shows whole, its title bar included, and the
// window-size slider offers no size that does not fit.
#pragma once
#include <cstdint>

#include "frame/screen_sizes.h"
#include "platform/window_host.h"

struct DesktopRoom {
  platform::Rect workArea;     // the display less its panels
  platform::FrameEdges frame;  // the desktop's frame around the window
  int32_t band = 0;            // the window's own menu band above its client area
};

// The largest client area whose window, band and frame included, fits the work area.
ScreenSize LargestClient(const DesktopRoom& room);

// The window's rectangle (its band included, the frame outside it) for a client area: centred in
// the work area with its frame, never left of or above the work area. Centred, a window keeps its
// middle from one size to the next, and so does a dialog drawn at the window's middle.
platform::Rect CentredWindow(const DesktopRoom& room, ScreenSize client);
