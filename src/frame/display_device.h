// What the display switcher asks of the desktop and the drawing device. The switcher's rules
// (which state follows which, what is written, when a switch is refused) are tested on a fake;
// the host's form below drives the main window and the drawing object.
#pragma once
#include <cstdint>

#include "platform/window_host.h"

class CWindow;

class IDisplayDevice {
 public:
  virtual ~IDisplayDevice() = default;
  virtual int ColourBits() = 0;
  // Moves the picture to full screen or back to the window; false when the device refused.
  virtual bool ChangeScreenMode(bool fullScreen) = 0;
  // The picture owns the display in a mode of its own (the desktop's mode was changed).
  virtual bool IsExclusiveFullScreen() = 0;
  virtual void ShowWindow(int command) = 0;
  // The window's frame rectangle on the desktop, and putting it back there.
  virtual platform::Rect GetWindowRect() = 0;
  virtual void PlaceWindow(const platform::Rect& rect) = 0;
  // An exclusive mode takes the display a moment to settle before the window may follow it.
  virtual void WaitForDisplayToSettle() = 0;
  virtual void PumpPendingMessages() = 0;
  virtual void RedrawNow() = 0;
  // The picture follows a client area that was sized from outside.
  virtual void FollowClientSize() = 0;
  // Asks for the switch to full screen once the message loop runs.
  virtual void PostFullScreenCommand() = 0;
};

class HostDisplayDevice final : public IDisplayDevice {
 public:
  explicit HostDisplayDevice(CWindow& window) : window_(window) {}
  int ColourBits() override;
  bool ChangeScreenMode(bool fullScreen) override;
  bool IsExclusiveFullScreen() override;
  void ShowWindow(int command) override;
  platform::Rect GetWindowRect() override;
  void PlaceWindow(const platform::Rect& rect) override;
  void WaitForDisplayToSettle() override;
  void PumpPendingMessages() override;
  void RedrawNow() override;
  void FollowClientSize() override;
  void PostFullScreenCommand() override;

 private:
  CWindow& window_;
};
