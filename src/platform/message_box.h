// Message boxes. With video started they are shown in a window of the engine's own; tests
// install a responder that records the text and answers at once. Without either, the text goes
// to standard error and the default (first) button's answer is taken. Any thread may ask: a box
// asked for by another thread than the one that started video is shown by that thread at its
// next look at the message queue, and the asking thread gets the default answer at once (no
// thread waits for the main thread).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Button and icon flags and answers, with the values the engine's callers pass and test.
enum MessageBoxFlag : uint32_t {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbTypeMask = 0xF,
  kMbIconHand = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconExclamation = 0x30,
  kMbIconAsterisk = 0x40,
  kMbIconMask = 0xF0,
  kMbTopMost = 0x40000,
};
enum MessageBoxAnswer : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// Texts are UTF-8.
using MessageBoxResponder = std::function<int(const std::string& text, const std::string& caption, uint32_t flags)>;
void SetMessageBoxResponder(MessageBoxResponder responder);
int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags);
// The text as the box would show it, on standard error: where no box can be shown, or nobody
// would answer one.
void WriteMessageToStandardError(const std::string& text, const std::string& caption);

}  // namespace platform
