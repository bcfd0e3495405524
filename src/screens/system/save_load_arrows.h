// The arrow keys of the save and load screens: from the highlighted item (or none) each key
// moves the pointer to another item's hit area, as a table by hit id. The moves do not look at
// the slots: a move onto an empty card puts the pointer there whatever it shows.
#pragma once
#include <cstdint>
#include <optional>

#include "ui/arrow_keys.h"

namespace save_load {

// The hit id the pointer moves to, or nothing when the key does not move it from there.
std::optional<int32_t> ArrowTarget(int32_t highlighted, Arrow arrow);

}  // namespace save_load
