// What the window-settings pages ask of the game around them: the display's switches, the
// message box, the countdown of a full-screen test, hiding the dialog meanwhile, and the main
// window's size. The game's form drives CDisplay and the main window; tests record the calls.
#pragma once
#include <cstdint>
#include <string>

class IWindowModeActions {
 public:
  virtual ~IWindowModeActions() = default;
  virtual bool IsFullScreen() = 0;
  virtual void SwitchToWindow() = 0;
  virtual void SwitchToFullScreen() = 0;
  // Message box (text UTF-8, MB_* flags).
  virtual void ShowMessage(const std::string& text, uint32_t flags) = 0;
  // Runs the countdown dialog over the main window until it ends.
  virtual void RunTestCountdown() = 0;
  virtual void ShowDialog(bool show) = 0;
  // Sizes the main window for a client area of width x height, centred on its monitor.
  virtual void ResizeWindowClient(int32_t width, int32_t height) = 0;
  // The picture follows the window's new size.
  virtual void FollowWindowSize() = 0;
};
