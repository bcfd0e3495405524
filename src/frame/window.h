// Window objects over the host's windows. A window owns a hook list; the shared window procedure
// hands every message of the window to the hooks in order until one handles it, then to the
// host's default handling. The window object is its own first hook.
#pragma once
#include <cstdint>
#include <string>

#include "frame/win_hook.h"
#include "platform/window_host.h"

using platform::MenuHandle;
using platform::Point;
using platform::Rect;

// What a window is created with (the parts of the creation record the engine uses).
struct WindowCreateInfo {
  void* createParam = nullptr;
  MenuHandle menu = 0;
  WindowHandle parent = 0;
  int32_t height = 0;
  int32_t width = 0;
  int32_t y = 0;
  int32_t x = 0;
  uint32_t style = 0;
  std::string name;       // Shift-JIS
  std::string className;  // Shift-JIS
  uint32_t exStyle = 0;
};

class CWindow : public IWinHook {
 public:
  CWindow();
  ~CWindow() override;
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;

  // Throws CExecException when the class cannot be registered or the window cannot be made.
  virtual void Create(const WindowCreateInfo& info);
  virtual int Destroy();
  virtual void Attach(WindowHandle window) { window_ = window; }
  virtual bool IsVisible() { return platform::IsWindowVisible(window_); }
  virtual bool IsIconic() { return platform::IsWindowIconic(window_); }
  virtual bool HasMenu() { return GetMenu() != 0; }
  // Sizes the window for the client size of the description (the stored one when null) and
  // centres it on the desktop work area.
  virtual void ResizeClient(const WindowCreateInfo* info = nullptr);
  virtual bool SetPos(int32_t x, int32_t y, int32_t width, int32_t height, bool move = true, bool size = true);
  virtual bool Show(int command) { return platform::ShowHostWindow(window_, command); }
  virtual void SetForeground() { platform::SetForegroundWindow(window_); }
  virtual Rect GetClientRect() { return platform::GetClientRect(window_); }
  virtual Rect GetWindowRect() { return platform::GetWindowRect(window_); }
  virtual Point ClientToScreen(Point point) { return platform::ClientToScreen(window_, point); }
  virtual Point ScreenToClient(Point point) { return platform::ScreenToClient(window_, point); }
  virtual MenuHandle GetMenu() { return platform::GetWindowMenu(window_); }
  virtual WindowHandle GetParent() { return platform::GetParentWindow(window_); }
  virtual int RegisterClass(const WindowCreateInfo& info);

  WindowHandle GetHandle() const { return window_; }
  CWinHookList& GetHooks() { return hooks_; }
  uint32_t GetStyle() const { return style_; }

  // The procedure every window object's host window runs.
  static intptr_t WindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

 protected:
  CWinHookList hooks_;
  WindowHandle window_ = 0;
  uint32_t style_ = 0;
  WindowCreateInfo info_;
  uint16_t classAtom_ = 0;
};
