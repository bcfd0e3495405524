#include <cstdlib>
#include <string>
#include <vector>

#include "frame/input.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "platform/frame_record.h"

namespace {

// Whether a moment of the engine clock lies less than window milliseconds back. Unsigned
// difference: right across the clock's wrap, and a moment long past never comes back into range.
bool IsWithin(uint32_t moment, uint32_t window) { return GetTime() - moment < window; }

}  // namespace

uint32_t CApiMouse::OnMessage(WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      OnButtonDown(left_, right_, middle_);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(left_, right_, middle_);
      return 0;
    case WM_RBUTTONDOWN:
      OnButtonDown(right_, left_, middle_);
      return 0;
    case WM_RBUTTONUP:
      OnButtonUp(right_, left_, middle_);
      return 0;
    case WM_MBUTTONDOWN:
      OnButtonDown(middle_, left_, right_);
      return 0;
    case WM_MBUTTONUP:
      OnButtonUp(middle_, left_, right_);
      return 0;
    case WM_MOUSEWHEEL: {
      // One step per message, whatever the distance.
      const int16_t delta = static_cast<int16_t>(HiWord(wParam));
      if (delta < 0) {
        --wheel_;
      } else if (delta > 0) {
        ++wheel_;
      } else {
        wheel_ = 0;
      }
      return 0;
    }
    case WM_SETCURSOR:
      switch (LoWord(static_cast<uintptr_t>(lParam))) {
        case HTCLIENT:
          ApplyCursor(cursorShape_);
          break;
        case HTLEFT:
        case HTRIGHT:
          platform::SetMouseCursor(platform::CursorShape::SizeWE);
          break;
        case HTTOP:
        case HTBOTTOM:
          platform::SetMouseCursor(platform::CursorShape::SizeNS);
          break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
          platform::SetMouseCursor(platform::CursorShape::SizeNWSE);
          break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
          platform::SetMouseCursor(platform::CursorShape::SizeNESW);
          break;
        default:
          platform::SetMouseCursor(platform::CursorShape::Arrow);
          break;
      }
      return 1;
    case WM_TOUCH:
      if (!left_.down && !right_.down && !middle_.down) OnTouch(lParam);
      return 0;
    default:
      return 0;
  }
}

const char* CApiMouse::NameOf(const Button& button) const {
  return &button == &left_ ? "left" : &button == &right_ ? "right" : "middle";
}

void CApiMouse::OnButtonDown(Button& button, const Button& other1, const Button& other2) {
  // One button at a time; a capture held elsewhere (or by a touch) keeps a new press out too.
  const bool keptOut = other1.down || other2.down || touchContact_ || platform::GetMouseCapture() != 0;
  // For the end-to-end runs: a press the screen did not answer was either kept out here or read
  // by no turn of the screen's loop.
  platform::NoteTestState("mouse-press", std::string(NameOf(button)) + (keptOut ? " kept-out" : " taken"));
  if (keptOut) return;
  platform::SetMouseCapture(window_);
  button.down = 1;
}

void CApiMouse::OnButtonUp(Button& button, const Button& other1, const Button& other2) {
  platform::NoteTestState("mouse-release", NameOf(button));
  if (other1.down || other2.down || touchContact_) return;
  platform::ReleaseMouseCapture();
  // A release whose press this window never saw is no click.
  button.released = button.down;
  button.releaseTime = GetTime();
  button.down = 0;
  if (button.released) WakeAt(button.releaseTime + kClickWindowMs);  // the click lapses then
}

void CApiMouse::OnTouch(intptr_t touchHandle) {
  std::vector<platform::TouchRecord> records;
  const bool read = platform::GetTouchRecords(touchHandle, &records);
  const bool closed = platform::CloseTouchHandle(touchHandle);
  if (!read || !closed || records.empty()) return;

  // Only the first contact counts; its position comes in hundredths of a screen pixel.
  const platform::TouchRecord& record = records.front();
  const platform::Point point = platform::ScreenToClient(window_, {record.x / 100, record.y / 100});

  if (record.flags & TOUCHEVENTF_DOWN) {
    touchStart_ = point;
    SetPos(point.x, point.y);
    platform::SetMouseCapture(window_);
    touchStartTime_ = GetTime();
  } else if (record.flags & TOUCHEVENTF_MOVE) {
    SetPos(point.x, point.y);
    if (!dragging_ &&
        (std::abs(point.x - touchStart_.x) >= kDragPixels || std::abs(point.y - touchStart_.y) >= kDragPixels)) {
      dragging_ = 1;
      touchStartTime_ = 0;
      tapped_ = 0;
    }
  } else if (record.flags & TOUCHEVENTF_UP) {
    platform::ReleaseMouseCapture();
    if (!dragging_) {
      if (GetTime() - touchStartTime_ < kTapMs) {
        tapped_ = 1;
      } else {
        touchCancel_ = 1;
      }
      touchReleaseTime_ = GetTime();
      touchContact_ = 0;
      WakeAt(touchReleaseTime_ + kClickWindowMs);  // the tap or the cancel lapses then
    } else {
      tapped_ = 0;
    }
    dragging_ = 0;
  }
}

platform::Point CApiMouse::GetPos() { return platform::ScreenToClient(window_, platform::GetCursorPosition()); }

void CApiMouse::SetPos(int32_t x, int32_t y) { platform::SetCursorPosition(platform::ClientToScreen(window_, {x, y})); }

void CApiMouse::ClearClicks() {
  left_.released = 0;
  right_.released = 0;
  middle_.released = 0;
  tapped_ = 0;
}

uint32_t CApiMouse::IsClicked(const Button& button) const {
  return IsWithin(button.releaseTime, kClickWindowMs) ? button.released : 0;
}

uint32_t CApiMouse::IsTapped() { return IsWithin(touchReleaseTime_, kClickWindowMs) ? tapped_ : 0; }

uint32_t CApiMouse::IsTouchCancel() { return IsWithin(touchReleaseTime_, kClickWindowMs) ? touchCancel_ : 0; }

void CApiMouse::ShowCursor(uint32_t show) {
  const uint32_t flag = show ? 1 : 0;
  if (flag == cursorShown_) return;
  // The host keeps a display counter like the system's: visible while it is 0 or more.
  if (flag) {
    while (platform::ShowMouseCursor(true) < 0) {
    }
  } else {
    while (platform::ShowMouseCursor(false) >= 0) {
    }
  }
  cursorShown_ = flag;
}

void CApiMouse::ApplyCursor(int32_t shape) {
  if (shape == -1) {
    platform::SetMouseCursor(platform::CursorShape::Arrow);
  } else {
    platform::SetMouseCursor(platform::CursorShape::Resource, shape & 0xFFFF);
  }
}

uint32_t CApiMouse::SetCursorShape(int32_t id) {
  if (id == cursorShape_) return 1;
  // Changing the cursor must not move it.
  const platform::Point position = platform::GetCursorPosition();
  ApplyCursor(id);
  platform::SetCursorPosition(position);
  cursorShape_ = id;
  return 1;
}

void CApiMouse::ClearTouch(uint32_t which) {
  if (which == 0) {
    tapped_ = 0;
  } else if (which == 1) {
    touchCancel_ = 0;
  }
}

uint32_t CApiMouse::RegisterTouch(WindowHandle window) {
  // Touch input reaches every window of this host; there is nothing to register.
  window_ = window;
  return 1;
}
