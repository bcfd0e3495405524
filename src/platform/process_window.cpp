#include "platform/process_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace platform {

namespace {

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The 32-bit items of a window's property of that type; empty when it has none.
std::vector<unsigned long> Property(Display* display, Window window, Atom name, Atom type) {
  std::vector<unsigned long> items;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (name != 0 &&
      XGetWindowProperty(display, window, name, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      actual == type && format == 32 && data) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

bool BelongsTo(Display* display, Window window, Atom pidAtom, int processId) {
  const std::vector<unsigned long> pid = Property(display, window, pidAtom, XA_CARDINAL);
  return pid.size() == 1 && pid[0] == static_cast<unsigned long>(processId);
}

// The process's topmost window: among the manager's clients (bottom to top) when there is a
// manager, else among the root's mapped children (bottom to top as well).
std::optional<Window> TopWindowOf(Display* display, int processId, bool* managed) {
  const Window root = DefaultRootWindow(display);
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == 0) return std::nullopt;
  const std::vector<unsigned long> clients =
      Property(display, root, XInternAtom(display, "_NET_CLIENT_LIST_STACKING", True), XA_WINDOW);
  *managed = !clients.empty();
  if (*managed) {
    for (auto it = clients.rbegin(); it != clients.rend(); ++it) {
      if (BelongsTo(display, *it, pidAtom, processId)) return static_cast<Window>(*it);
    }
    return std::nullopt;
  }
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::optional<Window> found;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
    for (unsigned int i = count; i-- > 0 && !found;) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
          BelongsTo(display, children[i], pidAtom, processId)) {
        found = children[i];
      }
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

void BringProcessWindowForward(int processId) {
  if (processId <= 0) return;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  // A window that goes away while it is looked at makes the server answer with an error, which
  // is ours to swallow rather than the default handler's (it ends the program).
  auto* const previous = XSetErrorHandler(IgnoreXError);
  bool managed = false;
  if (const std::optional<Window> window = TopWindowOf(display, processId, &managed)) {
    const Window root = DefaultRootWindow(display);
    if (managed) {
      // Asked as a pager would (source 2): the player's own request, which managers that refuse
      // applications the focus still grant.
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = *window;
      event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = 2;
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
      XRaiseWindow(display, *window);
      XSetInputFocus(display, *window, RevertToParent, CurrentTime);
    }
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
}

}  // namespace platform
