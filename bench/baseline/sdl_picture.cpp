// The plain SDL program the engine is measured against: open a 1280 x 720 window with a renderer,
// read a picture file, decode it (the engine's .akb decoder: the same format and the same work
// as the engine's), upload it into a texture, copy it and present; then block in SDL_WaitEvent.
// When the left button is let go over the window it does the same with the second picture file,
// when one was given, and with a third picture of any size given, reads and decodes it too into
// a texture of its own, made then, and blends it over the second with its top-left corner at
// (X, Y). It draws again when the window is exposed and ends when asked (SIGTERM).
//
// One file buffer and one bitmap serve the screen's pictures, as in a program that shows picture
// after picture; the bitmaps are bottom-up, so the copies flip them.
//
//     sdl_picture FIRST.akb [SECOND.akb [OVER.akb X Y]]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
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
  // The picture over the screen's, once shown.
  SDL_Texture* over = nullptr;
  CDIB overBitmap;
  SDL_Rect overPlace{};
};

void Draw(Viewer& viewer) {
  SDL_RenderCopyEx(viewer.renderer, viewer.texture, nullptr, nullptr, 0, nullptr, SDL_FLIP_VERTICAL);
  if (viewer.over)
    SDL_RenderCopyEx(viewer.renderer, viewer.over, nullptr, &viewer.overPlace, 0, nullptr, SDL_FLIP_VERTICAL);
  SDL_RenderPresent(viewer.renderer);
}

bool LoadScreen(Viewer& viewer, const char* path) {
  if (!baseline::LoadScreenPicture("sdl_picture", path, &viewer.file, &viewer.bitmap)) return false;
  SDL_UpdateTexture(viewer.texture, nullptr, viewer.bitmap.GetBits(), kWidth * 4);
  return true;
}

bool LoadOver(Viewer& viewer, const char* path, int x, int y) {
  if (!baseline::LoadPicture("sdl_picture", path, &viewer.file, &viewer.overBitmap)) return false;
  const int width = viewer.overBitmap.GetWidth(), height = viewer.overBitmap.GetHeight();
  viewer.over =
      SDL_CreateTexture(viewer.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!viewer.over) {
    std::fprintf(stderr, "sdl_picture: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(viewer.over, SDL_BLENDMODE_BLEND);
  SDL_UpdateTexture(viewer.over, nullptr, viewer.overBitmap.GetBits(), width * 4);
  viewer.overPlace = SDL_Rect{x, y, width, height};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3 && argc != 6) {
    std::fprintf(stderr, "usage: sdl_picture FIRST.akb [SECOND.akb [OVER.akb X Y]]\n");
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
  const char* second = argc >= 3 ? argv[2] : nullptr;
  const char* over = argc == 6 ? argv[3] : nullptr;
  int status = LoadScreen(viewer, argv[1]) ? 0 : 1;
  if (status == 0) Draw(viewer);
  SDL_Event event;
  while (status == 0 && SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) Draw(viewer);
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT && second) {
      if (!LoadScreen(viewer, second) || (over && !LoadOver(viewer, over, std::atoi(argv[4]), std::atoi(argv[5])))) {
        status = 1;
      } else {
        Draw(viewer);
      }
      second = nullptr;
    }
  }
  if (viewer.over) SDL_DestroyTexture(viewer.over);
  SDL_DestroyTexture(viewer.texture);
  SDL_DestroyRenderer(viewer.renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}
