/*
 * Carries the display switcher's requests to the main window and the drawing device. The window
 * answers for its place and visibility, the drawing device for the screen mode. The device is
 * looked up at each use and may be absent, so the code tests for null.
 */
#include "frame/display_device.h"

#include "frame/app_services.h"
#include "frame/render_lock.h"
#include "frame/resources.h"
#include "frame/window.h"
#include "platform/clock.h"
#include "platform/display_info.h"

int HostDisplayDevice::ColourBits() { return platform::GetDesktopBitsPerPixel(); }

bool HostDisplayDevice::ChangeScreenMode(bool fullScreen) {
  // The drawing device is given no target mode and reports success as 0; only without one does the
  // platform call get fullScreen.
  if (IDrawingDevice* drawing = GetDrawingDevice()) return drawing->ChangeScreenMode() == 0;
  return platform::SetWindowFullScreen(window_.GetHandle(), fullScreen);
}

bool HostDisplayDevice::IsExclusiveFullScreen() {
  IDrawingDevice* drawing = GetDrawingDevice();
  return drawing && drawing->GetScreenMode() == 1;
}

void HostDisplayDevice::ShowWindow(int command) { window_.Show(command); }

platform::Rect HostDisplayDevice::GetWindowRect() { return window_.GetWindowRect(); }

void HostDisplayDevice::PlaceWindow(const platform::Rect& rect) {
  window_.SetPos(rect.left, rect.top, rect.Width(), rect.Height());
}

void HostDisplayDevice::WaitForDisplayToSettle() { platform::SleepMs(1000); }

void HostDisplayDevice::PumpPendingMessages() {
  platform::Message message;
  // The bound of 1000 messages keeps a steady stream of new ones from holding up the switch.
  for (int i = 0; i < 1000 && platform::PeekAppMessage(&message); ++i) platform::DispatchAppMessage(message);
}

void HostDisplayDevice::RedrawNow() { RedrawAtOnce(); }

void HostDisplayDevice::FollowClientSize() {
  if (IDrawingDevice* drawing = GetDrawingDevice()) drawing->Resize();
  RedrawAtOnce();
}

void HostDisplayDevice::PostFullScreenCommand() {
  platform::PostAppMessage(window_.GetHandle(), WM_COMMAND, ID_MAXIMIZE, 0);
}
