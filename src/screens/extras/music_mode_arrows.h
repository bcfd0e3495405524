// Where the arrow keys lead in the music room: down the list's rows, from the last row to the
// volume knob, out to the section tabs on the left and the scroll buttons on the right, and
// around the buttons in the corners.
#pragma once
#include <cstdint>
#include <optional>

#include "ui/arrow_keys.h"

namespace music_room {

// The item the arrow leads to from the focus (HitId::kNone for none), or none when the focus
// stays where it is.
std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t focus);

}  // namespace music_room
