// Whether a window manager looks after the desktop's windows. Without one nobody acts on a
// window's requests to the manager (full screen, maximise): the window must be moved and sized
// by its own program.
#pragma once

struct SDL_Window;

namespace platform::host {

// True when the window's desktop has a window manager, or when that cannot be known (a desktop
// other than X11 always has one: its compositor).
bool HasWindowManager(SDL_Window* window);

}  // namespace platform::host
