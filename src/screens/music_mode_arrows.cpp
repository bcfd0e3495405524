/*
 * Finds where an arrow key moves the focus in the music room. List rows are worked out by FromRow,
 * all other items and the case of no focus come from kArrowTable, and a move that stays comes back
 * as an empty result.
 */
#include "screens/music_mode_arrows.h"

#include "screens/music_room_layout.h"

namespace music_room {

namespace {

// A move that leaves the focus where it is.
constexpr int32_t kStay = -2;

// The targets are picked by the number of the Arrow value, so their order must match that
// enumeration.
struct ArrowRow {
  int32_t from;
  int32_t to[4];  // by Arrow: up, down, left, right
};

// Every item but the list's rows, which lead along the list (below).
constexpr ArrowRow kArrowTable[] = {
    {HitId::kNone, {kScrollUp, Row(0), Row(0), Row(0)}},
    {kScrollUp, {kStay, kScrollDown, Row(0), kUnlockAll}},
    {kScrollDown, {kScrollUp, kReturn, Row(0), kReturn}},
    {kScrollThumb, {kStay, kStay, Row(0), kStay}},
    {kVolumeKnob, {Row(kVisibleRows - 1), kStay, kCGGalleryTab, kScrollDown}},
    {kReturn, {kUnlockAll, kStay, kScrollDown, kStay}},
    {kUnlockAll, {kStay, kReturn, kScrollUp, kStay}},
    {kCGGalleryTab, {kStay, kSceneReplayTab, kStay, Row(0)}},
    {kSceneReplayTab, {kCGGalleryTab, kStay, kStay, Row(0)}},
};

// Row 0 stays on up instead of scrolling the list, and down from the last visible row goes to the
// volume knob.
int32_t FromRow(Arrow arrow, int32_t row) {
  switch (arrow) {
    case Arrow::kUp:
      return row > 0 ? Row(row - 1) : kStay;
    case Arrow::kDown:
      return row < kVisibleRows - 1 ? Row(row + 1) : kVolumeKnob;
    case Arrow::kLeft:
      return kCGGalleryTab;
    case Arrow::kRight:
      return kScrollUp;
  }
  return kStay;
}

}  // namespace

std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t focus) {
  int32_t to = kStay;
  const HitId hit = HitId::Of(focus);
  if (!HitId::IsNone(focus) && hit.group == kRowGroup) {
    if (hit.index < static_cast<uint32_t>(kVisibleRows)) to = FromRow(arrow, static_cast<int32_t>(hit.index));
  } else {
    // Every form of "no item" is brought to HitId::kNone, the value the first table entry is
    // compared with.
    const int32_t from = HitId::IsNone(focus) ? HitId::kNone : focus;
    // An id without an entry leaves the move at kStay.
    for (const ArrowRow& row : kArrowTable) {
      if (row.from == from) to = row.to[static_cast<int>(arrow)];
    }
  }
  if (to == kStay) return std::nullopt;
  return to;
}

}  // namespace music_room
