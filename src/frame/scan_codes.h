// The keys the engine reads by DirectInput scan code (CInput::GetButton with a code below 255).
#pragma once
#include <cstdint>

enum ScanCode : uint32_t {
  kScanEscape = 0x01,
  kScanBackspace = 0x0E,
  kScanTab = 0x0F,
  kScanEnter = 0x1C,
  kScanLeftControl = 0x1D,
  kScanLeftShift = 0x2A,
  kScanRightShift = 0x36,
  kScanSpace = 0x39,
  kScanKeypad0 = 0x52,
  kScanKeypadEnter = 0x9C,
  kScanRightControl = 0x9D,
  kScanHome = 0xC7,
  kScanUp = 0xC8,
  kScanPageUp = 0xC9,
  kScanLeft = 0xCB,
  kScanRight = 0xCD,
  kScanEnd = 0xCF,
  kScanDown = 0xD0,
  kScanPageDown = 0xD1,
  kScanDelete = 0xD3,
};
