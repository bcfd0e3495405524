// Showing part of a frame: on X11 with SDL's OpenGL renderer and a GL that can copy a rectangle
// of the back buffer to the window (GLX_MESA_copy_sub_buffer, which Mesa has everywhere, its
// software rasteriser included), a frame that changed in one place is shown by copying that
// place alone. The back buffer is not swapped then, so it keeps the whole frame for the next one.
// SDL's software renderer draws into the window's own surface, which keeps its pixels between
// frames: there the changed places of the surface are shown.
#pragma once
#include <SDL.h>

#include <vector>

#include "platform/geometry.h"

namespace platform::host {

class PartialPresenter {
 public:
  // Whether the renderer of the window can show part of a frame (found out once per renderer).
  bool Available(SDL_Window* window, SDL_Renderer* renderer);
  // Shows the rectangles (renderer output pixels, y downward) of what was drawn; false when it
  // cannot.
  bool Show(SDL_Window* window, SDL_Renderer* renderer, const std::vector<Rect>& areas);

 private:
  using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
  SDL_Renderer* probed_ = nullptr;  // the renderer the answer below is for
  CopySubBuffer copy_ = nullptr;
  bool software_ = false;  // the renderer draws into the window's surface
  void* display_ = nullptr;
  unsigned long drawable_ = 0;
};

}  // namespace platform::host
