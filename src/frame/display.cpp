/*
 * Moves the main window between windowed, minimised and full-screen states. Menu commands and
 * hooked window messages both end in Minimize, FullScreen or Window, which drive the device,
 * update state_ and save it to the configuration. Those calls can themselves cause window
 * messages, so the entry points set busy_ around a switch to keep it from starting another. A
 * window minimised from full screen is remembered and returns there by way of the windowed state.
 */
#include "frame/display.h"

#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/resources.h"
#include "frame/user_config.h"
#include "frame/view.h"
#include "frame/window.h"
#include "platform/text_codec.h"

namespace {

void SetScreenStatus(uint32_t state) { SetConfigInt("/Screen/Status", static_cast<int32_t>(state)); }

void DisableKeyboard() {
  if (IKeyboard* keyboard = GetInput()->GetKeyboard()) keyboard->Disable();
}

}  // namespace

CDisplay::CDisplay(CWindow& mainWindow, std::unique_ptr<IDisplayDevice> device)
    : window_(mainWindow), device_(device ? std::move(device) : std::make_unique<HostDisplayDevice>(mainWindow)) {
  // The hook holds this object until the destructor removes it, so the main window must outlive
  // the display.
  window_.GetHooks().Add(this);
}

CDisplay::~CDisplay() { window_.GetHooks().Remove(this); }

void CDisplay::Start() {
  if (device_->ColourBits() < 24) {
    throw CExecException(platform::Sjis(
        "このゲームは 、Full Color 及び True Color での画像のクオリティーが最も高くなるように設計されています。"
        "\t\t\t\t\t\t\t\t\t\nTrue Color 表示が可能な場合は画面のプロパティの設定を Full Color 及び True Color "
        "に変更してください。"));
  }
  // Only a saved full screen is brought back; after a saved minimised state nothing is posted.
  if (GetConfigInt("/Screen/Status", 0) == kFullScreen) device_->PostFullScreenCommand();
}

void CDisplay::HidePopUpMenu() {
  if (CTalvirView* view = FindView()) view->HidePopUpMenu();
}

void CDisplay::Minimize() {
  HidePopUpMenu();
  if (state_ == kMinimized) return;
  if (state_ == kFullScreen) {
    // Full screen is left first; Window() saves kWindow, which the end of this method replaces
    // with kMinimized.
    Window();
    if (state_ == kFullScreen) return;  // the device kept the full screen: nothing to minimise
    minimizedFromFullScreen_ = 1;
  }
  // Set before ShowWindow, so that a size message handled during that call already finds the new
  // state.
  state_ = kMinimized;
  device_->ShowWindow(SW_MINIMIZE);
  SetScreenStatus(kMinimized);
}

// The state and "/Screen/Status" follow the device: a refused switch leaves both as they were,
// so that the menu's marks and the next start tell the truth.
void CDisplay::FullScreen() {
  HidePopUpMenu();
  if (state_ == kFullScreen) return;
  if (state_ == kMinimized) Restore(1);
  // The place is taken from the windowed state, or when none is known yet, so a good rectangle is
  // not overwritten by a minimised one. Window() puts it back.
  if (!hasWindowPlace_ || state_ == kWindow) {
    windowPlace_ = device_->GetWindowRect();
    hasWindowPlace_ = true;
  }
  if (!device_->ChangeScreenMode(true)) return;
  state_ = kFullScreen;
  minimizedFromFullScreen_ = 0;
  const bool exclusive = device_->IsExclusiveFullScreen();
  if (exclusive) device_->WaitForDisplayToSettle();
  device_->ShowWindow(SW_MAXIMIZE);
  if (exclusive) device_->PumpPendingMessages();
  device_->RedrawNow();
  SetScreenStatus(kFullScreen);
}

void CDisplay::Window() {
  HidePopUpMenu();
  if (state_ != kFullScreen) {
    device_->ShowWindow(SW_RESTORE);
  } else {
    if (!device_->ChangeScreenMode(false)) return;
    if (hasWindowPlace_) device_->PlaceWindow(windowPlace_);
  }
  // Set before the pump below, because messages handled there can come back into OnMessage and
  // read it.
  state_ = kWindow;
  SetScreenStatus(kWindow);
  device_->PumpPendingMessages();
  device_->RedrawNow();
}

void CDisplay::Restore(uint32_t flag) {
  if (busy_) return;
  busy_ = 1;
  // With flag 0 a full screen is set up again by way of the window; with another flag it ends as a
  // window. The way back from a minimised full screen ignores the flag.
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
      // Restore() would return at once because busy_ is already set, so the steps stand here. From
      // full screen this ends in a window.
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
        if (minimizedFromFullScreen_ && state_ == kMinimized) {
          Restore(0);
        } else if (state_ == kWindow && !busy_) {
          device_->FollowClientSize();
        }
        return 1;
      }
      if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) {
        // A maximised window becomes full screen. While busy_ is set the message is only consumed,
        // as FullScreen's own SW_MAXIMIZE can bring it here.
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
      // Windows uses the low four bits itself, so they are masked off: 0xF032 becomes 0xF030,
      // SC_MAXIMIZE.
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
