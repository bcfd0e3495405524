// The arrow keys as every screen reads them: the four directions, the scan code each is read by,
// and one form for the tables that say where each key moves the pointer from an item. A screen
// names its items by hit id; a table row gives, from one item, the item each key leads to, or
// kArrowStays where the key leaves the pointer where it is. The screen base (ui/select.h) turns
// the four keys into one call, OnArrow.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "frame/scan_codes.h"

enum class Arrow { kUp, kDown, kLeft, kRight };

constexpr std::array<Arrow, 4> kArrows = {Arrow::kUp, Arrow::kDown, Arrow::kLeft, Arrow::kRight};

// The scan code the key of the arrow is read by.
constexpr uint32_t ScanCodeOf(Arrow arrow) {
  switch (arrow) {
    case Arrow::kUp:
      return kScanUp;
    case Arrow::kDown:
      return kScanDown;
    case Arrow::kLeft:
      return kScanLeft;
    case Arrow::kRight:
      return kScanRight;
  }
  return kScanUp;
}

// A move that leaves the pointer where it is (no hit id is this value: ids are non-negative, and
// none is HitId::kNone).
constexpr int32_t kArrowStays = -100;

// One row of an arrow table: from the item `from` (a hit id, or HitId::kNone for the pointer on
// nothing), where each key leads, in the order up, down, left, right.
struct ArrowMoves {
  int32_t from;
  std::array<int32_t, 4> to;

  constexpr int32_t To(Arrow arrow) const { return to[static_cast<size_t>(arrow)]; }
};

// Where the key leads from `from` by the table: none when no row starts there or the row says the
// pointer stays.
constexpr std::optional<int32_t> LookUpArrow(std::span<const ArrowMoves> table, int32_t from, Arrow arrow) {
  for (const ArrowMoves& row : table) {
    if (row.from != from) continue;
    const int32_t to = row.To(arrow);
    if (to == kArrowStays) return std::nullopt;
    return to;
  }
  return std::nullopt;
}

// The same for a move a screen computes (an item on a grid or a list): kArrowStays becomes none.
constexpr std::optional<int32_t> ArrowMoveOrStay(int32_t to) {
  if (to == kArrowStays) return std::nullopt;
  return to;
}
