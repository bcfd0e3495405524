/*
 * Turns an arrow key into the hit id the pointer should jump to, without moving it or keeping
 * state. List rows and tabs work out their neighbours from their index, while the other items look
 * theirs up in a table. An empty result leaves the pointer where it is.
 */
#include "screens/system/notebook_arrows.h"

#include "screens/system/notebook_layout.h"
#include "screens/system/system_frame.h"

namespace notebook {

namespace {

// Moves are listed up, down, left, right. The list's ends lead to the list page arrows: up from
// row 0 goes to kPreviousPage, down from row 13 to kNextPage.
ArrowMoves FromRow(int32_t row) {
  return {Row(row),
          {row == 0 ? kPreviousPage : Row(row - 1), row == kRowsPerPage - 1 ? kNextPage : Row(row + 1), kArrowStays,
           kScrollUp}};
}

// Right from the last screen tab crosses to the way back; up from every tab goes to the next page.
constexpr system_frame::TabWalk kTabWalk = {
    .throughDefaults = true, .rightOfScreens = kLeave, .leftOfLeaving = std::nullopt};

std::optional<int32_t> FromTab(int32_t n, Arrow arrow) {
  if (arrow == Arrow::kUp) return kNextPage;
  return system_frame::TabBeside(n, arrow, kTabWalk);
}

}  // namespace

std::optional<int32_t> ArrowTarget(int32_t focus, Arrow arrow, bool unlockOffered) {
  if (HitId::IsNone(focus)) return Row(0);
  const HitId hit = HitId::Of(focus);
  const auto index = static_cast<int32_t>(hit.index);
  switch (hit.group) {
    case kRows:
      return index < kRowsPerPage ? ArrowMoveOrStay(FromRow(index).To(arrow)) : std::nullopt;
    case kTabs:
      return system_frame::OnTabRow(index, kTabWalk) ? FromTab(index, arrow) : std::nullopt;
    default:
      break;
  }
  // Built on each call because unlockOffered decides the move up from kScrollUp. kVoice has no
  // line here.
  const ArrowMoves moves[] = {
      {kScrollUp, {unlockOffered ? kUnlockAll : kArrowStays, kScrollDown, kPreviousPage, kArrowStays}},
      {kScrollDown, {kScrollUp, kLeave, kNextPage, kArrowStays}},
      {kScrollBar, {kArrowStays, kArrowStays, Row(0), kArrowStays}},
      {kLeave, {kScrollDown, kArrowStays, Tab(system_frame::kLastScreenTab), kArrowStays}},
      {kPreviousPage, {kArrowStays, Row(0), kArrowStays, kScrollUp}},
      {kNextPage, {kArrowStays, Tab(system_frame::kTabSettings), kArrowStays, kScrollDown}},
      {kUnlockAll, {kArrowStays, kScrollUp, kPreviousPage, kArrowStays}},
  };
  return LookUpArrow(moves, focus, arrow);
}

}  // namespace notebook
