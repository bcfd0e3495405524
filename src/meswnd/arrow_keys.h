// Where an arrow key puts the mouse cursor in the message window: on a button of the bar, on
// the window point (a spot inside the window body, clear of the buttons), or nowhere new. The
// moves form a table by key and by what the pointer is on.
#pragma once
#include <cstdint>

#include "ui/arrow_keys.h"

namespace arrow_keys {

using ::Arrow;

// The window point, from the window body's area origin.
constexpr int32_t kWindowPointX = 1196;
constexpr int32_t kWindowPointY = 145;

// The cursor's target: a button id (0-13), or one of these.
constexpr int32_t kStay = -100;
constexpr int32_t kWindowPoint = -101;

// The target for the key from the hovered id (-1 nothing, 256 the window body, 0-13 a button),
// with the bar open or closed.
int32_t Target(Arrow arrow, int32_t hovered, bool barOpen);

}  // namespace arrow_keys
