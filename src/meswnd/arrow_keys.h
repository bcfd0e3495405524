// Where an arrow key puts the mouse cursor in the message window: on a button of the bar, on
// the window point (a spot inside the window body, clear of the buttons), or nowhere new. The
// moves form a table by what the pointer is on; along the bar's row they step from button to
// button.
#pragma once
#include <cstdint>
#include <optional>

#include "ui/arrow_keys.h"

namespace arrow_keys {

// The window point, from the window body's area origin.
constexpr int32_t kWindowPointX = 1196;
constexpr int32_t kWindowPointY = 145;

// The target besides the button ids (0-13).
constexpr int32_t kWindowPoint = -101;

// The target for the key from the hovered id (-1 nothing, 256 the window body, 0-13 a button),
// with the bar open or closed; none where the cursor stays.
std::optional<int32_t> Target(Arrow arrow, int32_t hovered, bool barOpen);

}  // namespace arrow_keys
