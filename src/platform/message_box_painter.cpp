/*
 * Measures and draws a message box with a Dear ImGui context of its own, using draw lists only and
 * no ImGui windows. The order is Start, which builds the font atlas so that Measure can serve the
 * layout, then Attach once the renderer exists, then Paint for each picture, and Stop at the end.
 * The context, font and renderer held by the object tie these calls together, and every call that
 * uses ImGui makes that context current for its own duration.
 */
#include "platform/message_box_painter.h"

#include <SDL.h>
#include <imgui_impl_sdlrenderer.h>

#include <cfloat>

#include "platform/imgui_support.h"

namespace platform::host {
namespace {

ImU32 Colour(int r, int g, int b) { return IM_COL32(r, g, b, 255); }
ImVec2 At(int32_t x, int32_t y) { return ImVec2(static_cast<float>(x), static_cast<float>(y)); }

void CentreText(ImDrawList* draw, ImFont* font, ImVec2 centre, ImU32 colour, const char* text, float size = kBoxFontSize) {
  // FLT_MAX as the width limit turns wrapping off, so the extent is that of the text as written.
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text);
  draw->AddText(font, size, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), colour, text);
}

// The sign on an icon: larger than the text, and twice a pixel apart to make it bold.
void IconSign(ImDrawList* draw, ImFont* font, ImVec2 centre, ImU32 colour, const char* sign) {
  constexpr float kSignSize = 22.0f;
  CentreText(draw, font, ImVec2(centre.x - 0.5f, centre.y), colour, sign, kSignSize);
  CentreText(draw, font, ImVec2(centre.x + 0.5f, centre.y), colour, sign, kSignSize);
}

void DrawIcon(ImDrawList* draw, ImFont* font, MessageBoxIcon icon, const Rect& box) {
  const ImVec2 centre(static_cast<float>(box.left + box.right) / 2, static_cast<float>(box.top + box.bottom) / 2);
  const float radius = static_cast<float>(box.Width()) / 2;
  const ImU32 white = Colour(255, 255, 255);
  switch (icon) {
    case MessageBoxIcon::kError: {
      draw->AddCircleFilled(centre, radius, Colour(200, 40, 40), 32);
      // For a box 32 wide the radius is 16 and each arm of the cross reaches 6.4 pixels from the
      // centre in both directions.
      const float arm = radius * 0.4f;
      draw->AddLine(ImVec2(centre.x - arm, centre.y - arm), ImVec2(centre.x + arm, centre.y + arm), white, 3.0f);
      draw->AddLine(ImVec2(centre.x - arm, centre.y + arm), ImVec2(centre.x + arm, centre.y - arm), white, 3.0f);
      break;
    }
    case MessageBoxIcon::kQuestion:
    case MessageBoxIcon::kInformation:
      draw->AddCircleFilled(centre, radius, Colour(0, 100, 200), 32);
      IconSign(draw, font, centre, white, icon == MessageBoxIcon::kQuestion ? "?" : "i");
      break;
    case MessageBoxIcon::kWarning:
      draw->AddTriangleFilled(ImVec2(centre.x, static_cast<float>(box.top + 1)), At(box.right, box.bottom - 2),
                              At(box.left, box.bottom - 2), Colour(240, 180, 0));
      // Set 3 pixels below the middle, towards the wide part of the triangle.
      IconSign(draw, font, ImVec2(centre.x, centre.y + 3), Colour(0, 0, 0), "!");
      break;
    case MessageBoxIcon::kNone:
      break;
  }
}

void DrawButton(ImDrawList* draw, ImFont* font, const Rect& rect, const char* label, bool hot, bool pressed,
                bool focus) {
  ImU32 fill = Colour(225, 225, 225);
  ImU32 border = Colour(173, 173, 173);
  // A pressed button looks pressed only while it is also hot; with the pointer moved off it, it is
  // drawn as idle.
  if (hot && pressed) {
    fill = Colour(204, 228, 247);
    border = Colour(0, 84, 153);
  } else if (hot) {
    fill = Colour(229, 241, 251);
    border = Colour(0, 120, 215);
  }
  const ImVec2 a = At(rect.left, rect.top);
  const ImVec2 b = At(rect.right, rect.bottom);
  draw->AddRectFilled(a, b, fill);
  // The focus frame replaces the hot or pressed border, but the fill still shows those states.
  if (focus) {
    draw->AddRect(a, b, Colour(0, 120, 215), 0.0f, 0, 2.0f);
  } else {
    draw->AddRect(a, b, border);
  }
  CentreText(draw, font, ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2), Colour(0, 0, 0), label);
}

}  // namespace

