// The render lock for one scope, taken only while drawing exists (without it there is no renderer
// to keep out). The task thread holds it already when it runs a task; the lock is re-entrant.
#pragma once
#include <optional>

#include "frame/render_lock.h"
#include "ui/screen_host.h"

class DrawingLock {
 public:
  explicit DrawingLock(IScreenHost& host) {
    if (host.IsDrawingReady()) lock_.emplace(host.GetRenderLock());
  }
  DrawingLock(const DrawingLock&) = delete;
  DrawingLock& operator=(const DrawingLock&) = delete;

 private:
  std::optional<CSectionLock> lock_;
};
