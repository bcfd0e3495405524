// The arrow keys of the investigation notebook: from the item under the pointer (or none) each key
// sends the pointer onto another item's hit area, or nowhere.
#pragma once
#include <cstdint>
#include <optional>

#include "ui/arrow_keys.h"

namespace notebook {

// The hit id the pointer moves to, or nothing. Without an item under the pointer it goes to the
// first list row; unlock-all is a target only while the notebook offers it (outside a game).
std::optional<int32_t> ArrowTarget(int32_t focus, Arrow arrow, bool unlockOffered);

}  // namespace notebook
