/*
 * Picks a shown game window, refuses if it is in the middle of a frame, and otherwise runs the box
 * there as a dialog whose every frame is described by DescribeMessageBox.
 */
#include "platform/message_box_in_window.h"

#include <SDL.h>

#include <optional>

#include "platform/dialog_ui.h"
#include "platform/message_box_dialog.h"
#include "platform/message_box_layout.h"
#include "platform/window_host_state.h"

namespace platform::host {
namespace {

// The game's window the box belongs to: a shown top-level one, the one with the keyboard first.
WindowHandle FindGameWindow() {
  WindowHandle owner = 0;
  for (const auto& [handle, window] : State().windows) {
    if (window.parent != 0 || !window.sdl || !window.renderer || !window.visible || window.iconic) continue;
    if (SDL_GetWindowFlags(window.sdl) & SDL_WINDOW_INPUT_FOCUS) return handle;
    // Without focus anywhere, the first window that qualifies is kept.
    if (!owner) owner = handle;
  }
  return owner;
}

}  // namespace

int RunMessageBoxInGameWindow(const std::string& text, const std::string& caption, uint32_t flags) {
  const WindowHandle owner = FindGameWindow();
  const HostWindow* window = Find(owner);
  // A render target still set means drawing goes to a texture, not to the window.
  if (!window || window->sceneUnderWay || window->presenting || SDL_GetRenderTarget(window->renderer)) return -1;
  DialogDescription description;
  description.titleUtf8 = caption;
  description.width = kMessageBoxMaxTextWidth;
  description.texts = {text};
  for (const MessageBoxButton& button : ButtonsOf(flags)) description.texts.emplace_back(button.label);
  std::optional<int> answer;
  // The second callback hands over what the first stored; both refer to locals, so they are good
  // only during this call.
  return RunDialog(owner, description,
                   {[&](DialogUi& ui) { answer = DescribeMessageBox(ui, text, flags); }, [&] { return answer; }});
}

}  // namespace platform::host
