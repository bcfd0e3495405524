// Keyboard and mouse as the engine polls them. Screens and script waits do not take window
// messages themselves: the keyboard and mouse objects hook the main window's messages and keep
// state, and CInput answers whether a button is on, for keys numbered as DirectInput scan codes
// and for the engine's own virtual buttons (decide, cancel, Shift, Ctrl, mouse buttons, touch).
// Main thread only: the hooks run inside the window procedure, the questions come from the
// screens and script waits on the same thread.
#pragma once
#include <array>
#include <cstdint>

#include "frame/win_hook.h"

class IKeyboard : public IWinHook {
 public:
  // Whether the key with this DirectInput scan code is down (0 or 1).
  virtual uint32_t IsKeyDown(uint32_t scanCode) = 0;
  virtual void Enable() = 0;
  virtual void Disable() = 0;
};

class CApiKeyboard final : public IKeyboard {
 public:
  CApiKeyboard();  // all keys up, disabled

  // Key messages while enabled; never consumes a message (0).
  uint32_t OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  // 0 while disabled. The side-specific Shift and Ctrl keys are read from the host at each call,
  // since the key messages only carry the shared VK_SHIFT and VK_CONTROL codes.
  uint32_t IsKeyDown(uint32_t scanCode) override;
  void Enable() override;
  void Disable() override;  // also forgets every held key

  // The held-key table as the messages left it, by virtual-key code (for diagnostics and tests).
  uint32_t GetKeyState(uint32_t virtualKey) const { return virtualKey < state_.size() ? state_[virtualKey] : 0; }

  // The virtual-key code of a DirectInput scan code (0: no key).
  static uint8_t ScanCodeToVirtualKey(uint32_t scanCode);

 private:
  std::array<uint8_t, 256> state_{};  // by virtual-key code, 1 = down
  uint32_t enabled_ = 0;
};

class IMouse : public IWinHook {
 public:
  virtual platform::Point GetPos() = 0;  // cursor position, client coordinates of the main window
  virtual void SetPos(int32_t x, int32_t y) = 0;
  virtual void ClearClicks() = 0;  // the three released flags and the tap flag
  virtual uint32_t IsLeftDown() = 0;
  virtual uint32_t IsRightDown() = 0;
  virtual uint32_t IsMiddleDown() = 0;
  virtual uint32_t IsTapped() = 0;       // a tap whose release lies less than 1000 ms back
  virtual uint32_t IsTouchCancel() = 0;  // a long touch whose release lies less than 1000 ms back
  virtual uint32_t GetTouchState() = 0;  // 1 while a touch drags
  virtual uint32_t IsLeftClicked() = 0;  // released less than 1000 ms ago
  virtual uint32_t IsRightClicked() = 0;
  virtual uint32_t IsMiddleClicked() = 0;
  virtual int32_t GetWheel() = 0;
  virtual void SetWheel(int32_t value) = 0;
  virtual uint32_t IsCursorShown() = 0;
  virtual void ShowCursor(uint32_t show) = 0;
  virtual int32_t GetCursorShape() = 0;  // cursor resource id, -1 for the standard arrow
  virtual uint32_t SetCursorShape(int32_t id) = 0;
  virtual void ClearTouch(uint32_t which) = 0;  // 0: the tap flag, 1: the cancel flag
  virtual uint32_t RegisterTouch(WindowHandle window) = 0;
};

class CApiMouse final : public IMouse {
 public:
  static constexpr uint32_t kClickWindowMs = 1000;  // how long a release still counts as a click
  static constexpr uint32_t kTapMs = 500;           // a touch held this long is a cancel, not a tap
  static constexpr int32_t kDragPixels = 11;        // a touch that moves this far becomes a drag

