// The countdown over a full-screen test: the player confirms the new mode, or after fifteen
// seconds it is taken back as if cancelled. Time is given by the caller (milliseconds of any
// steady clock), so that the dialog host waits for NextTickMs instead of polling.
#pragma once
#include <cstdint>
#include <string>

class CTimeOut {
 public:
  static constexpr uint32_t kSeconds = 15;
  static constexpr uint32_t kTickMs = 1000;

  CTimeOut() = default;
  // The dialog came up: the first tick is one second later.
  void OnShown(uint64_t nowMs);
  // Runs the ticks that are due by now.
  void Advance(uint64_t nowMs);
  void Ok() { End(1); }
  void Cancel() { End(0); }

  bool IsEnded() const { return ended_; }
  int GetResult() const { return result_; }
  uint64_t NextTickMs() const { return nextTickMs_; }
  const std::string& GetText() const { return text_; }  // empty before the first tick

 private:
  void Tick();
  void End(int result);

  uint32_t countdown_ = kSeconds;
  bool running_ = false;
  bool ended_ = false;
  int result_ = 0;
  uint64_t nextTickMs_ = 0;
  std::string text_;
};
