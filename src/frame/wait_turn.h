// The turn every waiting loop takes while the main thread waits for the player, an animation or
// a time-out: the window's pending messages are taken and dispatched, and the application's
// requests (quit, return to the title, configuration, window settings) are served. Between its
// turns a loop blocks until something arrives that may change what it waits for, or until its
// next deadline: a waiting game uses no processor time, and every time-out still ends in the
// millisecond it falls due. Every loop goes through these calls, so how the engine waits is
// decided here.
#pragma once
#include <cstdint>
#include <functional>

enum class AppRequests { kServe, kLeave };

// No deadline: only a message, a host event or a wake-up ends the block.
constexpr uint32_t kNoDeadline = 0xFFFFFFFFu;

// One turn of the message pump: false once the program is ending (the main window has quit).
// Without an application object there is nothing to pump and the turn goes on.
bool PumpWaitTurn(AppRequests requests = AppRequests::kServe);

// Shows the frame asked for, if any, then blocks until a window message, a host event or a
// wake-up from another thread is waiting (a redraw, a finished task or sound, a movie frame:
// whoever changes what a wait waits for wakes the main thread), or until timeoutMs pass or a
// moment given to WakeAt comes. Returns at once when one is waiting already, and once a turn has
// found the program ending.
void WaitForChange(uint32_t timeoutMs);

// Work the main thread does where it would otherwise block: while one is set, a wait that finds
// nothing to show runs one step of it instead of blocking, and goes round again; the frames an
// animation asks for are shown between the steps. A step returns true while more is left; the
// work ends after its last step or when cleared. Main thread.
void SetWorkBetweenFrames(std::function<bool()> step);
void ClearWorkBetweenFrames();

// A moment at which what a wait reads changes without any message (a click or a tap stops
// counting a second after its release): every block that reaches it ends then. Kept by the
// application object; main thread.
void WakeAt(uint32_t time);

// A count that moves whenever a message, a host event or a wake-up reaches the main thread: a
// loop that reads it before and after a turn knows whether anything came between (0 without an
// application object).
uint32_t CountArrivals();

// The pause a waiting loop takes when it has nothing to do this frame: at most milliseconds,
// less when something arrives.
void WaitNextFrame(uint32_t milliseconds = 1);
