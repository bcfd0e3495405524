/*
 * Counts down in ticks on the caller's clock; an answer or the last tick ends it.
 */
#include "frame/time_out.h"

#include <cstdio>

void CTimeOut::OnShown(uint64_t nowMs) {
  if (running_ || ended_) return;
  running_ = true;
  nextTickMs_ = nowMs + kTickMs;
}

void CTimeOut::Advance(uint64_t nowMs) {
  while (running_ && nowMs >= nextTickMs_) {
    nextTickMs_ += kTickMs;
    Tick();
  }
}

void CTimeOut::Tick() {
  // Tick 1 shows 15, tick 15 shows 1, tick 16 ends.
  if (countdown_ == 0) {
    End(0);
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%2u秒後に自動的に元に戻ります。", countdown_);
  text_ = text;
  --countdown_;
}

void CTimeOut::End(int result) {
  running_ = false;
  ended_ = true;
  result_ = result;
}
