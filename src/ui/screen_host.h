// What the running program does for a screen besides holding the game's objects: it draws,
// keeps the time and the waits, tells the player of failures, runs tasks and makes fonts. A
// screen reaches these only through its context (screen_context.h); the engine's host forwards
// to the program, and a test may give its own to count or stand in for any of them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/window_host.h"

class CAppTask;
class CCriticalSection;
class CGlyphFont;

class IScreenHost {
 public:
  virtual ~IScreenHost() = default;

  // --- Drawing ---
  // Asks for a frame: it is drawn and presented where the loop next waits, so that everything a
  // handler changed shows at once.
  virtual void Redraw() = 0;
  // Draws and presents now, for a step that must be seen before the next one is drawn.
  virtual void RedrawAtOnce() = 0;
  // Whether drawing is possible: the render lock may be taken and a frame drawn.
  virtual bool IsDrawingReady() = 0;
  virtual CCriticalSection& GetRenderLock() = 0;
  // Whether the caller runs on the main thread (a part the task thread also steps reports its
  // failures differently there).
  virtual bool IsMainThread() = 0;
  // The logical screen's width and height in pixels.
  virtual platform::Point GetScreenSize() = 0;
  // A point of the window's client area on the logical screen, and back.
  virtual platform::Point WindowToLogical(platform::Point client) = 0;
  virtual platform::Point LogicalToWindow(platform::Point logical) = 0;

  // --- Time and waiting ---
  // The engine's clock in milliseconds.
  virtual uint32_t GetTime() = 0;
  // One turn of the message pump with the application's requests served: false once the
  // program is ending.
  virtual bool PumpWaitTurn() = 0;
  // Blocks until something arrives that may change what a wait waits for, or timeoutMs pass
  // (kNoDeadline of wait_turn.h: no limit).
  virtual void WaitForChange(uint32_t timeoutMs) = 0;
  // A count that moves whenever something reaches the main thread.
  virtual uint32_t CountArrivals() = 0;
  // The short pause a loop takes as it ends (at most a millisecond).
  virtual void WaitNextFrame() = 0;
  // From any thread: the main thread's WaitForChange returns, so that a screen waiting there
  // sees what another of its threads, or a sound coming to its end, has changed.
  virtual void Wake() = 0;

  // --- Telling the player ---
  // The error box over the game's window; its answer.
  virtual int ShowError(const std::string& text, uint32_t flags) = 0;
  // A script error: the running script's name and position with the message.
  virtual void ShowScriptError(const std::string& message) = 0;

  // --- Telling a test that watches the program ---
  // Whether a test watches the program's states (a frame record is on), so that a screen spends
  // nothing on a state no one reads.
  virtual bool IsWatched() = 0;
  // A state the screen reached (a name, and a detail), for a test that waits for it.
  virtual void NoteState(std::string_view name, std::string_view detail = {}) = 0;

  // --- Tasks and fonts ---
  // The task list that runs animations on the task thread (null without one).
  virtual CAppTask* GetTaskList() = 0;
  // A glyph font in the configured face at a cell of cell by cell pixels.
  virtual std::unique_ptr<CGlyphFont> MakeFont(int32_t cell) = 0;
};

// The host of the running program.
IScreenHost& EngineScreenHost();
