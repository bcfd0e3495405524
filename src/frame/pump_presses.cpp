#include "frame/pump_presses.h"

namespace {

// The mouse button a press or release message is about, or -1.
int ButtonOf(uint32_t message, bool* down) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      *down = true;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      *down = false;
      break;
    default:
      return -1;
  }
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return 1;
    default:
      return 2;
  }
}

bool IsKeyMessage(uint32_t message, bool* down) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    *down = true;
    return true;
  }
  if (message == WM_KEYUP || message == WM_SYSKEYUP) {
    *down = false;
    return true;
  }
  return false;
}

}  // namespace

void CPumpPresses::Note(const platform::Message& message) {
  bool down = false;
  if (const int button = ButtonOf(message.message, &down); button >= 0) {
    if (down) buttons_.set(static_cast<size_t>(button));
  } else if (IsKeyMessage(message.message, &down) && down && message.wParam < keys_.size()) {
    keys_.set(message.wParam);
  }
}

bool CPumpPresses::Releases(const platform::Message& message) const {
  bool down = false;
  if (const int button = ButtonOf(message.message, &down); button >= 0) {
    return !down && buttons_.test(static_cast<size_t>(button));
  }
  return IsKeyMessage(message.message, &down) && !down && message.wParam < keys_.size() && keys_.test(message.wParam);
}
