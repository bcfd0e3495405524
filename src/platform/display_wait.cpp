#include "platform/display_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "platform/window_host.h"
// After the engine's headers: Xlib's macros would rename some of their names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform::host {

DisplayWait::DisplayWait() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

DisplayWait::~DisplayWait() {
  if (wakeFd_ >= 0) close(wakeFd_);
}

void DisplayWait::Attach(SDL_Window* window) {
  if (Active() || wakeFd_ < 0 || !window) return;
  SDL_SysWMinfo system;
  SDL_VERSION(&system.version);
  if (!SDL_GetWindowWMInfo(window, &system) || system.subsystem != SDL_SYSWM_X11 || !system.info.x11.display) return;
  display_ = system.info.x11.display;
  active_.store(true, std::memory_order_release);
}

void DisplayWait::Detach() {
  active_.store(false, std::memory_order_release);
  display_ = nullptr;
}

void DisplayWait::Wake() {
  const uint64_t one = 1;
  // A full counter (it never is: each wait empties it) still wakes the wait.
  while (write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

bool DisplayWait::TakeWake() {
  uint64_t count = 0;
  return read(wakeFd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

void DisplayWait::Wait(uint32_t timeoutMs) {
  auto* display = static_cast<Display*>(display_);
  SDL_PumpEvents();
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  if (TakeWake()) return;
  // Events that Xlib read in passing after SDL took its own are not on the connection any more.
  if (XEventsQueued(display, QueuedAlready) > 0) return;
  XFlush(display);
  using namespace std::chrono;
  const auto end = steady_clock::now() + milliseconds(timeoutMs);
  pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  for (;;) {
    int timeout = -1;
    if (timeoutMs != kWaitForever) {
      const auto left = ceil<milliseconds>(end - steady_clock::now()).count();
      if (left <= 0) break;
      timeout = static_cast<int>(std::min<int64_t>(left, INT_MAX));
    }
    // A time-out is looked at again (poll may end a little early). A signal ends the wait: SDL
    // turns the end of the program asked for by one into an event when it is next pumped.
    if (poll(watched, 2, timeout) != 0) break;
  }
  TakeWake();
}

DisplayWait& MainWait() {
  static DisplayWait* wait = new DisplayWait;  // lives as long as the threads that may wake it
  return *wait;
}

}  // namespace platform::host