  // Button messages, the wheel, WM_SETCURSOR (handled: 1) and touch; everything else gives 0.
  uint32_t OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  platform::Point GetPos() override;
  void SetPos(int32_t x, int32_t y) override;
  void ClearClicks() override;
  uint32_t IsLeftDown() override { return left_.down; }
  uint32_t IsRightDown() override { return right_.down; }
  uint32_t IsMiddleDown() override { return middle_.down; }
  uint32_t IsTapped() override;
  uint32_t IsTouchCancel() override;
  uint32_t GetTouchState() override { return dragging_; }
  uint32_t IsLeftClicked() override { return IsClicked(left_); }
  uint32_t IsRightClicked() override { return IsClicked(right_); }
  uint32_t IsMiddleClicked() override { return IsClicked(middle_); }
  int32_t GetWheel() override { return wheel_; }
  void SetWheel(int32_t value) override { wheel_ = value; }
  uint32_t IsCursorShown() override { return cursorShown_; }
  // Brings the host's display counter to shown (>= 0) or hidden (< 0) when the flag changes.
  void ShowCursor(uint32_t show) override;
  int32_t GetCursorShape() override { return cursorShape_; }
  uint32_t SetCursorShape(int32_t id) override;  // 1
  void ClearTouch(uint32_t which) override;
  // The main window: mouse capture and client coordinates refer to it. 1.
  uint32_t RegisterTouch(WindowHandle window) override;

 private:
  struct Button {
    uint32_t down = 0;
    uint32_t released = 0;     // down when the last release came (a release without a press is 0)
    uint32_t releaseTime = 0;  // engine clock
  };

  uint32_t IsClicked(const Button& button) const;
  const char* NameOf(const Button& button) const;  // "left", "right" or "middle"
  // A button message; the other two buttons keep it out while either is down.
  void OnButtonDown(Button& button, const Button& other1, const Button& other2);
  void OnButtonUp(Button& button, const Button& other1, const Button& other2);
  void OnTouch(intptr_t touchHandle);
  void ApplyCursor(int32_t shape);

  WindowHandle window_ = 0;
  Button left_, right_, middle_;
  // Touch. Nothing sets the contact flag (a release clears it), so touch never keeps the mouse
  // buttons out; the touch's own mouse capture keeps a new left press out while it lasts.
  uint32_t touchContact_ = 0;
  uint32_t tapped_ = 0;
  uint32_t touchCancel_ = 0;
  uint32_t touchReleaseTime_ = 0;
  uint32_t touchStartTime_ = 0;
  uint32_t cursorShown_ = 1;
  int32_t wheel_ = 0;
  int32_t cursorShape_ = -1;
  platform::Point touchStart_;  // client coordinates
  uint32_t dragging_ = 0;
};

class CInput {
 public:
  // Virtual buttons beyond the scan codes 0-254.
  enum Button : uint32_t {
    kDecide = 256,
    kCancel = 257,
    kShift = 258,
    kCtrl = 259,
    kLatch = 260,      // either latch word set
    kSkipLatch = 264,  // the skip latch's value
    kLeftButton = 512,
    kRightButton = 513,
    kMiddleButton = 514,
    kTouchDrag = 1024,
  };
  // While this system flag is set, Shift, Ctrl and the latches read as off.
  static constexpr uint32_t kNoModifierFlag = 0x4000;

  CInput() = default;
  ~CInput();  // deletes devices still held; Destroy should have unhooked them
  CInput(const CInput&) = delete;
  CInput& operator=(const CInput&) = delete;

  // Makes the missing devices and hooks them to the main window's messages, the mouse before the
  // keyboard. 1.
  uint32_t Create(WindowHandle mainWindow, CWinHookList& hooks);
  // Unhooks and deletes both devices.
  void Destroy(CWinHookList& hooks);

  // Whether the button is on (the skip latch's value for 264). With clicked set, the mouse
  // buttons answer for a release within the last second instead of a held button.
  uint32_t GetButton(uint32_t code, bool clicked);

  IMouse* GetMouse() { return mouse_; }
  IKeyboard* GetKeyboard() { return keyboard_; }

  // Set and cleared by the message window's button bar.
  void SetSkipLatch(uint32_t value) { skipLatch_ = value; }
  uint32_t GetSkipLatch() const { return skipLatch_; }
  void SetReadSkipLatch(uint32_t value) { readSkipLatch_ = value; }
  uint32_t GetReadSkipLatch() const { return readSkipLatch_; }

 private:
  uint32_t KeyDown(uint32_t scanCode) { return keyboard_ ? keyboard_->IsKeyDown(scanCode) : 0; }

  IMouse* mouse_ = nullptr;
  IKeyboard* keyboard_ = nullptr;
  uint32_t skipLatch_ = 0;
  uint32_t readSkipLatch_ = 0;
};

// The one input object, made on first use; throws CExecException when it cannot be made.
CInput* GetInput();
// Deletes the input object (after CInput::Destroy); the next GetInput makes a new one.
void DestroyInput();
