/*
 * Finds where an arrow key moves the focus in the notebook. Rows and tabs have their four moves
 * built from their index, the remaining items have theirs spelled out one by one, and Moves::Of
 * then picks the one for the key. An empty target means the focus stays.
 */
#include "screens/notebook_arrows.h"

#include "screens/notebook_layout.h"
#include "screens/system_frame.h"

namespace notebook {

namespace {

using Target = std::optional<int32_t>;

// Up, down, left, right.
struct Moves {
  Target up, down, left, right;
  Target Of(Arrow arrow) const {
    switch (arrow) {
      case Arrow::kUp:
        return up;
      case Arrow::kDown:
        return down;
      case Arrow::kLeft:
        return left;
      case Arrow::kRight:
        return right;
    }
    return std::nullopt;
  }
};

constexpr int32_t kLastTab = system_frame::kTabQuit;

// The ends of the list lead to the page buttons: up from row 0 to the previous page, down from the
// last row to the next.
Moves FromRow(int32_t row) {
  return {row == 0 ? kPreviousPage : Row(row - 1), row == kRowsPerPage - 1 ? kNextPage : Row(row + 1), std::nullopt,
          kScrollUp};
}

Moves FromTab(int32_t n) {
  const Target left = n > 0 ? Target(Tab(n - 1)) : std::nullopt;
  Target right = std::nullopt;
  // The notebook's own tab leads right to the leave button, not to the tab after it. The last tab
  // has nothing to its right.
  if (n == system_frame::kTabNotebook) {
    right = kLeave;
  } else if (n < kLastTab) {
    right = Tab(n + 1);
  }
  return {kNextPage, std::nullopt, left, right};
}

}  // namespace

// With no focus, any arrow goes to row 0. unlockOffered matters in one place, up from the
// scroll-up button; without the offer that key stays.
std::optional<int32_t> ArrowTarget(int32_t focus, Arrow arrow, bool unlockOffered) {
  if (HitId::IsNone(focus)) return Row(0);
  const HitId hit = HitId::Of(focus);
  const auto index = static_cast<int32_t>(hit.index);
  const Target none = std::nullopt;
  switch (hit.group) {
    case kRows:
      // An index beyond the list's rows gives no move, so FromRow isn't asked for a row that
      // doesn't exist.
      return index < kRowsPerPage ? FromRow(index).Of(arrow) : none;
    case kTabs:
      return index <= kLastTab ? FromTab(index).Of(arrow) : none;
    default:
      break;
  }
  if (focus == kScrollUp)
    return Moves{unlockOffered ? Target(kUnlockAll) : none, kScrollDown, kPreviousPage, none}.Of(arrow);
  if (focus == kScrollDown) return Moves{kScrollUp, kLeave, kNextPage, none}.Of(arrow);
  if (focus == kScrollBar) return Moves{none, none, Row(0), none}.Of(arrow);
  if (focus == kLeave) return Moves{kScrollDown, none, Tab(system_frame::kTabNotebook), none}.Of(arrow);
  if (focus == kPreviousPage) return Moves{none, Row(0), none, kScrollUp}.Of(arrow);
  if (focus == kNextPage) return Moves{none, Tab(system_frame::kTabSettings), none, kScrollDown}.Of(arrow);
  if (focus == kUnlockAll) return Moves{none, kScrollUp, kPreviousPage, none}.Of(arrow);
  return none;
}

}  // namespace notebook
