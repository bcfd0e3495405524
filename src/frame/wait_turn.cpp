#include "frame/wait_turn.h"

#include "frame/event_manager.h"
#include "frame/win_app.h"
#include "platform/clock.h"

bool PumpWaitTurn(AppRequests requests) {
  if (CWinApp* app = GetApp(); app && !app->PumpMessage()) return false;
  platform::SleepMs(0);
  if (requests == AppRequests::kServe) ProcessAppRequests();
  return true;
}

void WaitNextFrame(uint32_t milliseconds) { platform::SleepMs(milliseconds); }
