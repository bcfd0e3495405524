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

// Calls the registered redraw, if any; false when there was none. Once a main thread is named,
// a call from any other thread only marks the frame changed and wakes the main thread, which
// draws in its next pump (ServePendingRedraw): no other thread ever draws or waits for it.
bool CallRedrawHandler();

// Names the calling thread as the one that draws (the application does so at start-up).
void SetMainThread();
// On the main thread: draws the frame another thread asked for, if any; true when it drew.
bool ServePendingRedraw();
