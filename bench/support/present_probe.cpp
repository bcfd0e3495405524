// The benchmarks' window on a program's presents, loaded into the program with LD_PRELOAD: every
// SDL_RenderPresent goes on to SDL's own and then writes the moment it returned (CLOCK_MONOTONIC
// nanoseconds, 8 bytes) to the file descriptor named in VORLENT_PRESENT_FD. A frame shown by a
// part of it (the copies of rectangles of the back buffer, whose address the program asks SDL
// for, after one SDL_RenderFlush) counts as one present as well: its first copy writes the moment
// as above, each further copy of the same frame writes its own moment negated, which the reader
// takes as the frame's new end. When
// VORLENT_PRESENT_FRAMES names a folder, each frame is first read back and written there as
// frame-NNN.argb (width and height as 32-bit numbers, then the rows from the top, 0xAARRGGBB), for
// the runs that check what was shown; those runs are not timed. The program itself is unchanged.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using PresentFunction = void (*)(SDL_Renderer*);

PresentFunction RealPresent() {
  static const auto real = reinterpret_cast<PresentFunction>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  return real;
}

int PresentFd() {
  static const int fd = [] {
    const char* text = std::getenv("VORLENT_PRESENT_FD");
    return text ? std::atoi(text) : -1;
  }();
  return fd;
}

void WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written <= 0) return;  // a full pipe loses the record rather than stall the program
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

void WriteFrame(SDL_Renderer* renderer, const char* folder) {
  static unsigned number = 0;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  const SDL_Rect all{0, 0, width, height};
  if (SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0) return;
  char path[4096];
  std::snprintf(path, sizeof path, "%s/frame-%03u.argb", folder, number++);
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const uint32_t size[2] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  WriteAll(fd, size, sizeof size);
  WriteAll(fd, pixels.data(), pixels.size() * 4);
  close(fd);
}

// continuing: a further copy of the frame the last stamp began.
void NotePresent(bool continuing = false) {
  if (PresentFd() < 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t nanoseconds = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  const int64_t stamp = continuing ? -nanoseconds : nanoseconds;
  WriteAll(PresentFd(), &stamp, sizeof stamp);
}

// Set by the flush that comes before a frame's copies; the first copy takes it.
bool g_frameBegun = true;

using ProcAddressFunction = void* (*)(const char*);
using CopyPartFunction = void (*)(void*, unsigned long, int, int, int, int);

ProcAddressFunction RealProcAddress() {
  static const auto real = reinterpret_cast<ProcAddressFunction>(dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress"));
  return real;
}

CopyPartFunction& RealCopyPart() {
  static CopyPartFunction real = nullptr;
  return real;
}

void CopyPart(void* display, unsigned long drawable, int x, int y, int width, int height) {
  static const char* const folder = std::getenv("VORLENT_PRESENT_FRAMES");
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
  const bool first = g_frameBegun;
  g_frameBegun = false;
  // The back buffer holds the whole frame before its first copy.
  if (first && folder && renderer) WriteFrame(renderer, folder);
  RealCopyPart()(display, drawable, x, y, width, height);
  NotePresent(!first);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const char* const folder = std::getenv("VORLENT_PRESENT_FRAMES");
  if (folder) WriteFrame(renderer, folder);
  RealPresent()(renderer);
  NotePresent();
}

// The software renderer shows a frame's parts with one call.
extern "C" __attribute__((visibility("default"))) int SDL_UpdateWindowSurfaceRects(SDL_Window* window,
                                                                                   const SDL_Rect* rects, int count) {
  using UpdateFunction = int (*)(SDL_Window*, const SDL_Rect*, int);
  static const auto real = reinterpret_cast<UpdateFunction>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  static const char* const folder = std::getenv("VORLENT_PRESENT_FRAMES");
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  if (folder && renderer) WriteFrame(renderer, folder);
  const int result = real(window, rects, count);
  NotePresent();
  return result;
}

extern "C" __attribute__((visibility("default"))) int SDL_RenderFlush(SDL_Renderer* renderer) {
  using FlushFunction = int (*)(SDL_Renderer*);
  static const auto real = reinterpret_cast<FlushFunction>(dlsym(RTLD_NEXT, "SDL_RenderFlush"));
  g_frameBegun = true;
  return real(renderer);
}

extern "C" __attribute__((visibility("default"))) void* SDL_GL_GetProcAddress(const char* name) {
  void* found = RealProcAddress()(name);
  if (!found || !name || std::strcmp(name, "glXCopySubBufferMESA") != 0) return found;
  RealCopyPart() = reinterpret_cast<CopyPartFunction>(found);
  return reinterpret_cast<void*>(&CopyPart);
}
