// Where an arrow key moves the pointer in the choice menu: up and down walk the plates of the page
// and go on to the button bar under them (the hide button, then the menu button); left and right
// walk the bar. The target is a plate of the menu, a button of the bar, or nothing new.
#pragma once
#include <cstdint>

#include "ui/arrow_keys.h"

namespace choice_arrows {

// What the pointer is on: a plate of the menu (choices 0-3, the page plates 4 and 5, -1 none)
// and a button of the bar (0-13, 256 the window body, -1 none).
struct Focus {
  int32_t item = -1;
  int32_t button = -1;
};

// The page shown, and whether the bar's row is open (the bar's open switch of the settings is 1).
struct MenuState {
  int32_t choices = 0;  // on this page
  int32_t page = 0;
  int32_t lastPage = 0;
  bool barOpen = true;
};

struct Target {
  enum Kind { kNone, kItem, kButton };
  Kind kind = kNone;
  int32_t id = -1;

  bool operator==(const Target&) const = default;
};

Target Move(Arrow arrow, const Focus& focus, const MenuState& menu);

}  // namespace choice_arrows
