// What the X server shows of a window, read back from the server (kept apart from the engine's
// headers, whose names clash with Xlib's macros).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// Pixels 0x00RRGGBB of the area, rows from the top; false with a reason when it cannot be read.
bool CaptureWindowArea(SDL_Window* window, int x, int y, int width, int height, std::vector<uint32_t>* pixels,
                       std::string* error);
