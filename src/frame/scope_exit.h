// Runs a clean-up when the scope ends, however it ends: normally, by return, or by an exception
// (the document's control codes and skips unwind through waiting loops and screens).
#pragma once
#include <exception>
#include <utility>

template <typename Cleanup>
class ScopeExit {
 public:
  explicit ScopeExit(Cleanup cleanup) : cleanup_(std::move(cleanup)), uncaught_(std::uncaught_exceptions()) {}
  // A clean-up may throw (a redraw can fail); while another exception is leaving the scope, the
  // one already in flight wins and the clean-up's is dropped.
  ~ScopeExit() noexcept(false) {
    if (!active_) return;
    if (std::uncaught_exceptions() == uncaught_) {
      cleanup_();
      return;
    }
    try {
      cleanup_();
    } catch (...) {
    }
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

  // The clean-up will not run.
  void Release() { active_ = false; }

 private:
  Cleanup cleanup_;
  int uncaught_;
  bool active_ = true;
};
