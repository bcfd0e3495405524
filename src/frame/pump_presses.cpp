/*
 * Gives a press and its release the same bit, so once Note has seen one of them, ChangesAgain
 * holds for the other. No method clears the bits, so each pump needs a fresh object.
 */
#include "frame/pump_presses.h"

namespace {

// The buttons follow the key codes 0 to 255.
constexpr int kFirstButtonBit = 256;

}  // namespace

int CPumpPresses::BitOf(const platform::Message& message) {
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // A larger code would land on a button's bit or outside the set.
      return message.wParam < kFirstButtonBit ? static_cast<int>(message.wParam) : -1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return kFirstButtonBit;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return kFirstButtonBit + 1;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return kFirstButtonBit + 2;
    default:
      return -1;
  }
}

void CPumpPresses::Note(const platform::Message& message) {
  if (const int bit = BitOf(message); bit >= 0) changed_.set(static_cast<size_t>(bit));
}

bool CPumpPresses::ChangesAgain(const platform::Message& message) const {
  const int bit = BitOf(message);
  return bit >= 0 && changed_.test(static_cast<size_t>(bit));
}
