// A host for a screen under test that forwards every service to the running program's; a test
// host derives from it and replaces only what the test watches or stands in for.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/glyph_font.h"
#include "ui/screen_host.h"

// Passes each call with its arguments unchanged to the engine's host and hands back that host's
// result, so a screen given this object gets the services it has in the program. A derived class
// overrides single services and can still call engine_ from its override to let the real work
// happen too, for example counting a Redraw before forwarding it. The object keeps no state
// besides that reference.
class ForwardingScreenHost : public IScreenHost {
 public:
  void Redraw() override { engine_.Redraw(); }
  void RedrawAtOnce() override { engine_.RedrawAtOnce(); }
  bool IsDrawingReady() override { return engine_.IsDrawingReady(); }
  CCriticalSection& GetRenderLock() override { return engine_.GetRenderLock(); }
  bool IsMainThread() override { return engine_.IsMainThread(); }
  platform::Point GetScreenSize() override { return engine_.GetScreenSize(); }
  platform::Point WindowToLogical(platform::Point client) override { return engine_.WindowToLogical(client); }
  platform::Point LogicalToWindow(platform::Point logical) override { return engine_.LogicalToWindow(logical); }
  uint32_t GetTime() override { return engine_.GetTime(); }
  bool PumpWaitTurn() override { return engine_.PumpWaitTurn(); }
  void WaitForChange(uint32_t timeoutMs) override { engine_.WaitForChange(timeoutMs); }
  uint32_t CountArrivals() override { return engine_.CountArrivals(); }
  void Wake() override { engine_.Wake(); }
  bool IsWatched() override { return engine_.IsWatched(); }
  void NoteState(std::string_view name, std::string_view detail) override { engine_.NoteState(name, detail); }
  void WaitNextFrame() override { engine_.WaitNextFrame(); }
  int ShowError(const std::string& text, uint32_t flags) override { return engine_.ShowError(text, flags); }
  void ShowScriptError(const std::string& message) override { engine_.ShowScriptError(message); }
  CAppTask* GetTaskList() override { return engine_.GetTaskList(); }
  std::unique_ptr<CGlyphFont> MakeFont(int32_t cell) override { return engine_.MakeFont(cell); }

 protected:
  // Bound when the object is constructed and fixed from then on, since a reference cannot be
  // reseated; the host it names must outlive this object.
  IScreenHost& engine_ = EngineScreenHost();
};
