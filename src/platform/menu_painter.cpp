// Draws the menu bands and open lists with Dear ImGui's draw lists on the window's renderer,
// with a Japanese gothic face so that the menu's texts show as written.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <functional>
#include <string>

#include "platform/imgui_mapped_face.h"
#include "platform/window_host_state.h"

namespace platform::host {
namespace {

constexpr float kFontSize = 16.0f;

struct Painter {
  ImGuiContext* context = nullptr;
  SDL_Renderer* renderer = nullptr;
  ImFont* font = nullptr;
  MappedImGuiFace face;  // read by the atlas until the context goes
};

Painter& ThePainter() {
  static Painter painter;
  return painter;
}

ImU32 Colour(int r, int g, int b) { return IM_COL32(r, g, b, 255); }

void DrawBand(ImDrawList* draw, const HostWindow& window, const std::vector<HostMenuItem>& items, Point origin,
              int32_t width) {
  const MenuBarController& menu = *window.menuBar;
  const float top = static_cast<float>(origin.y);
  const float left = static_cast<float>(origin.x);
  draw->AddRectFilled(ImVec2(left, top), ImVec2(left + static_cast<float>(width), top + GetMenuBarHeight()),
                      Colour(240, 240, 240));
  const auto titles = menu.LayoutTitles(items);
  for (size_t i = 0; i < titles.size(); ++i) {
    const Rect& r = titles[i].rect;
    const ImVec2 a(left + r.left, top + r.top);
    const ImVec2 b(left + r.right, top + r.bottom);
    if (static_cast<int>(i) == menu.GetHotTitle() || static_cast<int>(i) == menu.GetOpenTitle()) {
      draw->AddRectFilled(a, b, Colour(204, 228, 247));
    }
    const ImU32 text = items[i].IsEnabled() || !items[i].children.empty() ? Colour(0, 0, 0) : Colour(160, 160, 160);
    draw->AddText(ThePainter().font, kFontSize, ImVec2(a.x + MenuBarController::kTitlePadding, a.y + 3), text,
                  items[i].text.c_str());
  }
  std::vector<MenuBarController::ItemBox> boxes;
  const Rect list = menu.LayoutList(items, &boxes);
  if (boxes.empty()) return;
  draw->AddRectFilled(ImVec2(left + list.left, top + list.top), ImVec2(left + list.right, top + list.bottom),
                      Colour(249, 249, 249));
  draw->AddRect(ImVec2(left + list.left, top + list.top), ImVec2(left + list.right, top + list.bottom),
                Colour(150, 150, 150));
  const std::vector<HostMenuItem>& children = items[static_cast<size_t>(menu.GetOpenTitle())].children;
  for (const auto& box : boxes) {
    const HostMenuItem& item = children[static_cast<size_t>(box.index)];
    const ImVec2 a(left + box.rect.left, top + box.rect.top);
    const ImVec2 b(left + box.rect.right, top + box.rect.bottom);
    if (item.IsSeparator()) {
      const float y = (a.y + b.y) / 2;
      draw->AddLine(ImVec2(a.x + 4, y), ImVec2(b.x - 4, y), Colour(200, 200, 200));
      continue;
    }
    if (box.index == menu.GetHotItem()) draw->AddRectFilled(a, b, Colour(204, 228, 247));
    const ImU32 text = item.IsEnabled() ? Colour(0, 0, 0) : Colour(160, 160, 160);
    if (item.state & MF_CHECKED) {
      draw->AddText(ThePainter().font, kFontSize, ImVec2(a.x + 6, a.y + 3), text, "\xE2\x9C\x93");
    }
    draw->AddText(ThePainter().font, kFontSize, ImVec2(a.x + MenuBarController::kItemPaddingLeft, a.y + 3), text,
                  item.text.c_str());
  }
}

}  // namespace

bool StartMenuPainter(SDL_Window* window, SDL_Renderer* renderer) {
  (void)window;
  Painter& painter = ThePainter();
  if (painter.context) return true;
  IMGUI_CHECKVERSION();
  painter.context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // The atlas holds ASCII and the characters of the menus (every one is made before its window,
  // from the one menu resource), not every kana and kanji: the glyphs are rasterised before the
  // first frame, where a few hundred more cost milliseconds of start-up.
  static ImVector<ImWchar> ranges;
  if (ranges.empty()) {
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
    builder.AddText("\xE2\x9C\x93\xE2\x98\x85");  // the check mark and the star
    std::function<void(const std::vector<HostMenuItem>&)> addTexts = [&](const std::vector<HostMenuItem>& items) {
      for (const HostMenuItem& item : items) {
        builder.AddText(item.text.c_str());
        addTexts(item.children);
      }
    };
    for (const auto& [handle, items] : State().menus) addTexts(items);
    builder.BuildRanges(&ranges);
  }
  // The atlas only as high as its glyphs need: SDL's textures need no power-of-two sides.
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  painter.font = painter.face.Add("IPAGothic", kFontSize, ranges.Data);
  if (!painter.font) painter.font = io.Fonts->AddFontDefault();
  painter.renderer = renderer;
  ImGui_ImplSDLRenderer_Init(renderer);
  return true;
}

void StopMenuPainter() {
  Painter& painter = ThePainter();
  if (!painter.context) return;
  ImGui_ImplSDLRenderer_Shutdown();
  painter.face.Release();
  ImGui::DestroyContext(painter.context);
  painter.context = nullptr;
  painter.renderer = nullptr;
  painter.font = nullptr;
}

void ReleaseMenuPainter(SDL_Renderer* renderer) {
  if (renderer && ThePainter().renderer == renderer) StopMenuPainter();
}

int32_t MeasureMenuText(const std::string& text) {
  Painter& painter = ThePainter();
  if (!painter.context || !painter.font) {
    // Without a display: a fixed advance per character, enough for layout tests.
    int32_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return characters * 8;
  }
  return static_cast<int32_t>(painter.font->CalcTextSizeA(kFontSize, 10000.0f, 0.0f, text.c_str()).x + 0.5f);
}

void PaintMenus(WindowHandle handle) {
  Painter& painter = ThePainter();
  HostWindow* window = Find(handle);
  if (!painter.context || !window || !window->renderer || window->renderer != painter.renderer) return;
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(window->renderer, &width, &height);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DeltaTime = 1.0f / 60.0f;
  ImGui_ImplSDLRenderer_NewFrame();
  // The atlas's pixels now live in its texture: the copy in memory would only serve to make the
  // texture again, and the atlas builds them anew if it ever has to.
  if (io.Fonts->TexID && io.Fonts->TexPixelsAlpha8) io.Fonts->ClearTexData();
  ImGui::NewFrame();
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  // Child strips first would be hidden by nothing: draw the window's band, then visible strips.
  auto itemsOf = [](MenuHandle menu) -> const std::vector<HostMenuItem>* {
    auto found = State().menus.find(menu);
    return found == State().menus.end() ? nullptr : &found->second;
  };
  if (BandHeight(*window) > 0) {
    if (const auto* items = itemsOf(window->menu)) DrawBand(draw, *window, *items, Point{0, 0}, width);
  }
  const Rect topRect = GetWindowRect(handle);
  for (const auto& [child, strip] : State().windows) {
    if (strip.parent != handle || !strip.visible || !strip.menu) continue;
    if (const auto* items = itemsOf(strip.menu)) {
      DrawBand(draw, strip, *items, Point{strip.rect.left - topRect.left, strip.rect.top - topRect.top},
               strip.rect.Width());
    }
  }
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace platform::host
