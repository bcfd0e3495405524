// The ids of a screen's hit areas: a group in the high byte and an index in the low byte, as the
// ".area" files store them (CHitAreaList::MakeId). Screens name their groups and compare and
// build ids through this type rather than through shifts and masks.
#pragma once
#include <cstdint>

#include "frame/hit_area.h"

struct HitId {
  static constexpr int32_t kNone = -1;  // no area under the pointer

  uint32_t group = 0;
  uint32_t index = 0;

  constexpr int32_t Value() const { return static_cast<int32_t>(CHitAreaList::MakeId(group, index)); }
  // The id as a hit test gives it; kNone (or any negative id) gives none.
  static constexpr bool IsNone(int32_t id) { return id < 0; }
  static constexpr HitId Of(int32_t id) {
    return HitId{static_cast<uint32_t>(id) >> 8 & 255, static_cast<uint32_t>(id) & 255};
  }
  constexpr bool operator==(const HitId&) const = default;
};
