// A screen's host under test: the running program's host for everything, except that the
// screen's animations run on the test's own task list and the frames the screen asks for are
// counted, so that a test can tell that a screen left alone asked for none.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/glyph_font.h"
#include "ui/screen_host.h"

class TestScreenHost final : public IScreenHost {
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

 private:
  IScreenHost& engine_ = EngineScreenHost();
  CAppTask* tasks_;
  std::atomic<uint32_t> redraws_{0};
};