bool MessageBoxPainter::Start(const std::vector<std::string_view>& texts) {
  // Lets Start be called again: whatever an earlier Start left is torn down first.
  Stop();
  // Made and destroyed while it is the current context, as Dear ImGui's own examples do.
  ImGuiContextScope use(nullptr);
  context_ = ImGui::CreateContext();
  if (!context_) return false;
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
  // The atlas gets the default Latin range plus the characters of these texts, so button labels
  // must be among them as well as the message. The icon signs are plain ASCII and need no entry.
  for (std::string_view text : texts) builder.AddText(text.data(), text.data() + text.size());
  // Kept in a member because ImGui's font configuration holds a pointer to the ranges, not a copy,
  // and reads it when the atlas is built.
  builder.BuildRanges(&ranges_);
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  font_ = AddGameFont(face_, fallback_, ranges_.Data);
  // Built now: the layout measures the texts before the window exists.
  return io.Fonts->Build();
}

int32_t MessageBoxPainter::Measure(std::string_view text) const {
  // Without a font, before Start or after Stop, every text measures 0.
  if (!font_) return 0;
  const ImVec2 size = font_->CalcTextSizeA(kBoxFontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  // Rounds up to whole pixels: 41.2 gives 42, while 41.0 stays 41.
  return static_cast<int32_t>(size.x + 0.99f);
}

bool MessageBoxPainter::Attach(SDL_Renderer* renderer) {
  // Needs a successful context from Start and takes one renderer only; a second call is refused
  // until Stop.
  if (!context_ || renderer_ || !renderer) return false;
  ImGuiContextScope use(context_);
  if (!ImGui_ImplSDLRenderer_Init(renderer)) return false;
  // Set only after the backend is initialised, since Stop shuts the backend down exactly when this
  // is set.
  renderer_ = renderer;
  return true;
}

void MessageBoxPainter::Paint(const MessageBoxLayout& layout, MessageBoxIcon icon,
                              const std::vector<MessageBoxButton>& buttons, const MessageBoxLook& look) {
  if (!renderer_) return;
  ImGuiContextScope use(context_);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DeltaTime = 1.0f / 60.0f;
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui::NewFrame();
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  // Reaches to the renderer's real output size rather than the layout's, so no white is left
  // beside or below the strip if the window is larger.
  draw->AddRectFilled(At(layout.strip.left, layout.strip.top), At(width, height), Colour(240, 240, 240));
  draw->AddRectFilled(At(0, layout.strip.top), At(width, layout.strip.top + 1), Colour(223, 223, 223));
  DrawIcon(draw, font_, icon, layout.icon);
  // Centres the glyphs in the line's height, as the layout gives only the top of each line.
  const float lineInset = (static_cast<float>(layout.lineHeight) - kBoxFontSize) / 2;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const float y = static_cast<float>(layout.textOrigin.y) +
                    static_cast<float>(i) * static_cast<float>(layout.lineHeight) + lineInset;
    draw->AddText(font_, kBoxFontSize, ImVec2(static_cast<float>(layout.textOrigin.x), y), Colour(0, 0, 0),
                  layout.lines[i].c_str());
  }
  for (size_t i = 0; i < buttons.size() && i < layout.buttons.size(); ++i) {
    const int index = static_cast<int>(i);
    DrawButton(draw, font_, layout.buttons[i], buttons[i].label, look.hot == index, look.pressed == index,
               look.focus == index);
  }
  ImGui::Render();
  // ImGui::Render only prepares the draw data. Clearing must come before the data is drawn, or it
  // would wipe the box.
  SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
  SDL_RenderClear(renderer_);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(renderer_);
}

void MessageBoxPainter::Stop() {
  // Makes a repeated Stop harmless, which Start relies on for its first call.
  if (!context_) return;
  {
    ImGuiContextScope use(context_);
    // The backend keeps its state in the current context and frees its font texture here, so this
    // comes before DestroyContext and while the SDL renderer still exists.
    if (renderer_) ImGui_ImplSDLRenderer_Shutdown();
    face_.Release();
    fallback_.Release();
    ImGui::DestroyContext(context_);
  }
  context_ = nullptr;
  renderer_ = nullptr;
  font_ = nullptr;
}

}  // namespace platform::host
