// The main window's display states: window, full screen and minimised. The switcher is a hook
// of the main window: it moves between the states on menu commands and system commands and
// records the state in "/Screen/Status".
#pragma once
#include <cstdint>
#include <memory>

#include "frame/display_device.h"
#include "frame/win_hook.h"

class CWindow;

class CDisplay : public IWinHook {
 public:
  enum State : uint32_t { kWindow = 1, kFullScreen = 2, kMinimized = 3 };

  // Adds itself to the window's hooks; without a device it drives the window and drawing object.
  explicit CDisplay(CWindow& mainWindow, std::unique_ptr<IDisplayDevice> device = nullptr);
  ~CDisplay() override;

  // Checks the colour depth (throws CExecException below 24 bits) and posts the switch to full
  // screen when the player left the game in full screen.
  void Start();

  void Minimize();
  void FullScreen();
  void Window();
  void Restore(uint32_t flag);
  // The menu commands' entry: runs the switch only when none is running.
  void RunCommand(uint32_t command);

  uint32_t OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  uint32_t GetState() const { return state_; }
  bool IsBusy() const { return busy_ != 0; }

 private:
  void HidePopUpMenu();

  CWindow& window_;
  std::unique_ptr<IDisplayDevice> device_;
  // Where the window stood before it went to full screen: it comes back there, whatever the
  // desktop did with it meanwhile.
  platform::Rect windowPlace_;
  bool hasWindowPlace_ = false;
  uint32_t state_ = kWindow;
  uint32_t busy_ = 0;
  uint32_t minimizedFromFullScreen_ = 0;
};
