// What lies under the pointer, kept from frame to frame: a screen's Update gives it the hit id
// under the pointer each frame and draws only when that changes, so a pointer resting anywhere,
// on an item or on nothing, costs no frame.
#pragma once
#include <cstdint>
#include <optional>

#include "ui/hit_id.h"

class HoverTracker {
 public:
  struct Change {
    int32_t from;  // the id left (HitId::kNone for none)
    int32_t to;    // the id now under the pointer
  };

  // The change when hit differs from the id held, which hit then becomes.
  std::optional<Change> Track(int32_t hit) {
    if (hit == current_) return std::nullopt;
    const Change change{current_, hit};
    current_ = hit;
    return change;
  }
  int32_t Current() const { return current_; }
  // Holds id as if the pointer were on it (none: the next hit id counts as a change).
  void Set(int32_t id) { current_ = id; }
  void Forget() { current_ = HitId::kNone; }

 private:
  int32_t current_ = HitId::kNone;
};
