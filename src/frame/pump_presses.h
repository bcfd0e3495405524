// The presses one pump has passed on. A release of one of them is left for the next pump, so
// that whoever reads the button between the two turns sees it down, however quickly it was let
// go: a press and release that arrive together (a tap on a touchpad, a quick click) are a click,
// as they would be if a frame had come between them.
#pragma once
#include <bitset>
#include <cstdint>

#include "platform/window_host.h"

class CPumpPresses {
 public:
  // Notes a press among the messages passed on.
  void Note(const platform::Message& message);
  // Whether the message lets go of a button or key pressed earlier in this pump.
  bool Releases(const platform::Message& message) const;

 private:
  std::bitset<3> buttons_;  // left, right, middle
  std::bitset<256> keys_;   // by virtual key
};
