// Draws a message box into its own window's renderer with Dear ImGui and the Japanese gothic face
// the menus use. The box has a context of its own, current only inside these calls, so that the
// menus' context is left as it was.
#pragma once
#include <imgui.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/imgui_mapped_face.h"
#include "platform/message_box_layout.h"

struct SDL_Renderer;

namespace platform::host {

// How the buttons look now: under the pointer, held down by it, and the one Enter presses.
struct MessageBoxLook {
  int hot = -1;
  int pressed = -1;
  int focus = 0;
};

class MessageBoxPainter {
 public:
  MessageBoxPainter() = default;
  MessageBoxPainter(const MessageBoxPainter&) = delete;
  MessageBoxPainter& operator=(const MessageBoxPainter&) = delete;
  ~MessageBoxPainter() { Stop(); }

  // Makes the context and its face, holding the glyphs of the texts (UTF-8) and ASCII.
  bool Start(const std::vector<std::string_view>& texts);
  int32_t Measure(std::string_view text) const;
  // The renderer the box is drawn with, once, after Start.
  bool Attach(SDL_Renderer* renderer);
  // Draws the whole box and shows it.
  void Paint(const MessageBoxLayout& layout, MessageBoxIcon icon, const std::vector<MessageBoxButton>& buttons,
             const MessageBoxLook& look);
  // Lets go of the renderer's texture and the context; before the renderer goes.
  void Stop();

 private:
  ImGuiContext* context_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  ImFont* font_ = nullptr;
  MappedImGuiFace face_;
  MappedImGuiFace fallback_;  // fills in what the game's face lacks
  ImVector<ImWchar> ranges_;  // read by the atlas when it is built
};

}  // namespace platform::host
