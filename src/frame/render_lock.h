// The render lock and the drawing hooks that the task pass and the screens use before the
// graphics layer exists. The render lock guards the draw list and the renderer while drawing,
// during a device reset and during task runs. Lock order where several are held: the task-list
// lock, then the render lock, then a sprite's or the sprite manager's own lock.
//
// A change asks for a frame; the main thread draws and presents it when the engine waits (every
// waiting loop's turn: for the player, a time, an animation or a fade) or before a sound starts
// (which goes with the picture drawn before it), never in the middle of what a script sets up
// between two waits. So a change of scene that a script builds with many
// calls (pictures loaded, layers shown and moved, text written) reaches the screen whole, in one
// present, and an animation still presents every frame, since its waiting loop turns every frame.
// Between the steps of a script that runs on without waiting, a frame that only other threads
// asked for is drawn at once; one that holds a change of the script waits kSetUpHoldMs, so that
// even a script that never waits shows what it does a few times a second.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/critical_section.h"

// The longest a change made between two waits stays unshown while the script runs on: longer
// than any scene takes to set up, short enough that a long run without a wait shows its progress.
inline constexpr uint32_t kSetUpHoldMs = 250;

// The one render lock, built on first use.
CCriticalSection& GetRenderLock();

// The graphics layer registers its redraw (draw and present now) once its drawing control
// exists and clears it (null) while drawing is impossible. The redraw takes the render lock by
// itself.
void SetRedrawHandler(std::function<void()> redraw);

// True while a redraw is registered: the render lock may be used and drawing may be attempted.
bool IsDrawingReady();

// Asks for a frame; false when no redraw is registered. Once a main thread is named, the frame
// is only marked pending (another thread also wakes the main thread) and drawn as the notes
// above say: no other thread ever draws or waits for the main thread. Before a main thread is
// named (tools, and tests that draw by hand), the frame is drawn at once.
bool CallRedrawHandler();

// Draws and presents at once on the main thread, whether a frame was asked for or not, for the
// few changes after which the window shows nothing right until it is drawn (a switch between
// window and full screen). On another thread the same as CallRedrawHandler.
bool RedrawAtOnce();

// Names the calling thread as the one that draws (the application does so at start-up).
void SetMainThread();
// Names none any more (the application's end): frames are drawn at once again, by any caller.
void ForgetMainThread();
// True on the thread named the main thread, and on every thread while none is named.
bool IsMainThread();

// On the main thread, where the engine waits: draws the pending frame, if any; true when it drew.
bool ServePendingRedraw();
// True while a frame was asked for and not drawn yet: the window shows less than the draw list.
bool IsRedrawPending();
// On the main thread, between the steps of a script that runs on: draws the pending frame if
// only other threads asked for it, or once a change of the main thread in it has waited
// kSetUpHoldMs; true when it drew.
bool ServeRedrawBetweenSteps();
