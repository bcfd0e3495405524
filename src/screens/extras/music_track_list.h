// The music room's list of tracks: kVisibleRows rows from a first row, a row open when the player
// has heard its track (or unlocked it). A row rests in the look of its track (playing, open or
// locked); only an open row shows another look. It asks for no frame itself.
#pragma once
#include <array>
#include <cstdint>

#include "screens/extras/music_room_layout.h"
#include "ui/item_state.h"

class CSpriteLayer;
class ISelect;

class MusicTrackList {
 public:
  explicit MusicTrackList(ISelect& screen) : screen_(screen) {}

  // The layer the rows are drawn on and the sheet they are cut from (none: nothing is drawn).
  void SetCanvas(CSpriteLayer* layer, CSpriteLayer* sheet);

  int32_t FirstRow() const { return firstRow_; }
  void SetFirstRow(int32_t firstRow) { firstRow_ = firstRow; }
  // The track shown in list row r.
  int32_t TrackOfRow(int32_t row) const { return firstRow_ + row; }
  // Whether row r is in the list and open, as last drawn.
  bool IsOpen(int32_t row) const;

  // Every row afresh, which are open read again, each at rest.
  void Draw(int32_t playing);
  void DrawRow(int32_t row, ItemState state, int32_t playing);

 private:
  // Whether the track is one the player has heard (or unlocked); false outside the list.
  bool IsUnlocked(int32_t track);

  ISelect& screen_;
  CSpriteLayer* layer_ = nullptr;
  CSpriteLayer* sheet_ = nullptr;
  int32_t firstRow_ = 0;
  std::array<bool, music_room::kVisibleRows> rowOpen_{};
};
