#include "frame/window_fit.h"

#include <algorithm>

#include "frame/screen_sizes.h"

ScreenSize LargestClient(const DesktopRoom& room) {
  return ScreenSize{std::max(0, room.workArea.Width() - room.frame.left - room.frame.right),
                    std::max(0, room.workArea.Height() - room.frame.top - room.frame.bottom - room.band)};
}

platform::Rect CentredWindow(const DesktopRoom& room, ScreenSize client) {
  const ScreenSize inside{room.workArea.Width() - room.frame.left - room.frame.right,
                          room.workArea.Height() - room.frame.top - room.frame.bottom};
  const int32_t height = room.band + client.height;
  // Halves rounded down on both sides, as the window's own middle is taken: from one width to the
  // next the middle stays on the same pixel, and so does what is drawn at it.
  const int32_t x = room.workArea.left + room.frame.left + std::max(0, inside.width / 2 - client.width / 2);
  const int32_t y = room.workArea.top + room.frame.top + std::max(0, inside.height / 2 - height / 2);
  return platform::Rect{x, y, x + client.width, y + height};
}
