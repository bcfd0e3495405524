#include "screens/system/backlog_arrows.h"

#include <array>

#include "screens/system/system_frame.h"

namespace backlog {

namespace {

// The moves that do not depend on the rows' voices.
constexpr ArrowMoves kMoves[] = {
    {HitId::kNone, {RowId(0), RowId(0), RowId(0), kRightStartId}},
    {ResumeId(0), {kArrowStays, ResumeId(1), RowId(0), kOneOlder}},
    {ResumeId(1), {ResumeId(0), ResumeId(2), RowId(1), kOneOlder}},
    {ResumeId(2), {ResumeId(1), TabId(system_frame::kTabLeave), RowId(2), kOneNewer}},
    {kOneOlder, {kArrowStays, kOneNewer, ResumeId(0), kPageOlder}},
    {kOneNewer, {kOneOlder, TabId(system_frame::kTabLeave), ResumeId(2), kPlayCheckedId}},
    {kThumb, {kOneOlder, kOneNewer, ResumeId(1), kPageNewer}},
    {kPageOlder, {kArrowStays, kPageNewer, kOneOlder, kArrowStays}},
    {kPageNewer, {kPageOlder, kPlayCheckedId, kOneOlder, kArrowStays}},
    {kPlayCheckedId, {kPageNewer, TabId(system_frame::kTabQuit), kOneNewer, kArrowStays}},
};

// The tab row goes straight from the screens' tabs to the leaving tabs; up from every tab goes to
// the play button.
constexpr system_frame::TabWalk kTabWalk = {
    .throughDefaults = false, .rightOfScreens = std::nullopt, .leftOfLeaving = std::nullopt};

std::optional<int32_t> FromTab(int32_t n, Arrow arrow) {
  if (!system_frame::OnTabRow(n, kTabWalk)) return std::nullopt;
  if (arrow == Arrow::kUp) return kPlayCheckedId;
  return system_frame::TabBeside(n, arrow, kTabWalk);
}

// A row: up and down along the rows, out of the bottom row to the load tab; left to its check
// box, which only a voiced row shows; right to its resume button.
ArrowMoves RowMoves(int32_t r, const VoicedRows& voiced) {
  return {RowId(r),
          {r > 0 ? RowId(r - 1) : kArrowStays, r < kPageSize - 1 ? RowId(r + 1) : TabId(system_frame::kTabLoad),
           voiced[static_cast<size_t>(r)] ? CheckId(r) : kArrowStays, ResumeId(r)}};
}

// A check box: up and down to the next row's box, or to that row itself when it shows none; out
// of the bottom box to the settings tab; right back to its row, or past a row without voices to
// the resume button.
ArrowMoves CheckMoves(int32_t r, const VoicedRows& voiced) {
  const auto boxOrRow = [&voiced](int32_t row) { return voiced[static_cast<size_t>(row)] ? CheckId(row) : RowId(row); };
  return {
      CheckId(r),
      {r > 0 ? boxOrRow(r - 1) : kArrowStays, r < kPageSize - 1 ? boxOrRow(r + 1) : TabId(system_frame::kTabSettings),
       kArrowStays, voiced[static_cast<size_t>(r)] ? RowId(r) : ResumeId(r)}};
}

}  // namespace

std::optional<int32_t> ArrowTarget(int32_t hovered, Arrow arrow, const VoicedRows& voiced) {
  if (HitId::IsNone(hovered)) return LookUpArrow(kMoves, HitId::kNone, arrow);
  const HitId hit = HitId::Of(hovered);
  const auto index = static_cast<int32_t>(hit.index);
  if (hit.group == kRows && index < kPageSize) return ArrowMoveOrStay(RowMoves(index, voiced).To(arrow));
  if (hit.group == kCheckBoxes && index < kPageSize) return ArrowMoveOrStay(CheckMoves(index, voiced).To(arrow));
  if (hit.group == kTabs) return FromTab(index, arrow);
  return LookUpArrow(kMoves, hovered, arrow);
}

}  // namespace backlog
