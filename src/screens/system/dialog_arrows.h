// Where an arrow key puts the pointer in a confirmation box: on the yes button, the no button,
// the do-not-ask mark, or nowhere new. The moves form a table by what the pointer is on; the box
// without a mark (the extras' box) has its own up and down columns.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "ui/arrow_keys.h"
#include "ui/hit_id.h"

namespace dialog_arrows {

// The items' hit ids in "dialog.area": the buttons in group 0, the mark alone in group 1.
constexpr int32_t kYes = HitId{0, 0}.Value();
constexpr int32_t kNo = HitId{0, 1}.Value();
constexpr int32_t kMark = HitId{1, 0}.Value();
constexpr int32_t kNothing = HitId::kNone;

// The box's table, with the mark or without it.
std::span<const ArrowMoves> Moves(bool withMark);

// The item to move to from the highlighted one (kNothing, kYes, kNo or kMark); none to stay.
std::optional<int32_t> Target(Arrow arrow, int32_t highlighted, bool withMark);

}  // namespace dialog_arrows
