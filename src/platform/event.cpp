#include "platform/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Both are never destroyed: when the process ends without shutting down (the X library calls
// exit from inside an event read once the display is gone), the task thread still waits on the
// signal, and destroying a condition variable that has a waiter blocks exit for ever.
std::mutex& EventMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::condition_variable& EventSignal() {
  static auto* signal = new std::condition_variable;
  return *signal;
}

}  // namespace

CEvent::CEvent(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}

void CEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(EventMutex());
    set_ = true;
  }
  EventSignal().notify_all();
}

void CEvent::Reset() {
  std::lock_guard<std::mutex> lock(EventMutex());
  set_ = false;
}

bool CEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(EventMutex());
  return set_;
}

bool CEvent::Wait(uint32_t timeoutMs) { return WaitAny({this}, timeoutMs) == 0; }

int CEvent::WaitAny(std::initializer_list<CEvent*> events, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(EventMutex());
  int signalled = kTimeout;
  auto takeOne = [&] {
    int index = 0;
    for (CEvent* event : events) {
      if (event->set_) {
        if (!event->manualReset_) event->set_ = false;
        signalled = index;
        return true;
      }
      ++index;
    }
    return false;
  };
  if (timeoutMs == kInfinite) {
    EventSignal().wait(lock, takeOne);
  } else {
    EventSignal().wait_for(lock, std::chrono::milliseconds(timeoutMs), takeOne);
  }
  return signalled;
}
