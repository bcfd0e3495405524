// The program's host for the system screens' tests, but with the test's task list (the open and
// close animations play on the test's clock) and a count of the frames the screens ask for.
#pragma once
#include <memory>
#include <string>

#include "graphics/glyph_font.h"
#include "ui/screen_host.h"

class TestScreenHost final : public IScreenHost {
 public:
  explicit TestScreenHost(CAppTask* tasks) : tasks_(tasks) {}

  void Redraw() override {
    ++redraws_;
    Engine().Redraw();
  }
  void RedrawAtOnce() override {
    ++redraws_;
    Engine().RedrawAtOnce();
  }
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
  std::unique_ptr<CGlyphFont> MakeFont(int32_t cell) override { return Engine().MakeFont(cell); }

  // Frames asked for so far (Redraw and RedrawAtOnce).
  int CountRedraws() const { return redraws_; }

 private:
  static IScreenHost& Engine() { return EngineScreenHost(); }

  CAppTask* tasks_;
  int redraws_ = 0;
};
