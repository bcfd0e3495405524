/*
 * Ties a window object to a host window and routes that window's messages to it. Create passes the
 * object as the creation parameter; WindowProcedure takes it from there on WM_CREATE and
 * afterwards from the window's user data. Hooks are asked before the default handling.
 */
#include "frame/window.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "platform/text_codec.h"

CWindow::CWindow() { hooks_.Add(this); }

CWindow::~CWindow() {
  // A window that outlives its object must not reach it any more.
  if (window_) platform::SetWindowUserData(window_, nullptr);
  hooks_.Clear();
}

int CWindow::RegisterClass(const WindowCreateInfo& info) {
  // Classes are the host's business; the engine only needs one per window object.
  (void)info;
  classAtom_ = 1;
  return 1;
}

void CWindow::Create(const WindowCreateInfo& info) {
  // Kept for ResizeClient, which falls back on it when called without a description.
  info_ = info;
  if (!RegisterClass(info)) throw CExecException(platform::Sjis("ウィンドウクラスの登録"));
  platform::WindowDescription description;
  description.titleUtf8 = platform::ToDisplayUtf8(info.name);
  description.x = info.x;
  description.y = info.y;
  description.width = info.width;
  description.height = info.height;
  description.style = info.style;
  description.parent = info.parent;
  description.menu = info.menu;
  description.proc = &CWindow::WindowProcedure;
  description.createParam = this;
  const WindowHandle window = platform::CreateHostWindow(description);
  if (!window) throw CExecException(platform::Sjis("ウィンドウの作成に失敗しました"));
  window_ = window;
  style_ = info.style;
  platform::SetWindowUserData(window, this);
}

int CWindow::Destroy() {
  if (window_) {
    const WindowHandle window = window_;
    platform::DestroyHostWindow(window);
    // Cleared only after the host call, so handlers that run during the destruction still find the
    // handle in window_.
    window_ = 0;
  }
  classAtom_ = 0;
  return 0;
}

void CWindow::ResizeClient(const WindowCreateInfo* info) {
  const WindowCreateInfo& use = info ? *info : info_;
  // The position in the description cancels out: only the outer width and height are used from the
  // result.
  const Rect adjusted =
      platform::AdjustWindowRect(Rect{use.x, use.y, use.x + use.width, use.y + use.height}, use.style, use.menu != 0);
  const Rect desktop = platform::GetDesktopRect();
  const int32_t width = adjusted.Width();
  const int32_t height = adjusted.Height();
  // Half the free space goes on each side: a 1296 wide window on a 1920 wide desktop gets 624 / 2
  // = 312. A window as large as the desktop or larger gets 1 / 2 = 0, so its top left corner stays
  // on the desktop.
  const int32_t x = std::max(desktop.Width() - width, 1) / 2;
  const int32_t y = std::max(desktop.Height() - height, 1) / 2;
  SetPos(desktop.left + x, desktop.top + y, width, height);
}

bool CWindow::SetPos(int32_t x, int32_t y, int32_t width, int32_t height, bool move, bool size) {
  return platform::SetWindowPosition(window_, x, y, width, height, move, size);
}

intptr_t CWindow::WindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  CWindow* object = nullptr;
  if (message == WM_CREATE) {
    object = static_cast<CWindow*>(reinterpret_cast<void*>(lParam));
    // Set here because CreateHostWindow has not returned yet, and hooks handling WM_CREATE may
    // already need the handle.
    if (object) object->window_ = window;
  } else {
    // Messages sent during creation, before the user data is set, get the default handling.
    object = static_cast<CWindow*>(platform::GetWindowUserData(window));
  }
  if (object) {
    // The hook's non-zero result is also the procedure's answer, so a hook cannot both handle a
    // message and answer 0.
    if (const uint32_t result = object->hooks_.Dispatch(window, message, wParam, lParam)) return result;
  }
  return platform::DefWindowProcedure(window, message, wParam, lParam);
}
