/*
 * Finds a program's window on the X server and plays mouse input into it through XTest. The
 * constructor opens the display and leaves a message in error_ if that or the extension fails; the
 * other methods share that one connection. A caller finds a window with WindowOf, then passes it
 * to Click or Move, which turn window coordinates into root ones before queueing events. Both need
 * an open display, so error() must be checked first.
 */
#include "x11_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <thread>

#include "program_run.h"

namespace bench {

struct XClient::Connection {
  Display* display = nullptr;
  Atom pidAtom = 0;
};

XClient::XClient() : connection_(std::make_unique<Connection>()) {
  connection_->display = XOpenDisplay(nullptr);
  if (!connection_->display) {
    error_ = "no X server (run under xvfb-run)";
    return;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(connection_->display, &event, &error, &major, &minor)) {
    error_ = "the X server has no XTest extension";
    return;
  }
  // False makes the server create the atom if no program has named it yet, so it can be looked up
  // before the measured program starts.
  connection_->pidAtom = XInternAtom(connection_->display, "_NET_WM_PID", False);
}

XClient::~XClient() {
  if (connection_->display) XCloseDisplay(connection_->display);
}

XClient& SharedXClient() {
  static XClient client;
  return client;
}

// Looks only at the root's direct children and takes the first that matches both the process and
// the viewable state. A window not yet mapped gives 0, so a caller can ask again until it appears.
unsigned long XClient::WindowOf(pid_t pid) {
  Display* display = connection_->display;
  if (!display) return 0;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    // Success is also returned for a window without the property, hence the tests on data and
    // items. Xlib hands back format 32 items as longs, even where a long has 64 bits, so the value
    // is read as unsigned long.
    if (XGetWindowProperty(display, children[i], connection_->pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &left, &data) == Success &&
        data && items == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
        found = children[i];
      }
    }
    // Xlib allocated the data, so it is freed for windows that do not match as well.
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

bool XClient::Size(unsigned long window, int* width, int* height) {
  XWindowAttributes attributes;
  if (!connection_->display || !XGetWindowAttributes(connection_->display, window, &attributes)) return false;
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

void XClient::ToRoot(unsigned long window, int x, int y, int* rootX, int* rootY) {
  Display* display = connection_->display;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, rootX, rootY, &child);
}

int64_t XClient::Click(unsigned long window, int x, int y, int holdMs) {
  Display* display = connection_->display;
  int rootX = 0, rootY = 0;
  ToRoot(window, x, y, &rootX, &rootY);
  XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  // Sends the press before the sleep; left in Xlib's buffer, it could reach the server together
  // with the release and the hold would vanish.
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  // The release is only queued so far. Taking the time before XSync keeps the server's round trip
  // out of it, so that wait counts towards the measured response.
  const int64_t released = NowNs();
  XSync(display, False);
  return released;
}

int64_t XClient::Move(unsigned long window, int x, int y) {
  Display* display = connection_->display;
  int rootX = 0, rootY = 0;
  ToRoot(window, x, y, &rootX, &rootY);
  XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
  const int64_t sent = NowNs();
  XSync(display, False);
  return sent;
}

void XClient::MoveToCorner() {
  Display* display = connection_->display;
  if (!display) return;
  XTestFakeMotionEvent(display, DefaultScreen(display), 0, 0, CurrentTime);
  XSync(display, False);
}

bool XClient::PointerIn(unsigned long window, int* x, int* y) {
  Display* display = connection_->display;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned mask = 0;
  // XQueryPointer also returns false when the pointer is on another screen than the window.
  return display && XQueryPointer(display, window, &root, &child, &rootX, &rootY, x, y, &mask);
}

}  // namespace bench
