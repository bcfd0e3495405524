#include "screens/backlog_arrows.h"

#include <array>

namespace backlog {

namespace {

constexpr int32_t kStay = -2;  // the key does not move the pointer from there
constexpr int32_t kNothing = -1;

struct Move {
  int32_t from;
  std::array<int32_t, 4> to;  // up, down, left, right
};

// The moves that do not depend on the rows' voices.
constexpr Move kMoves[] = {
    {kNothing, {RowId(0), RowId(0), RowId(0), kRightStartId}},
    {ResumeId(0), {kStay, ResumeId(1), RowId(0), kOneOlder}},
    {ResumeId(1), {ResumeId(0), ResumeId(2), RowId(1), kOneOlder}},
    {ResumeId(2), {ResumeId(1), TabId(7), RowId(2), kOneNewer}},
    {kOneOlder, {kStay, kOneNewer, ResumeId(0), kPageOlder}},
    {kOneNewer, {kOneOlder, TabId(7), ResumeId(2), kPlayCheckedId}},
    {kThumb, {kOneOlder, kOneNewer, ResumeId(1), kPageNewer}},
    {kPageOlder, {kStay, kPageNewer, kOneOlder, kStay}},
    {kPageNewer, {kPageOlder, kPlayCheckedId, kOneOlder, kStay}},
    {kPlayCheckedId, {kPageNewer, TabId(9), kOneNewer, kStay}},
    {TabId(0), {kPlayCheckedId, kStay, kStay, TabId(1)}},
    {TabId(1), {kPlayCheckedId, kStay, TabId(0), TabId(2)}},
    {TabId(2), {kPlayCheckedId, kStay, TabId(1), TabId(3)}},
    {TabId(3), {kPlayCheckedId, kStay, TabId(2), TabId(4)}},
    {TabId(4), {kPlayCheckedId, kStay, TabId(3), TabId(5)}},
    {TabId(5), {kPlayCheckedId, kStay, TabId(4), TabId(7)}},
    {TabId(7), {kPlayCheckedId, kStay, TabId(5), TabId(8)}},
    {TabId(8), {kPlayCheckedId, kStay, TabId(7), TabId(9)}},
    {TabId(9), {kPlayCheckedId, kStay, TabId(8), kStay}},
};

// A row: up and down along the rows, out of the bottom row to the load tab; left to its check
// box, which only a voiced row shows; right to its resume button.
std::array<int32_t, 4> RowMoves(int32_t r, const VoicedRows& voiced) {
  return {r > 0 ? RowId(r - 1) : kStay, r < kPageSize - 1 ? RowId(r + 1) : TabId(4),
          voiced[static_cast<size_t>(r)] ? CheckId(r) : kStay, ResumeId(r)};
}

// A check box: up and down to the next row's box, or to that row itself when it shows none; out
// of the bottom box to the settings tab; right back to its row, or past a row without voices to
// the resume button.
std::array<int32_t, 4> CheckMoves(int32_t r, const VoicedRows& voiced) {
  const auto boxOrRow = [&voiced](int32_t row) { return voiced[static_cast<size_t>(row)] ? CheckId(row) : RowId(row); };
  return {r > 0 ? boxOrRow(r - 1) : kStay, r < kPageSize - 1 ? boxOrRow(r + 1) : TabId(0), kStay,
          voiced[static_cast<size_t>(r)] ? RowId(r) : ResumeId(r)};
}

}  // namespace

std::optional<int32_t> ArrowTarget(int32_t hovered, ArrowKey key, const VoicedRows& voiced) {
  if (HitId::IsNone(hovered)) hovered = kNothing;
  std::array<int32_t, 4> moves{kStay, kStay, kStay, kStay};
  const HitId hit = HitId::Of(hovered);
  const auto index = static_cast<int32_t>(hit.index);
  if (!HitId::IsNone(hovered) && hit.group == kRows && index < kPageSize) {
    moves = RowMoves(index, voiced);
  } else if (!HitId::IsNone(hovered) && hit.group == kCheckBoxes && index < kPageSize) {
    moves = CheckMoves(index, voiced);
  } else {
    for (const Move& move : kMoves) {
      if (move.from == hovered) moves = move.to;
    }
  }
  const int32_t to = moves[static_cast<size_t>(key)];
  if (to == kStay) return std::nullopt;
  return to;
}

}  // namespace backlog
