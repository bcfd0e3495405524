// What the plain SDL programs share: reading a 1280 x 720 picture file and decoding it with the
// engine's .akb decoder (the same format and the same work as the engine's), and the window of
// that size they show it in.
#pragma once
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "graphics/akb.h"
#include "graphics/dib.h"

namespace baseline {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

inline bool ReadFile(const char* path, std::vector<uint8_t>* bytes) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  bytes->resize(static_cast<size_t>(status.st_size));
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  close(fd);
  return done == bytes->size();
}

// Reads the picture into `file` and decodes it into `bitmap` (bottom-up), made at the picture's
// size unless it is that size already; false, with the reason on standard error after the
// program's name, when the file cannot be read or is no picture.
inline bool LoadPicture(const char* program, const char* path, std::vector<uint8_t>* file, CDIB* bitmap) {
  if (!ReadFile(path, file)) {
    std::fprintf(stderr, "%s: cannot read %s\n", program, path);
    return false;
  }
  CAkb akb(file->data(), file->size());
  const int width = static_cast<int>(akb.GetCanvasWidth()), height = static_cast<int>(akb.GetCanvasHeight());
  if (akb.IsWellFormed() && (bitmap->GetWidth() != width || bitmap->GetHeight() != height)) {
    bitmap->Create(width, height);
  }
  if (!akb.IsWellFormed() || !akb.Decode(bitmap, 0, 0, nullptr, 0)) {
    std::fprintf(stderr, "%s: %s is not a picture\n", program, path);
    return false;
  }
  return true;
}

// As LoadPicture, for a picture of the screen's size only, into a bitmap of that size.
inline bool LoadScreenPicture(const char* program, const char* path, std::vector<uint8_t>* file, CDIB* bitmap) {
  if (!ReadFile(path, file)) {
    std::fprintf(stderr, "%s: cannot read %s\n", program, path);
    return false;
  }
  CAkb akb(file->data(), file->size());
  if (!akb.IsWellFormed() || akb.GetCanvasWidth() != kWidth || akb.GetCanvasHeight() != kHeight ||
      !akb.Decode(bitmap, 0, 0, nullptr, 0)) {
    std::fprintf(stderr, "%s: %s is not a %d x %d picture\n", program, path, kWidth, kHeight);
    return false;
  }
  return true;
}

// Starts SDL's video and shows a kWidth x kHeight window with the default renderer; false, with
// SDL's reason on standard error after the program's name (and SDL ended), when it cannot.
inline bool OpenScreen(const char* program, SDL_Window** window, SDL_Renderer** renderer) {
  *window = nullptr;
  *renderer = nullptr;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    *window =
        SDL_CreateWindow("Baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, SDL_WINDOW_SHOWN);
    *renderer = *window ? SDL_CreateRenderer(*window, -1, 0) : nullptr;
    if (*renderer) return true;
  }
  std::fprintf(stderr, "%s: %s\n", program, SDL_GetError());
  SDL_Quit();
  return false;
}

}  // namespace baseline
