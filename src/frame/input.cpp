/*
 * Owns the single input object and its two devices, and translates button codes into device
 * queries. Create must run before the devices can answer; without them, key and mouse queries read
 * as off. Destroy takes the hook list the devices were added to, and belongs before DestroyInput,
 * whose destructor only deletes.
 */
#include "frame/input.h"

#include <new>

#include "frame/app_services.h"
#include "frame/exceptions.h"
#include "frame/scan_codes.h"
#include "platform/text_codec.h"

namespace {

CInput* g_input = nullptr;

}  // namespace

CInput* GetInput() {
  if (!g_input) {
    // The non-throwing new returns null on failed allocation, which lets the next line raise the
    // engine's own exception.
    g_input = new (std::nothrow) CInput();
    if (!g_input) throw CExecException(platform::Sjis("Input Class の作成に失敗しました"));
  }
  return g_input;
}

void DestroyInput() {
  delete g_input;
  g_input = nullptr;
}

CInput::~CInput() {
  delete mouse_;
  delete keyboard_;
}

uint32_t CInput::Create(WindowHandle mainWindow, CWinHookList& hooks) {
  if (!mouse_) {
    CApiMouse* mouse = new CApiMouse();
    // The mouse learns its window before it is hooked, since its message handling uses that
    // window.
    mouse->RegisterTouch(mainWindow);
    mouse_ = mouse;
    hooks.Add(mouse_);
  }
  if (!keyboard_) {
    keyboard_ = new CApiKeyboard();
    keyboard_->Enable();
    hooks.Add(keyboard_);
  }
  return 1;
}

void CInput::Destroy(CWinHookList& hooks) {
  // Unhooking comes before deletion so that the hook list never holds a pointer to a deleted
  // device.
  if (mouse_) hooks.Remove(mouse_);
  if (keyboard_) hooks.Remove(keyboard_);
  delete mouse_;
  delete keyboard_;
  mouse_ = nullptr;
  keyboard_ = nullptr;
}

uint32_t CInput::GetButton(uint32_t code, bool clicked) {
  // Codes 0 to 254 are scan codes; 255 matches no case below and reads as 0.
  if (code < 255) return KeyDown(code);

  IMouse* mouse = mouse_;
  switch (code) {
    case kDecide:
      if (KeyDown(kScanEnter) || KeyDown(kScanKeypadEnter)) return 1;
      if (!mouse) return 0;
      // Unlike the left-button query, this leaves the tap flag set, so a tap can answer again
      // until it lapses or is cleared.
      return (clicked ? mouse->IsLeftClicked() : mouse->IsLeftDown()) || mouse->IsTapped() ? 1 : 0;
    case kCancel:
      if (KeyDown(kScanEscape) || KeyDown(kScanDelete)) return 1;
      if (!mouse) return 0;
      return (clicked ? mouse->IsRightClicked() : mouse->IsRightDown()) || mouse->IsTouchCancel() ? 1 : 0;
    case kShift:
      if (TestSystemFlags(kNoModifierFlag)) return 0;
      return KeyDown(kScanLeftShift) || KeyDown(kScanRightShift) ? 1 : 0;
    case kCtrl:
      if (TestSystemFlags(kNoModifierFlag)) return 0;
      return KeyDown(kScanLeftControl) || KeyDown(kScanRightControl) ? 1 : 0;
    case kLatch:
      if (TestSystemFlags(kNoModifierFlag)) return 0;
      return skipLatch_ || readSkipLatch_ ? 1 : 0;
    case kSkipLatch:
      if (TestSystemFlags(kNoModifierFlag)) return 0;
      return skipLatch_;
    case kLeftButton: {
      if (!mouse) return 0;
      // A tap is a left click that is consumed by the first question that sees it.
      const bool on = mouse->IsTapped() || (clicked ? mouse->IsLeftClicked() : mouse->IsLeftDown());
      mouse->ClearTouch(0);
      return on ? 1 : 0;
    }
    case kRightButton: {
      if (!mouse) return 0;
      const bool on =
          clicked ? mouse->IsRightClicked() || mouse->IsTouchCancel() : mouse->IsTouchCancel() || mouse->IsRightDown();
      // Cleared after the answer is taken, so one long touch cancels once here; a mouse click is
      // not consumed.
      mouse->ClearTouch(1);
      return on ? 1 : 0;
    }
    case kMiddleButton:
      return mouse ? mouse->IsMiddleDown() : 0;
    case kTouchDrag:
      return mouse ? mouse->GetTouchState() : 0;
    default:
      return 0;
  }
}
