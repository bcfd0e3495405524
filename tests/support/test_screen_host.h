// A screen's host under test: the running program's host for everything, except that the
// screen's animations run on the test's own task list and the frames the screen asks for are
// counted, so that a test can tell that a screen left alone asked for none.
#pragma once
#include <atomic>
#include <cstdint>

#include "support/forwarding_screen_host.h"

class TestScreenHost final : public ForwardingScreenHost {
 public:
  explicit TestScreenHost(CAppTask* tasks) : tasks_(tasks) {}

  // Frames asked for (Redraw and RedrawAtOnce), from any thread.
  uint32_t CountRedraws() const { return redraws_.load(); }

  void Redraw() override {
    ++redraws_;
    engine_.Redraw();
  }
  void RedrawAtOnce() override {
    ++redraws_;
    engine_.RedrawAtOnce();
  }
  CAppTask* GetTaskList() override { return tasks_; }

 private:
  CAppTask* tasks_;
  std::atomic<uint32_t> redraws_{0};
};
