#include "platform/display_info.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/window_host.h"

namespace platform {

int GetDesktopBitsPerPixel() {
  if (!HasVideo()) return 32;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.format == SDL_PIXELFORMAT_UNKNOWN) return 32;
  return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
}

namespace {

// SDL hands the address to xdg-open in a process of its own and reports success whether or not
// that program exists: its absence is looked for here, so the player can be told.
bool HasDesktopOpener() {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const std::string folder(folders.substr(0, colon));
    if (!folder.empty() && access((folder + "/xdg-open").c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return false;
}

}  // namespace

bool OpenWithDesktop(const std::string& utf8PathOrUrl) {
  if (!HasDesktopOpener()) return false;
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
