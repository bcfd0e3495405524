// The buttons and keys one pump has pressed or released. Another press or release of the same
// button or key is left for the next pump, so that whoever reads the input between two turns
// sees every press, however quickly it was let go: a press and release that arrive together (a
// tap on a touchpad, a quick click, a double click) are clicks, as they would be if a frame had
// come between each of them.
#pragma once
#include <bitset>
#include <cstdint>

#include "platform/window_host.h"

class CPumpPresses {
 public:
  // Notes a press or release among the messages passed on.
  void Note(const platform::Message& message);
  // Whether the message presses or releases a button or key that this pump has already changed.
  bool ChangesAgain(const platform::Message& message) const;

 private:
  // The bit of a press or release message's button or key, or -1 for any other message.
  static int BitOf(const platform::Message& message);

  std::bitset<256 + 3> changed_;  // keys by virtual key, then the left, right and middle buttons
};
