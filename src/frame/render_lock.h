// The render lock and the drawing hooks that the task pass and the screens use before the
// graphics layer exists. The render lock guards the draw list and the renderer while drawing,
// during a device reset and during task runs. Lock order where several are held: the task-list
// lock, then the render lock, then a sprite's or the sprite manager's own lock.
#pragma once
#include <functional>

#include "platform/critical_section.h"

// The one render lock, built on first use.
CCriticalSection& GetRenderLock();

// The graphics layer registers its redraw once its drawing control exists and clears it (null)
// while drawing is impossible. The redraw takes the render lock by itself.
void SetRedrawHandler(std::function<void()> redraw);

// True while a redraw is registered: the render lock may be used and drawing may be attempted.
bool IsDrawingReady();

// Calls the registered redraw, if any; false when there was none.
bool CallRedrawHandler();
