// The program's host as a screen under test sees it: every service forwards to the running
// program's, except that the frames asked for are counted, animations may run on the test's task
// list, and fonts may be refused (null) or fail (CExecException) as a font that cannot be made does.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "frame/exceptions.h"
#include "graphics/glyph_font.h"
#include "ui/screen_host.h"

class CountingScreenHost final : public IScreenHost {
 public:
  void Redraw() override {
    ++redraws;
    host_.Redraw();
  }
  void RedrawAtOnce() override { host_.RedrawAtOnce(); }
  bool IsDrawingReady() override { return host_.IsDrawingReady(); }
  CCriticalSection& GetRenderLock() override { return host_.GetRenderLock(); }
  platform::Point GetScreenSize() override { return host_.GetScreenSize(); }
  platform::Point WindowToLogical(platform::Point client) override { return host_.WindowToLogical(client); }
  platform::Point LogicalToWindow(platform::Point logical) override { return host_.LogicalToWindow(logical); }
  uint32_t GetTime() override { return host_.GetTime(); }
  bool PumpWaitTurn() override { return host_.PumpWaitTurn(); }
  void WaitForChange(uint32_t timeoutMs) override { host_.WaitForChange(timeoutMs); }
  uint32_t CountArrivals() override { return host_.CountArrivals(); }
  void WaitNextFrame() override { host_.WaitNextFrame(); }
  int ShowError(const std::string& text, uint32_t flags) override { return host_.ShowError(text, flags); }
  void ShowScriptError(const std::string& message) override { host_.ShowScriptError(message); }
  CAppTask* GetTaskList() override { return tasks ? tasks : host_.GetTaskList(); }
  std::unique_ptr<CGlyphFont> MakeFont(int32_t cell) override {
    ++fontsAsked;
    if (fonts == Fonts::kRefused) return nullptr;
    if (fonts == Fonts::kFailing) throw CExecException("no font");
    return host_.MakeFont(cell);
  }

  uint32_t redraws = 0;
  uint32_t fontsAsked = 0;
  enum class Fonts { kMade, kRefused, kFailing };
  Fonts fonts = Fonts::kMade;
  CAppTask* tasks = nullptr;  // null: the program's

 private:
  IScreenHost& host_ = EngineScreenHost();
};
