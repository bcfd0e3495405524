#include "platform/imgui_support.h"

#include <SDL.h>

#include <string_view>

namespace platform::host {

namespace {
// Covers Japanese on every system the game installs on (the menus draw in it too).
constexpr const char* kSystemFace = "IPAGothic";
}  // namespace

bool DriverShowsWindows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string_view name(driver);
  return name != "dummy" && name != "offscreen";
}

std::string& GameFace() {
  static std::string face;
  return face;
}

ImFont* AddGameFont(MappedImGuiFace& face, MappedImGuiFace& fallback, const ImWchar* ranges) {
  const std::string& game = GameFace();
  ImFont* font = game.empty() ? nullptr : face.Add(game, kBoxFontSize, ranges);
  // An atlas keeps the glyphs it was given first, so the merged face only adds what is missing.
  if (font) {
    if (!fallback.Add(kSystemFace, kBoxFontSize, ranges, true)) fallback.Release();
  } else {
    font = face.Add(kSystemFace, kBoxFontSize, ranges);
  }
  if (!font) font = ImGui::GetIO().Fonts->AddFontDefault();
  return font;
}

}  // namespace platform::host
