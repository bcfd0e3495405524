#include "platform/window_manager_probe.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform::host {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The manager announces itself on the root window, as the desktops' shared window-manager hints ask:
// _NET_SUPPORTING_WM_CHECK names a window of its own that carries the same property. A stale
// property left by a manager that ended names a window that is gone.
Window SupportingWindow(Display* display, Window window, Atom check) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data) {
    found = *reinterpret_cast<Window*>(data);
  }
  if (data) XFree(data);
  return found;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool X11HasWindowManager(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  const Window root = DefaultRootWindow(display);
  const Window manager = SupportingWindow(display, root, check);
  if (manager == 0) return false;
  // A window that no longer exists makes the server answer with an error, which is ours to
  // swallow here rather than the default handler's (it ends the program).
  XSync(display, False);
  auto* const previous = XSetErrorHandler(IgnoreXError);
  const Window self = SupportingWindow(display, manager, check);
  XSync(display, False);
  XSetErrorHandler(previous);
  return self == manager;
}
#endif

}  // namespace

bool HasWindowManager(SDL_Window* window) {
  if (!window) return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return X11HasWindowManager(info.info.x11.display);
#endif
  return true;
}

}  // namespace platform::host
