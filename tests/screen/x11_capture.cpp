/*
 * Reads a window's pixels and its window manager properties back from the X server. Each public
 * function first has X11WindowOf turn the SDL window into SDL's own display connection and X
 * window id, and gives up with false or an empty string when there is none. Nothing is kept
 * between calls.
 */
#include "x11_capture.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

bool X11WindowOf(SDL_Window* window, Display** display, Window* x11) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks this version and fails if it is not filled in first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *x11 = info.info.x11.window;
  return true;
}

}  // namespace

bool CaptureWindowArea(SDL_Window* window, int x, int y, int width, int height, std::vector<uint32_t>* pixels,
                       std::string* error) {
  Display* display = nullptr;
  Window x11 = 0;
  if (!X11WindowOf(window, &display, &x11)) {
    *error = "the window is not an X11 window";
    return false;
  }
  // Sends the requests still queued and waits until the server has handled them, so the image
  // includes drawing already issued; False leaves the events for SDL.
  XSync(display, False);
  XImage* image =
      XGetImage(display, x11, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) {
    *error = "XGetImage failed";
    return false;
  }
  // Row by row without padding: at width 10, column 3 of row 2 lands at index 23.
  pixels->resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      (*pixels)[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] =
          static_cast<uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF);
    }
  }
  XDestroyImage(image);
  return true;
}

bool IsTransientFor(SDL_Window* window, SDL_Window* owner) {
  Display* display = nullptr;
  Window dialog = 0;
  Window ownerX11 = 0;
  if (!X11WindowOf(window, &display, &dialog) || !X11WindowOf(owner, &display, &ownerX11)) return false;
  Window marked = 0;
  return XGetTransientForHint(display, dialog, &marked) && marked == ownerX11;
}

std::string WindowTypeOf(SDL_Window* window) {
  Display* display = nullptr;
  Window x11 = 0;
  if (!X11WindowOf(window, &display, &x11)) return {};
  Atom actualType = 0;
  int actualFormat = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  std::string type;
  // Length 1 reads just the first type of a list; Xlib returns format-32 items as longs, hence the
  // Atom cast.
  if (XGetWindowProperty(display, x11, property, 0, 1, False, XA_ATOM, &actualType, &actualFormat, &count, &left,
                         &data) == Success &&
      data && count == 1 && actualFormat == 32) {
    if (char* name = XGetAtomName(display, *reinterpret_cast<Atom*>(data))) {
      type = name;
      XFree(name);
    }
  }
  if (data) XFree(data);
  return type;
}
