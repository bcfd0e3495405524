// Waiting for the display server to have taken all the program asked of it so far: what another
// program reads from the server afterwards (a test's screenshot) shows it.
#pragma once

struct SDL_Window;

namespace platform::host {

// X11: a round trip on the window's connection. Other desktops: nothing to wait for here.
void WaitForDisplayServer(SDL_Window* window);

}  // namespace platform::host
