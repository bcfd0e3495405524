// What the X server shows and knows of a window, read back from the server (kept apart from the
// engine's headers, whose names clash with Xlib's macros).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// Pixels 0x00RRGGBB of the area, rows from the top; false with a reason when it cannot be read.
bool CaptureWindowArea(SDL_Window* window, int x, int y, int width, int height, std::vector<uint32_t>* pixels,
                       std::string* error);
// Whether the window is marked as a dialog of the owner (WM_TRANSIENT_FOR), which is what
// window managers keep above the owner.
bool IsTransientFor(SDL_Window* window, SDL_Window* owner);
// The window's _NET_WM_WINDOW_TYPE ("_NET_WM_WINDOW_TYPE_DIALOG"), empty without one.
std::string WindowTypeOf(SDL_Window* window);
