/*
 * Puts only the changed rectangles of a frame on screen, by one of two routes that a probe of the
 * renderer picks. Show calls Available first, which leaves behind either the GLX copy function
 * with its display and drawable, or the software flag. Show then flushes SDL's queued drawing,
 * clips the rectangles to the output and sends them down that route.
 */
#include "platform/partial_present.h"

#include <SDL_syswm.h>

#include <cstring>

namespace platform::host {
namespace {

using QueryExtensions = const char* (*)(void* display, int screen);

// Matches whole space-separated words: looking for "GLX_a" in "GLX_ab GLX_a", the first hit is
// followed by 'b' and rejected, and the second counts. A null list gives false.
bool NameHasWord(const char* list, const char* word) {
  const size_t length = std::strlen(word);
  for (const char* at = list; at && (at = std::strstr(at, word)) != nullptr; at += length) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

bool PartialPresenter::Available(SDL_Window* window, SDL_Renderer* renderer) {
  if (!window || !renderer) return false;
  if (probed_ == renderer) return copy_ != nullptr || software_;
  // Set before the checks, so a failed probe is remembered as well and not repeated for this
  // renderer.
  probed_ = renderer;
  copy_ = nullptr;
  software_ = false;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  if (std::strcmp(info.name, "software") == 0) {
    software_ = SDL_GetWindowSurface(window) != nullptr;
    return software_;
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  if (std::strcmp(info.name, "opengl") != 0) return false;
  SDL_SysWMinfo system;
  // SDL_GetWindowWMInfo fails unless the caller has filled in the version.
  SDL_VERSION(&system.version);
  if (!SDL_GetWindowWMInfo(window, &system) || system.subsystem != SDL_SYSWM_X11) return false;
  auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  if (!query) return false;
  const char* extensions = query(system.info.x11.display, DefaultScreen(system.info.x11.display));
  if (!NameHasWord(extensions, "GLX_MESA_copy_sub_buffer")) return false;
  copy_ = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  display_ = system.info.x11.display;
  drawable_ = system.info.x11.window;
#endif
  return copy_ != nullptr;
}

bool PartialPresenter::Show(SDL_Window* window, SDL_Renderer* renderer, const std::vector<Rect>& areas) {
  if (!Available(window, renderer)) return false;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return false;
  // What SDL still holds goes to the GL (or the surface) first; the first copy then finishes it
  // (an implicit flush).
  if (SDL_RenderFlush(renderer) != 0) return false;
  if (software_) {
    std::vector<SDL_Rect> shown;
    for (const Rect& area : areas) {
      const Rect part = Intersection(area, Rect{0, 0, width, height});
      if (!IsEmpty(part)) shown.push_back(SDL_Rect{part.left, part.top, part.Width(), part.Height()});
    }
    // With nothing left after clipping there is nothing to update, which counts as success.
    return shown.empty() || SDL_UpdateWindowSurfaceRects(window, shown.data(), static_cast<int>(shown.size())) == 0;
  }
  // With a height of 720, an area from top 100 to bottom 150 is copied from y = 720 - 150 = 570,
  // 50 rows high.
  for (const Rect& area : areas) {
    const Rect shown = Intersection(area, Rect{0, 0, width, height});
    if (IsEmpty(shown)) continue;
    // GL counts rows from the bottom.
    copy_(display_, drawable_, shown.left, height - shown.bottom, shown.Width(), shown.Height());
  }
  return true;
}

}  // namespace platform::host
