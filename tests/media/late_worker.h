// A notification player whose worker, woken by a notification the last sound left set, only gets
// the lock at the worst moment of the next open: after the open has set the reader back to the
// new sound's start, before it makes the new table. The test thread holds the lock from the
// notification on and lets it go there, then waits for the worker's refill or stop when the
// notification is still there to handle.
#pragma once
#include <cstdint>

#include "media/wave_sound.h"
#include "platform/event.h"

template <class NotifyPlayer>
class LateWorker final : public NotifyPlayer {
 public:
  // index: a quarter start (0-3) or the end (SoundNotifyLink::kEndEvent).
  void LeaveSet(int index) {
    this->lock_.Enter();
    holding_ = true;
    (index < SoundNotifyLink::kEndEvent ? this->link_.quarter[index] : this->link_.end).Set();
  }
  // After the open, whatever became of it.
  void LetGo() {
    if (!holding_) return;
    holding_ = false;
    this->lock_.Leave();
  }
  int SetNotifyPositions() override {
    if (holding_) {
      // Only the worker can set it from here on: this thread has made its own stop.
      handled_.Reset();
      const bool pending = this->link_.Pending();
      LetGo();
      if (pending) handled_.Wait();
    }
    return NotifyPlayer::SetNotifyPositions();
  }
  int RefillQuarter(uint32_t quarter) override {
    const int result = NotifyPlayer::RefillQuarter(quarter);
    handled_.Set();
    return result;
  }
  int StopBuffer() override {
    const int result = NotifyPlayer::StopBuffer();
    handled_.Set();
    return result;
  }

 private:
  bool holding_ = false;
  CEvent handled_{true};
};
