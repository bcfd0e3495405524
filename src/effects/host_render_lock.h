// The render lock of a screen host held for a scope, where there is drawing to guard against: the
// task thread steps sprites and the main thread draws them under it.
#pragma once
#include <optional>

#include "platform/critical_section.h"
#include "ui/screen_host.h"

class HostRenderLock {
 public:
  explicit HostRenderLock(IScreenHost& host) {
    if (host.IsDrawingReady()) lock_.emplace(host.GetRenderLock());
  }

 private:
  std::optional<CSectionLock> lock_;
};
