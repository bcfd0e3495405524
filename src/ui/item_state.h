// The four looks of a screen's item, in the order of the columns of the sheet it is cut from: at
// rest, lit under the pointer, pressed (or chosen, ticked, current), and off (unavailable). Every
// screen draws its items by these; a screen whose third or fourth column means something of its own
// names it with a constant of this type.
#pragma once
#include <cstdint>

enum class ItemState : int32_t { kNormal = 0, kLit = 1, kPressed = 2, kOff = 3 };

// The sheet column of the look.
constexpr int32_t ColumnOf(ItemState state) { return static_cast<int32_t>(state); }
