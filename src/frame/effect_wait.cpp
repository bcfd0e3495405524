/*
 * Waits for a point on the engine clock in turns: pump messages, look at the watched inputs, sleep
 * until something changes. A firing input travels as a thrown EVENT_SKIP, which Wait and
 * IsSkipRequested turn into 1; a direct caller of CheckSkip must catch it. The start time, flags
 * and parameter are set beforehand.
 */
#include "frame/effect_wait.h"

#include "frame/app_services.h"
#include "frame/event_manager.h"
#include "frame/input.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "platform/clock.h"

CEffectWait::CEffectWait() : document_(GetAppDocument()), input_(GetInput()) {}

bool CEffectWait::RequestPending() const {
  if (!(flags_ & kSkipOnRequest) || !document_) return false;
  const CEventManager* events = document_->GetEventManager();
  return events && events->Test(parameter_);
}

void CEffectWait::CheckSkip() {
  if (!input_) return;
  const auto pressed = [this](uint32_t flag, uint32_t code) {
    return (flags_ & flag) && input_->GetButton(code, false) != 0;
  };
  const auto wheelTurned = [this] {
    IMouse* mouse = input_->GetMouse();
    return (flags_ & kSkipOnWheel) && mouse && mouse->GetWheel() != 0;
  };
  if (pressed(kSkipOnDecide, CInput::kDecide) || pressed(kSkipOnCancel, CInput::kCancel) || wheelTurned() ||
      pressed(kSkipOnLatch, CInput::kLatch) || pressed(kSkipOnControl, CInput::kCtrl) ||
      pressed(kSkipOnShift, CInput::kShift)) {
    throw EVENT_SKIP;
  }
}

int CEffectWait::IsSkipRequested() {
  try {
    if (RequestPending()) return 1;
    CheckSkip();
  } catch (tagEVENT_SKIP) {
    return 1;
  }
  return 0;
}

int CEffectWait::Wait(uint32_t milliseconds, int checkRequests) {
  // The sum may wrap: start 0xFFFFFF00 plus 512 gives end 0x100, and at 0xFFFFFFF0 the signed
  // difference is still 272.
  const uint32_t end = startTime_ + milliseconds;
  try {
    for (;;) {
      const uint32_t now = GetTime();
      const int32_t remaining = platform::Elapsed(end, now);
      // Time is checked before the inputs: a wait of 0 ms returns 0 without pumping, even with a
      // skip key down.
      if (remaining <= 0) return 0;
      if (!PumpWaitTurn(checkRequests ? AppRequests::kServe : AppRequests::kLeave)) return 0;
      if (checkRequests && RequestPending()) throw EVENT_SKIP;
      CheckSkip();
      // Until the end, or sooner when something arrives that may skip the wait.
      const int32_t left = platform::Elapsed(end, GetTime());
      // The clock was read again because the pumped turn used up part of the time.
      if (left > 0) WaitForChange(static_cast<uint32_t>(left));
    }
  } catch (tagEVENT_SKIP) {
    return 1;
  }
}
