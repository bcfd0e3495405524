// Bringing forward the window of another running copy of the program: a second copy, which ends
// at once, asks the desktop to show the player the copy that already runs.
#pragma once

namespace platform {

// Asks the window manager to activate (restore, raise and focus) the topmost shown window of the
// process with that id on the X display the environment names. Nothing happens without a display,
// or when that process has no window the manager knows (or, with no manager, none mapped):
// a window the process keeps hidden stays hidden.
void BringProcessWindowForward(int processId);

}  // namespace platform
