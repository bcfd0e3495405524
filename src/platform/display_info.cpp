#include "platform/display_info.h"

#include <SDL.h>

#include "platform/window_host.h"

namespace platform {

int GetDesktopBitsPerPixel() {
  if (!HasVideo()) return 32;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.format == SDL_PIXELFORMAT_UNKNOWN) return 32;
  return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
}

bool OpenWithDesktop(const std::string& utf8PathOrUrl) {
  std::string url = utf8PathOrUrl;
  if (!url.empty() && url.front() == '/') url = "file://" + url;
  return SDL_OpenURL(url.c_str()) == 0;
}

void DisableScreenSaver() {
  if (HasVideo()) SDL_DisableScreenSaver();
}

void EnableScreenSaver() {
  if (HasVideo()) SDL_EnableScreenSaver();
}

}  // namespace platform
