#include "frame/render_lock.h"

#include <memory>
#include <mutex>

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
  (*handler)();
  return true;
}
