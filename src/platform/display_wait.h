// The main thread's wait for the display or a wake-up, without a trip through the X server. SDL
// wakes a thread blocked in SDL_WaitEvent by sending an event to its own window through the
// server, which costs both threads reads and writes on the display's connection each time, and
// the task thread wakes the main thread tens of times a second while something moves. On X11 the
// main thread waits on the display's connection and a counter of ours (an eventfd) together
// instead; other video drivers keep SDL's own wait and wake-up.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>

namespace platform::host {

class DisplayWait {
 public:
  DisplayWait();
  ~DisplayWait();
  DisplayWait(const DisplayWait&) = delete;
  DisplayWait& operator=(const DisplayWait&) = delete;

  // Main thread: takes the display connection of the window when the video driver is X11; the
  // wait and the wake-up below are then in use until Detach (at the end of the video).
  void Attach(SDL_Window* window);
  void Detach();
  // Any thread: whether Wait and Wake are in use.
  bool Active() const { return active_.load(std::memory_order_acquire); }

  // Any thread: ends the Wait in progress, or else the next one.
  void Wake();
  // Main thread: gathers the display's events into SDL's queue and returns at once when SDL holds
  // an event or a wake-up came; else blocks until the display has something to read, a wake-up
  // comes or timeoutMs have passed (the host's kWaitForever: no limit).
  void Wait(uint32_t timeoutMs);

 private:
  bool TakeWake();

  int wakeFd_ = -1;      // open for the whole run: a late Wake must never write to a reused number
  void* display_ = nullptr;  // the X display (Display*), while attached
  std::atomic<bool> active_{false};
};

// The host's one wait.
DisplayWait& MainWait();

}  // namespace platform::host
