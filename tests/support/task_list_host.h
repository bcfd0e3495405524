// A host for a screen under test: the running program's in everything but the task list, which
// is the test's own, so that the screen's animations run as the test's pumps run them. It counts
// the frames the screen asks for.
#pragma once
#include "graphics/glyph_font.h"
#include "ui/screen_host.h"

class TaskListHost final : public IScreenHost {
 public:
  explicit TaskListHost(CAppTask* tasks) : tasks_(tasks) {}

  void Redraw() override {
    ++redraws;
    engine_.Redraw();
  }
  void RedrawAtOnce() override {
    ++redraws;
    engine_.RedrawAtOnce();
  }
  bool IsDrawingReady() override { return engine_.IsDrawingReady(); }
  CCriticalSection& GetRenderLock() override { return engine_.GetRenderLock(); }
  platform::Point GetScreenSize() override { return engine_.GetScreenSize(); }
  platform::Point WindowToLogical(platform::Point client) override { return engine_.WindowToLogical(client); }
  platform::Point LogicalToWindow(platform::Point logical) override { return engine_.LogicalToWindow(logical); }
  uint32_t GetTime() override { return engine_.GetTime(); }
  bool PumpWaitTurn() override { return engine_.PumpWaitTurn(); }
  void WaitForChange(uint32_t timeoutMs) override { engine_.WaitForChange(timeoutMs); }
  uint32_t CountArrivals() override { return engine_.CountArrivals(); }
  void WaitNextFrame() override { engine_.WaitNextFrame(); }
  int ShowError(const std::string& text, uint32_t flags) override { return engine_.ShowError(text, flags); }
  void ShowScriptError(const std::string& message) override { engine_.ShowScriptError(message); }
  CAppTask* GetTaskList() override { return tasks_; }
  std::unique_ptr<CGlyphFont> MakeFont(int32_t cell) override { return engine_.MakeFont(cell); }

  uint32_t redraws = 0;

 private:
  IScreenHost& engine_ = EngineScreenHost();
  CAppTask* tasks_;
};
