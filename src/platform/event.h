// Events that threads wait on: manual reset (stays set until Reset) or auto reset (one waiter
// takes the signal and clears it). All events share one process-wide mutex and condition
// variable, which keeps waiting on several events at once simple; events are set rarely.
#pragma once
#include <cstdint>
#include <initializer_list>

class CEvent {
 public:
  static constexpr uint32_t kInfinite = 0xFFFFFFFFu;
  static constexpr int kTimeout = -1;

  explicit CEvent(bool manualReset, bool initiallySet = false);
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;

  // True when signalled within the time-out (milliseconds; kInfinite waits for ever).
  bool Wait(uint32_t timeoutMs = kInfinite);

  // Waits until any of the events is set; returns its index, or kTimeout.
  static int WaitAny(std::initializer_list<CEvent*> events, uint32_t timeoutMs = kInfinite);

 private:
  bool manualReset_;
  bool set_;
};
