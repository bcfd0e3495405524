#include "frame/display.h"

#include "frame/app_services.h"
#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/resources.h"
#include "frame/view.h"
#include "frame/win_app.h"
#include "frame/window.h"
#include "platform/clock.h"
#include "platform/display_info.h"
#include "platform/text_codec.h"

namespace {

void SetScreenStatus(uint32_t state) { SetConfigInt("/Screen/Status", static_cast<int32_t>(state)); }

// Moves the drawing device between window and full screen when there is one, else the window.
bool SwitchScreen(WindowHandle window, bool fullScreen) {
  if (IDrawingDevice* drawing = GetDrawingDevice()) return drawing->ChangeScreenMode() == 0;
  return platform::SetWindowFullScreen(window, fullScreen);
}

void DisableKeyboard() {
  if (IKeyboard* keyboard = GetInput()->GetKeyboard()) keyboard->Disable();
}

}  // namespace

CDisplay::CDisplay(CWindow& mainWindow) : window_(mainWindow) { window_.GetHooks().Add(this); }

CDisplay::~CDisplay() { window_.GetHooks().Remove(this); }

void CDisplay::Start() {
  if (platform::GetDesktopBitsPerPixel() < 24) {
    throw CExecException(platform::Sjis(
        "このゲームは 、Full Color 及び True Color での画像のクオリティーが最も高くなるように設計されています。"
        "\t\t\t\t\t\t\t\t\t\nTrue Color 表示が可能な場合は画面のプロパティの設定を Full Color 及び True Color "
        "に変更してください。"));
  }
  if (GetConfigInt("/Screen/Status", 0) == kFullScreen) {
    platform::PostAppMessage(window_.GetHandle(), WM_COMMAND, ID_MAXIMIZE, 0);
  }
}

void CDisplay::HidePopUpMenu() {
  if (CTalvirView* view = FindView()) view->HidePopUpMenu();
}

// After a switch of the screen the window shows nothing right until it is drawn.
void CDisplay::RedrawIfReady() { RedrawAtOnce(); }

void CDisplay::PumpPending() {
  platform::Message message;
  for (int i = 0; i < 1000 && platform::PeekAppMessage(&message); ++i) platform::DispatchAppMessage(message);
}

void CDisplay::Minimize() {
  HidePopUpMenu();
  if (state_ == kMinimized) return;
  if (state_ == kFullScreen) {
    Window();
    minimizedFromFullScreen_ = 1;
  }
  state_ = kMinimized;
  window_.Show(SW_MINIMIZE);
  SetScreenStatus(kMinimized);
}

void CDisplay::FullScreen() {
  HidePopUpMenu();
  if (state_ == kFullScreen) return;
  if (state_ == kMinimized) Restore(1);
  state_ = kFullScreen;
  minimizedFromFullScreen_ = 0;
  if (!SwitchScreen(window_.GetHandle(), true)) return;  // the state stays, nothing is written
  IDrawingDevice* drawing = GetDrawingDevice();
  const bool exclusive = drawing && drawing->GetScreenMode() == 1;
  if (exclusive) platform::SleepMs(1000);
  window_.Show(SW_MAXIMIZE);
  if (exclusive) PumpPending();
  RedrawIfReady();
  SetScreenStatus(kFullScreen);
}

void CDisplay::Window() {
  HidePopUpMenu();
  if (state_ != kFullScreen) {
    window_.Show(SW_RESTORE);
  } else {
    state_ = kWindow;
    if (!SwitchScreen(window_.GetHandle(), false)) return;
  }
  state_ = kWindow;
  SetScreenStatus(kWindow);
  PumpPending();
  RedrawIfReady();
}

void CDisplay::Restore(uint32_t flag) {
  if (busy_) return;
  busy_ = 1;
  if ((minimizedFromFullScreen_ && state_ == kMinimized) || (state_ == kFullScreen && flag == 0)) {
    Window();
    FullScreen();
  } else if (state_ != kWindow) {
    Window();
  }
  busy_ = 0;
}

void CDisplay::RunCommand(uint32_t command) {
  if (busy_) return;
  busy_ = 1;
  switch (command) {
    case ID_MINIMIZE:
      Minimize();
      DisableKeyboard();
      break;
    case ID_MAXIMIZE:
      FullScreen();
      break;
    case ID_RESTORE:
      if (minimizedFromFullScreen_ && state_ == kMinimized) {
        Window();
        FullScreen();
      } else if (state_ != kWindow) {
        Window();
      }
      break;
    case ID_TOGGLE_SCREEN:
      if (state_ == kFullScreen) {
        Window();
      } else {
        FullScreen();
      }
      break;
    default:
      break;
  }
  busy_ = 0;
}

uint32_t CDisplay::OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)window, (void)lParam;
  switch (message) {
    case WM_SIZE:
      if (wParam == SIZE_RESTORED) {
        if (minimizedFromFullScreen_ && state_ == kMinimized) Restore(0);
        return 1;
      }
      if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) {
        if (!busy_) {
          busy_ = 1;
          if (wParam == SIZE_MINIMIZED) {
            Minimize();
            DisableKeyboard();
          } else {
            FullScreen();
          }
          busy_ = 0;
        }
        return 1;
      }
      return 0;
    case WM_SYSCOMMAND: {
      const uint32_t command = static_cast<uint32_t>(wParam & 0xFFF0);
      if (command != SC_MINIMIZE && command != SC_MAXIMIZE && command != SC_RESTORE) return 0;
      if (busy_) return 0;
      busy_ = 1;
      if (command == SC_MINIMIZE) {
        Minimize();
        DisableKeyboard();
      } else if (command == SC_MAXIMIZE) {
        FullScreen();
      } else if ((minimizedFromFullScreen_ && state_ == kMinimized) || state_ == kFullScreen) {
        Window();
        FullScreen();
      } else if (state_ == kMinimized) {
        Window();
      }
      busy_ = 0;
      return 1;
    }
    case WM_SIZING:
      return 1;
    default:
      return 0;
  }
}
