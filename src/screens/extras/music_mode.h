// The music room of the extras: a list of the game's 24 tracks, eight rows at a time, of which
// those the player has heard play on the music channel when chosen (and stop when chosen again);
// the music volume, which is stored the moment the knob is let go; buttons to the CG gallery and
// the scene replay, one that unlocks every track, and one back to the title.
//
// The result: -1 to leave the extras, 256 + mode to go on to another extras screen. A track
// chosen here keeps playing into the screen that follows; cancel first stops a playing track and
// leaves only when nothing plays.
//
// The room decides; it composes the list of tracks (music_track_list.h), the track player
// (music_room_player.h) and the volume slider (music_room_volume.h).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "screens/extras/extras_frame.h"
#include "screens/extras/music_mode_arrows.h"
#include "screens/extras/music_room_layout.h"
#include "screens/extras/music_room_player.h"
#include "screens/extras/music_room_volume.h"
#include "screens/extras/music_track_list.h"
#include "script/called_screens.h"
#include "ui/scroll_bar.h"

class CSpriteLayer;

class CMusicMode final : public ExtrasFrame, public IExtrasScreen, private IScrollBarOwner {
 public:
  explicit CMusicMode(const ScreenContext& context);
  ~CMusicMode() override;

  // The settings record, the shared font, both sheets and the list layer; 0 when any fails (the
  // extras command then says the room could not be made).
  int CreateParts() override;
  void ReleaseParts() override;

  void End() override;
  void Begin() override;
  void Update() override;
  // While a track plays, the moment to look again whether it came to its end.
  void OnMouseDrag() override;
  void OnCancel() override;

  int32_t GetFirstRow() const { return list_.FirstRow(); }
  // The track playing, or -1.
  int32_t GetPlaying() const { return player_.Playing(); }
  int32_t GetFocus() const { return hover_.Current(); }
  CSpriteLayer* GetListLayer() const { return listLayer_.get(); }
  // The help line shown (UTF-8).
  const std::string& GetHelpText() const { return helpText_; }

 private:
  void DrawDecorations();
  void DrawWholeScreen();
  // The list's rows from the first row, each in the state it rests in; the focus is forgotten.
  void DrawList();
  // The scroll buttons (unavailable at their ends) and the thumb.
  void DrawScrollParts();
  CSpriteLayer* PageLayer() override { return listLayer_.get(); }
  // Any item in the look asked for, or the look its rule holds it in; asks for no frame.
  void DrawItem(int32_t id, ItemState state) override;
  void DrawHelp(int32_t id) override;
  void Decide(int32_t id) override;
  std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from) override;
  // The knob's own spot for the volume knob.
  void MovePointerOnto(int32_t id) override;
  void PageBy(int32_t step) override;
  void UnlockEverything() override;

  void Scroll(int32_t firstRow);
  void DragVolume();
  void DragThumb();

  // The scroll thumb's drag.
  platform::Rect ThumbRect() override;
  void JumpTo(int32_t y) override;
  void Grab(int32_t y) override;
  void DragTo(int32_t y) override;
  void LetGo() override {}

  std::unique_ptr<CSpriteLayer> screenSheet_;
  std::unique_ptr<CSpriteLayer> listSheet_;
  std::unique_ptr<CSpriteLayer> listLayer_;
  MusicTrackList list_;
  MusicRoomPlayer player_;
  MusicRoomVolume volume_;
  // Where a thumb drag took hold: the pointer's y and the thumb's middle then.
  int32_t grabY_ = 0;
  int32_t grabThumbMiddle_ = 0;
  std::string helpText_;
};
