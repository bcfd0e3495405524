#include "frame/wait_turn.h"

#include <algorithm>
#include <vector>

#include "frame/event_manager.h"
#include "frame/win_app.h"
#include "platform/clock.h"
#include "platform/window_host.h"

static_assert(kNoDeadline == platform::kWaitForever);

namespace {

// The moments given to WakeAt that have not come yet (a handful at most).
std::vector<uint32_t>& WakeMoments() {
  static std::vector<uint32_t> moments;
  return moments;
}

// The time-out shortened to the first moment still to come. A moment that came since the last
// block is forgotten and gives 0: the loop looks once more at what changed then.
uint32_t UntilFirstMoment(uint32_t timeoutMs) {
  std::vector<uint32_t>& moments = WakeMoments();
  if (moments.empty()) return timeoutMs;
  const uint32_t now = GetTime();
  const size_t before = moments.size();
  std::erase_if(moments, [now](uint32_t moment) { return platform::Elapsed(moment, now) <= 0; });
  if (moments.size() != before) return 0;
  for (uint32_t moment : moments) {
    timeoutMs = std::min(timeoutMs, static_cast<uint32_t>(platform::Elapsed(moment, now)));
  }
  return timeoutMs;
}

}  // namespace

bool PumpWaitTurn(AppRequests requests) {
  if (CWinApp* app = GetApp(); app && !app->PumpMessage()) return false;
  if (requests == AppRequests::kServe) ProcessAppRequests();
  return true;
}

void WaitForChange(uint32_t timeoutMs) {
  timeoutMs = UntilFirstMoment(timeoutMs);
  if (timeoutMs == 0) return;
  if (CWinApp* app = GetApp()) app->WaitMessage(timeoutMs);
}

void WakeAt(uint32_t time) { WakeMoments().push_back(time); }

void WaitNextFrame(uint32_t milliseconds) { WaitForChange(milliseconds); }
