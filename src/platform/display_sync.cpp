/*
 * Makes an XSync round trip on an X11 window's connection; for a null window or elsewhere it does
 * nothing.
 */
#include "platform/display_sync.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform::host {

void WaitForDisplayServer(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the caller's version filled in first.
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    XSync(info.info.x11.display, False);
  }
#else
  (void)window;
#endif
}

}  // namespace platform::host
