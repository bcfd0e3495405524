// A message box drawn inside the game's window by the dialog host, over its picture, in the
// face the menus use. Main thread, with video started.
#pragma once
#include <cstdint>
#include <string>

namespace platform::host {

// The answer; -1 when there is no shown game window to draw in, or the window is between the
// parts of a frame (showing it then would show half of one): a box of its own is used then.
int RunMessageBoxInGameWindow(const std::string& text, const std::string& caption, uint32_t flags);

}  // namespace platform::host
