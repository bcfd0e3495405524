/*
 * Finds the item an arrow key leads to, trying three sources in turn: the list's rows are worked
 * out from their index, the section tabs come from the moves shared by the extras screens, and the
 * rest stands in a fixed table. A move that stays is turned into no target, so the caller leaves
 * the pointer alone.
 */
#include "screens/extras/music_mode_arrows.h"

#include "screens/extras/music_room_layout.h"

namespace music_room {

namespace {

// Every item but the list's rows, which lead along the list (below).
constexpr ArrowMoves kArrowTable[] = {
    {HitId::kNone, {kScrollUp, Row(0), Row(0), Row(0)}},
    {kScrollUp, {kArrowStays, kScrollDown, Row(0), kUnlockAll}},
    {kScrollDown, {kScrollUp, kReturn, Row(0), kReturn}},
    {kScrollThumb, {kArrowStays, kArrowStays, Row(0), kArrowStays}},
    {kVolumeKnob, {Row(kVisibleRows - 1), kArrowStays, kCGGalleryTab, kScrollDown}},
    {kReturn, {kUnlockAll, kArrowStays, kScrollDown, kArrowStays}},
    {kUnlockAll, {kArrowStays, kReturn, kScrollUp, kArrowStays}},
};

// Rows are places on the screen, not tracks: up from row 0 stays and down from the last visible
// row goes to the volume knob, so the arrows do not scroll the list.
int32_t FromRow(Arrow arrow, int32_t row) {
  switch (arrow) {
    case Arrow::kUp:
      return row > 0 ? Row(row - 1) : kArrowStays;
    case Arrow::kDown:
      return row < kVisibleRows - 1 ? Row(row + 1) : kVolumeKnob;
    case Arrow::kLeft:
      return kCGGalleryTab;
    case Arrow::kRight:
      return kScrollUp;
  }
  return kArrowStays;
}

}  // namespace

std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t focus) {
  const HitId hit = HitId::Of(focus);
  if (!HitId::IsNone(focus) && hit.group == kRowGroup) {
    // A row index past the visible ones has no neighbours to work out, so the focus stays.
    if (hit.index >= static_cast<uint32_t>(kVisibleRows)) return std::nullopt;
    return ArrowMoveOrStay(FromRow(arrow, static_cast<int32_t>(hit.index)));
  }
  if (const auto tabMoves = extras_frame::SectionTabMoves(extras_mode::kMusicRoom, focus, Row(0))) {
    return ArrowMoveOrStay(tabMoves->To(arrow));
  }
  // Whatever counts as no item is made the one value the table's first entry is listed under.
  return LookUpArrow(kArrowTable, HitId::IsNone(focus) ? HitId::kNone : focus, arrow);
}

}  // namespace music_room
