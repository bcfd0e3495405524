/*
 * Draws the eight visible rows of a scrolling track list and remembers which of them are open. A
 * full draw reads the unlock flags into the row states; single-row draws and open checks use those
 * stored states. After the first row changes, a full draw must therefore come first, or new tracks
 * are paired with the old rows' states.
 */
#include "screens/extras/music_track_list.h"

#include "graphics/sprite_layer.h"
#include "ui/select.h"

using namespace music_room;

void MusicTrackList::SetCanvas(CSpriteLayer* layer, CSpriteLayer* sheet) {
  layer_ = layer;
  sheet_ = sheet;
}

bool MusicTrackList::IsOpen(int32_t row) const {
  return row >= 0 && row < kVisibleRows && rowOpen_[static_cast<size_t>(row)];
}

bool MusicTrackList::IsUnlocked(int32_t track) {
  return track >= 0 && track < kTrackCount && screen_.GetFlagByte(UnlockFlag(track)) != 0;
}

void MusicTrackList::Draw(int32_t playing) {
  if (!layer_) return;
  {
    ScreenRenderLock lock(screen_);
    layer_->ClearRect(kListArea.left, kListArea.top, kListArea.Width(), kListArea.Height());
  }
  for (int32_t row = 0; row < kVisibleRows; ++row) {
    // Stored before the row is drawn, since DrawRow takes its look from it. With first row 5, row
    // 2 shows track 7, whose flag is 3058.
    rowOpen_[static_cast<size_t>(row)] = IsUnlocked(TrackOfRow(row));
    DrawRow(row, ItemState::kNormal, playing);
  }
}

void MusicTrackList::DrawRow(int32_t row, ItemState state, int32_t playing) {
  if (!layer_ || !sheet_ || row < 0 || row >= kVisibleRows) return;
  const int32_t track = TrackOfRow(row);
  if (track < 0 || track >= kTrackCount) return;
  const bool open = rowOpen_[static_cast<size_t>(row)];
  // A locked row does not react; an open one rests in its playing or normal look.
  const ItemState shown = !open || state == ItemState::kNormal ? RowState(open, track == playing) : state;
  ScreenRenderLock lock(screen_);
  DrawSheetCut(*layer_, *sheet_, RowCut(row, track), ColumnOf(shown));
}
