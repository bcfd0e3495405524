#include "screens/extras/cg_view.h"

namespace cg_view {

namespace {

std::optional<int32_t> FromCell(Arrow arrow, int32_t cell, int32_t cells, bool severalPages) {
  using cg_sheet::kCellsPerRow;
  const int32_t column = cell % kCellsPerRow;
  switch (arrow) {
    case Arrow::kUp:
      if (cell >= kCellsPerRow) return CellId(cell - kCellsPerRow);
      return std::nullopt;
    case Arrow::kDown:
      if (cell + kCellsPerRow < cells) return CellId(cell + kCellsPerRow);
      // Below the last row: onto the bar, where the first item is the left arrow when there is one.
      return severalPages ? kPreviousPage : kReturn;
    case Arrow::kLeft:
      if (column == 0) return std::nullopt;
      return CellId(cell - 1);
    case Arrow::kRight:
      if (column == kCellsPerRow - 1 || cell + 1 >= cells) return std::nullopt;
      return CellId(cell + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from, int32_t cells, bool severalPages) {
  if (cells <= 0) return std::nullopt;
  if (HitId::IsNone(from)) return CellId(0);
  const HitId hit = HitId::Of(from);
  if (hit.group == kCellGroup) {
    if (static_cast<int32_t>(hit.index) >= cells) return std::nullopt;
    return FromCell(arrow, static_cast<int32_t>(hit.index), cells, severalPages);
  }
  // From the bar, Up goes to the last cell of the page.
  const int32_t lastCell = CellId(cells - 1);
  std::optional<int32_t> target;
  if (from == kPreviousPage) {
    if (arrow == Arrow::kUp) target = lastCell;
    if (arrow == Arrow::kRight) target = kNextPage;
  } else if (from == kNextPage) {
    if (arrow == Arrow::kUp) target = lastCell;
    if (arrow == Arrow::kLeft) target = kPreviousPage;
    if (arrow == Arrow::kRight) target = kReturn;
  } else if (from == kReturn) {
    if (arrow == Arrow::kUp) target = lastCell;
    if (arrow == Arrow::kLeft) target = kNextPage;
  }
  // The arrows are on the bar only with several pages.
  const bool pageArrow = target == kPreviousPage || target == kNextPage;
  if (pageArrow && !severalPages) return std::nullopt;
  return target;
}

}  // namespace cg_view
