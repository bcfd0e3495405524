// What lies under the pointer, kept from frame to frame: a screen's Update gives it the hit id
// under the pointer each frame and draws only when that changes, so a pointer resting anywhere,
// on an item or on nothing, costs no frame.
#pragma once
#include <cstdint>
#include <optional>

#include "ui/hit_id.h"
#include "ui/item_state.h"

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

// One step of the pointer over a screen's items, the same on every screen: when the id under the
// pointer differs from the one held, the item left is drawn at rest and the item reached lit
// (neither for none), then the help line follows the item reached (HitId::kNone: the pointer left
// every item). drawItem(id, ItemState) and showHelp(id) ask for the frame themselves. True when the
// pointer passed to another item.
template <class DrawItem, class ShowHelp>
bool StepHover(HoverTracker& hover, int32_t hit, DrawItem&& drawItem, ShowHelp&& showHelp) {
  const std::optional<HoverTracker::Change> change = hover.Track(hit);
  if (!change) return false;
  if (!HitId::IsNone(change->from)) drawItem(change->from, ItemState::kNormal);
  if (!HitId::IsNone(change->to)) drawItem(change->to, ItemState::kLit);
  showHelp(change->to);
  return true;
}

// The same for a screen without a help line.
template <class DrawItem>
bool StepHover(HoverTracker& hover, int32_t hit, DrawItem&& drawItem) {
  return StepHover(hover, hit, drawItem, [](int32_t) {});
}
