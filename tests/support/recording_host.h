// The screens' host in tests: the program's own for everything, but it counts the frames the
// screens ask for and gives a task list of the test's, so that a test sees a frame asked for that
// would not have looked different, and plays animations on its own clock.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ui/screen_host.h"

class RecordingScreenHost final : public IScreenHost {
 public:
  explicit RecordingScreenHost(CAppTask* tasks) : tasks_(tasks) {}

  void Redraw() override;
  void RedrawAtOnce() override;
  bool IsDrawingReady() override { return Engine().IsDrawingReady(); }
  CCriticalSection& GetRenderLock() override { return Engine().GetRenderLock(); }
  platform::Point GetScreenSize() override { return Engine().GetScreenSize(); }
  platform::Point WindowToLogical(platform::Point client) override { return Engine().WindowToLogical(client); }
  platform::Point LogicalToWindow(platform::Point logical) override { return Engine().LogicalToWindow(logical); }

  uint32_t GetTime() override { return Engine().GetTime(); }
  bool PumpWaitTurn() override { return Engine().PumpWaitTurn(); }
  void WaitForChange(uint32_t timeoutMs) override { Engine().WaitForChange(timeoutMs); }
  uint32_t CountArrivals() override { return Engine().CountArrivals(); }
  void WaitNextFrame() override { Engine().WaitNextFrame(); }

  int ShowError(const std::string& text, uint32_t flags) override { return Engine().ShowError(text, flags); }
  void ShowScriptError(const std::string& message) override { Engine().ShowScriptError(message); }

  CAppTask* GetTaskList() override { return tasks_; }
  std::unique_ptr<CGlyphFont> MakeFont(int32_t cell) override;

  // Frames asked for through the host so far: Redraw and RedrawAtOnce.
  int CountRedraws() const { return redraws_; }

 private:
  static IScreenHost& Engine() { return EngineScreenHost(); }

  CAppTask* tasks_;
  int redraws_ = 0;
};
