// The plain SDL program the engine is measured against: open a 1280 x 720 window with a renderer,
// read a picture file, decode it (the engine's .akb decoder: the same format and the same work
// as the engine's), upload it into a texture, copy it and present; then block in SDL_WaitEvent.
// When the left button is let go over the window it does the same with the second picture file,
// when one was given. It draws again when the window is exposed and ends when asked (SIGTERM).
//
// One file buffer and one bitmap serve both pictures, as in a program that shows picture after
// picture; the bitmap is bottom-up, so the copy flips it.
//
//     sdl_picture FIRST.akb [SECOND.akb]
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "screen_picture.h"

namespace {

using baseline::kHeight;
using baseline::kWidth;

struct Viewer {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<uint8_t> file;
  CDIB bitmap;
};

void Draw(Viewer& viewer) {
  SDL_RenderCopyEx(viewer.renderer, viewer.texture, nullptr, nullptr, 0, nullptr, SDL_FLIP_VERTICAL);
  SDL_RenderPresent(viewer.renderer);
}

bool Show(Viewer& viewer, const char* path) {
  if (!baseline::LoadScreenPicture("sdl_picture", path, &viewer.file, &viewer.bitmap)) return false;
  SDL_UpdateTexture(viewer.texture, nullptr, viewer.bitmap.GetBits(), kWidth * 4);
  Draw(viewer);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: sdl_picture FIRST.akb [SECOND.akb]\n");
    return 2;
  }
  SDL_Window* window = nullptr;
  Viewer viewer;
  if (!baseline::OpenScreen("sdl_picture", &window, &viewer.renderer)) return 1;
  viewer.texture =
      SDL_CreateTexture(viewer.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (!viewer.texture) {
    std::fprintf(stderr, "sdl_picture: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_SetTextureBlendMode(viewer.texture, SDL_BLENDMODE_NONE);
  viewer.bitmap.Create(kWidth, kHeight);
  const char* second = argc == 3 ? argv[2] : nullptr;
  int status = Show(viewer, argv[1]) ? 0 : 1;
  SDL_Event event;
  while (status == 0 && SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) Draw(viewer);
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT && second) {
      if (!Show(viewer, second)) status = 1;
      second = nullptr;
    }
  }
  SDL_DestroyTexture(viewer.texture);
  SDL_DestroyRenderer(viewer.renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}
