#include "platform/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex& EventMutex() {
  static std::mutex mutex;
  return mutex;
}

std::condition_variable& EventSignal() {
  static std::condition_variable signal;
  return signal;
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
