// The arrow keys of the backlog screen: from the hovered element (or none) each key moves the
// pointer to another element, as a table by hit id. Some moves depend on whether a row's entry
// has voices, since only those rows show a check box.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "screens/system/backlog_layout.h"
#include "ui/arrow_keys.h"

namespace backlog {

// Which rows (0 top) show an entry with voices.
using VoicedRows = std::array<bool, kPageSize>;

// The hit id the pointer moves to, or nothing when the key does not move it from there.
std::optional<int32_t> ArrowTarget(int32_t hovered, Arrow arrow, const VoicedRows& voiced);

}  // namespace backlog
