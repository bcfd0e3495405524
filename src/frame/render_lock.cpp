#include "frame/render_lock.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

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

// The thread that may draw, once one is named, and whether another thread asked for a frame.
std::mutex g_mainMutex;
std::thread::id g_mainThread;
std::atomic<bool> g_hasMainThread{false};
std::atomic<bool> g_redrawPending{false};

bool IsOnMainThread() {
  if (!g_hasMainThread.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::mutex> lock(g_mainMutex);
  return std::this_thread::get_id() == g_mainThread;
}

}  // namespace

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
  if (!IsOnMainThread()) {
    // Only the main thread draws: note the request and wake it; its next pump draws.
    g_redrawPending.store(true, std::memory_order_release);
    platform::WakeMessageLoop();
    return true;
  }
  (*handler)();
  return true;
}

void SetMainThread() {
  std::lock_guard<std::mutex> lock(g_mainMutex);
  g_mainThread = std::this_thread::get_id();
  g_hasMainThread.store(true, std::memory_order_release);
}

bool ServePendingRedraw() {
  if (!g_redrawPending.exchange(false, std::memory_order_acq_rel)) return false;
  return CallRedrawHandler();
}
