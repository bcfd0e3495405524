// A message box in a small modal window of its own, drawn by the engine: the desktop's own boxes
// draw with fonts that may lack Japanese. The box is centred over the game's window and kept
// above it; Enter presses the focused button (the first at the start), Escape and the close box
// give the cancel (or no) answer, the pointer presses buttons. While it waits, the game's windows
// take no input and run nothing but their repaints. Main thread, with video started.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace platform::host {

// The answer; -1 when no box can be shown (a video driver that shows nobody its windows, or a
// window that cannot be made).
int RunMessageBoxWindow(const std::string& text, const std::string& caption, uint32_t flags);

// For tests: told on the main thread after each frame the box shows, with what it shows.
struct MessageBoxFrame {
  uint32_t sdlWindowId = 0;
  std::string text;
  std::vector<Rect> buttons;  // client coordinates, in the order of ButtonsOf
};
void SetMessageBoxFrameObserver(std::function<void(const MessageBoxFrame&)> observer);

}  // namespace platform::host
