// The turn every waiting loop takes while the main thread waits for the player, an animation or
// a time-out: the window's pending messages are taken and dispatched, the processor is yielded,
// and the application's requests (quit, return to the title, configuration, window settings)
// are served. Every loop goes through these two calls, so how the engine waits is decided here.
#pragma once
#include <cstdint>

enum class AppRequests { kServe, kLeave };

// One turn of the message pump: false once the program is ending (the main window has quit).
// Without an application object there is nothing to pump and the turn goes on.
bool PumpWaitTurn(AppRequests requests = AppRequests::kServe);

// The pause a waiting loop takes when it has nothing to do this frame.
void WaitNextFrame(uint32_t milliseconds = 1);
