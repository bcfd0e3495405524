// What the boxes and dialogs that the window host draws with Dear ImGui share: the context made
// current for a scope, whether the video driver shows windows at all, and the game's face.
#pragma once
#include <imgui.h>

#include <string>

#include "platform/imgui_mapped_face.h"

namespace platform::host {

constexpr float kBoxFontSize = 16.0f;

// Makes the context current for the scope and puts the previous one back.
class ImGuiContextScope {
 public:
  explicit ImGuiContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ~ImGuiContextScope() { ImGui::SetCurrentContext(previous_); }
  ImGuiContextScope(const ImGuiContextScope&) = delete;
  ImGuiContextScope& operator=(const ImGuiContextScope&) = delete;

 private:
  ImGuiContext* previous_;
};

// The dummy and offscreen drivers show nobody their windows: a box there would wait forever.
bool DriverShowsWindows();

// The family of the game's face ("/Font/Face"), empty until the application sets it.
std::string& GameFace();

// Adds the game's face to the current context's atlas, with the system's Japanese face filling
// in the characters it lacks; the system's face alone when the game's cannot be had, and Dear
// ImGui's own as the last resort. The ranges must stay alive until the atlas is built.
ImFont* AddGameFont(MappedImGuiFace& face, MappedImGuiFace& fallback, const ImWchar* ranges);

}  // namespace platform::host
