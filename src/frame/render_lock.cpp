#include "frame/render_lock.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/window_host.h"

namespace {

using Handler = std::shared_ptr<const std::function<void()>>;

// The handler is copied out under this mutex and called outside it, so that a redraw never runs
// while the registration is locked (the graphics layer clears it while it holds the render lock).
std::mutex& HandlerMutex() {
  static std::mutex mutex;
  return mutex;
}

Handler& HandlerSlot() {
  static Handler handler;
  return handler;
}

Handler CurrentHandler() {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  return HandlerSlot();
}

// The thread that may draw, once one is named; whether a frame was asked for; whether the main
// thread changed something in it, and since when.
std::mutex g_mainMutex;
std::thread::id g_mainThread;
std::atomic<bool> g_hasMainThread{false};
std::atomic<bool> g_redrawPending{false};
std::atomic<bool> g_holdsSetUp{false};
std::atomic<uint32_t> g_setUpSince{0};

bool IsOnMainThread() {
  if (!g_hasMainThread.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::mutex> lock(g_mainMutex);
  return std::this_thread::get_id() == g_mainThread;
}

// Draws on the calling (main) thread. The request is cleared first, so that one made while
// drawing asks for the next frame.
bool DrawNow(const Handler& handler) {
  g_holdsSetUp.store(false, std::memory_order_relaxed);
  g_redrawPending.store(false, std::memory_order_release);
  (*handler)();
  return true;
}

}  // namespace

bool IsMainThread() { return IsOnMainThread(); }

CCriticalSection& GetRenderLock() {
  static CCriticalSection lock;
  return lock;
}

void SetRedrawHandler(std::function<void()> redraw) {
  Handler handler = redraw ? std::make_shared<const std::function<void()>>(std::move(redraw)) : nullptr;
  std::lock_guard<std::mutex> lock(HandlerMutex());
  HandlerSlot().swap(handler);
  // The previous handler is released here or by the last pass still holding a copy.
}

bool IsDrawingReady() { return CurrentHandler() != nullptr; }

bool CallRedrawHandler() {
  const Handler handler = CurrentHandler();
  if (!handler) return false;
  if (!g_hasMainThread.load(std::memory_order_acquire)) return DrawNow(handler);
  if (!IsOnMainThread()) {
    g_redrawPending.store(true, std::memory_order_release);
    platform::WakeMessageLoop();
    return true;
  }
  // The first change of the main thread starts the hold of what it sets up.
  if (!g_holdsSetUp.load(std::memory_order_relaxed)) {
    g_setUpSince.store(platform::Now(), std::memory_order_relaxed);
    g_holdsSetUp.store(true, std::memory_order_relaxed);
  }
  g_redrawPending.store(true, std::memory_order_release);
  return true;
}

bool RedrawAtOnce() {
  const Handler handler = CurrentHandler();
  if (!handler) return false;
  if (!IsOnMainThread()) return CallRedrawHandler();
  return DrawNow(handler);
}

void SetMainThread() {
  std::lock_guard<std::mutex> lock(g_mainMutex);
  g_mainThread = std::this_thread::get_id();
  g_hasMainThread.store(true, std::memory_order_release);
}

void ForgetMainThread() {
  std::lock_guard<std::mutex> lock(g_mainMutex);
  g_hasMainThread.store(false, std::memory_order_release);
  g_mainThread = std::thread::id();
}

bool ServePendingRedraw() {
  if (!g_redrawPending.load(std::memory_order_acquire) || !IsOnMainThread()) return false;
  const Handler handler = CurrentHandler();
  if (!handler) {
    // Nothing can draw it any more.
    g_holdsSetUp.store(false, std::memory_order_relaxed);
    g_redrawPending.store(false, std::memory_order_release);
    return false;
  }
  return DrawNow(handler);
}

bool IsRedrawPending() { return g_redrawPending.load(std::memory_order_acquire); }

bool ServeRedrawBetweenSteps() {
  if (!g_redrawPending.load(std::memory_order_acquire) || !IsOnMainThread()) return false;
  if (g_holdsSetUp.load(std::memory_order_relaxed) &&
      !platform::HasElapsed(platform::Now(), g_setUpSince.load(std::memory_order_relaxed), kSetUpHoldMs)) {
    return false;
  }
  return ServePendingRedraw();
}
