#include "frame/wait_turn.h"

#include <algorithm>
#include <vector>

#include "frame/event_manager.h"
#include "frame/render_lock.h"
#include "frame/win_app.h"
#include "platform/clock.h"
#include "platform/window_host.h"

static_assert(kNoDeadline == platform::kWaitForever);

namespace {

// The work set to be done between frames (main thread only).
std::function<bool()>& WorkBetweenFrames() {
  static std::function<bool()> work;
  return work;
}

// One step of the work between frames, if any is set; true when a step ran.
bool RunWorkStep() {
  std::function<bool()>& work = WorkBetweenFrames();
  if (!work) return false;
  // Taken out while it runs: a step that waits (a picture's error box) must not run it again.
  std::function<bool()> step = std::move(work);
  work = nullptr;
  if (step()) work = std::move(step);
  return true;
}

// The time-out shortened to the application's first moment still to come. A moment that came
// since the last block is forgotten and gives 0: the loop looks once more at what changed then.
uint32_t UntilFirstMoment(CWinApp& app, uint32_t timeoutMs) {
  std::vector<uint32_t>& moments = app.GetWakeMoments();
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
  if (CWinApp* app = GetApp()) {
    app->SetEndSeen(!app->PumpMessage());
    if (app->IsEndSeen()) return false;
  }
  // The engine waits: the frame asked for, with whatever the pump's messages changed, is shown.
  ServePendingRedraw();
  if (requests == AppRequests::kServe) ProcessAppRequests();
  return true;
}

void WaitForChange(uint32_t timeoutMs) {
  CWinApp* app = GetApp();
  // Nothing to wait on; or the program ends, and nothing more may come to end a block.
  if (!app || app->IsEndSeen()) return;
  // What the loop changed since its last turn is on screen while it waits.
  ServePendingRedraw();
  if (RunWorkStep()) return;
  timeoutMs = UntilFirstMoment(*app, timeoutMs);
  if (timeoutMs != 0) app->WaitMessage(platform::RealWaitMs(timeoutMs));
}

void SetWorkBetweenFrames(std::function<bool()> step) { WorkBetweenFrames() = std::move(step); }

void ClearWorkBetweenFrames() { WorkBetweenFrames() = nullptr; }

void WakeAt(uint32_t time) {
  if (CWinApp* app = GetApp()) app->GetWakeMoments().push_back(time);
}

uint32_t CountArrivals() {
  CWinApp* app = GetApp();
  return app ? app->CountArrivals() : 0;
}

void WaitNextFrame(uint32_t milliseconds) { WaitForChange(milliseconds); }
