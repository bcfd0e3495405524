/* Preloaded into the program by click_to_frame.py: writes the monotonic time of every frame the
 * program presents (each return from SDL_RenderPresent), in nanoseconds, one line each, to the
 * file named by PRESENT_LOG. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*present_fn)(void *renderer);

void SDL_RenderPresent(void *renderer) {
  static present_fn next;
  static FILE *log;
  if (!next) next = (present_fn)dlsym(RTLD_NEXT, "SDL_RenderPresent");
  next(renderer);
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (!log) {
    const char *path = getenv("PRESENT_LOG");
    if (!path) return;
    log = fopen(path, "a");
    if (!log) return;
    setvbuf(log, NULL, _IOLBF, 0);
  }
  fprintf(log, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
}
