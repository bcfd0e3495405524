#include "frame/wait_turn.h"

#include "frame/event_manager.h"
#include "frame/render_lock.h"
#include "frame/win_app.h"
#include "platform/clock.h"

bool PumpWaitTurn(AppRequests requests) {
  if (CWinApp* app = GetApp(); app && !app->PumpMessage()) return false;
  // The engine waits: the frame asked for, with whatever the pump's messages changed, is shown.
  ServePendingRedraw();
  platform::SleepMs(0);
  if (requests == AppRequests::kServe) ProcessAppRequests();
  return true;
}

void WaitNextFrame(uint32_t milliseconds) { platform::SleepMs(milliseconds); }
