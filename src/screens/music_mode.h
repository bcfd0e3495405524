// The music room of the extras: a list of the game's 24 tracks, eight rows at a time, of which
// those the player has heard play on the music channel when chosen (and stop when chosen again);
// the music volume, which is stored the moment the knob is let go; buttons to the CG gallery and
// the scene replay, one that unlocks every track, and one back to the title.
//
// The result: -1 to leave the extras, 256 + mode to go on to another extras screen. A track
// chosen here keeps playing into the screen that follows; cancel first stops a playing track and
// leaves only when nothing plays.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frame/settings.h"
#include "screens/music_mode_arrows.h"
#include "screens/music_room_layout.h"
#include "screens/omake_parts.h"
#include "script/called_screens.h"
#include "ui/hover.h"
#include "ui/scroll_bar.h"

class CSpriteLayer;

class CMusicMode final : public IOmakeParts, public CONFIG_STATE, public IExtrasScreen, private IScrollBarOwner {
 public:
  explicit CMusicMode(const ScreenContext& context);
  ~CMusicMode() override;

  // The settings record, the shared font, both sheets and the list layer; 0 when any fails (the
  // extras command then says the room could not be made).
  int CreateParts() override;
  void ReleaseParts() override;

  void Show() override;
  void Hide() override;
  bool IsShown() override;
  void End() override;
  void Begin() override;
  void Update() override;
  // While a track plays, the moment to look again whether it came to its end.
  void OnKeyUp() override { OnArrow(music_room::Arrow::kUp, kScanUp); }
  void OnKeyDown() override { OnArrow(music_room::Arrow::kDown, kScanDown); }
  void OnKeyLeft() override { OnArrow(music_room::Arrow::kLeft, kScanLeft); }
  void OnKeyRight() override { OnArrow(music_room::Arrow::kRight, kScanRight); }
  void OnMouseDrag() override;
  void OnWheel(int32_t value) override;
  void OnDecide() override;
  void OnCancel() override;

  int32_t GetFirstRow() const { return firstRow_; }
  // The track playing, or -1.
  int32_t GetPlaying() const { return playing_; }
  int32_t GetFocus() const { return hover_.Current(); }
  CSpriteLayer* GetListLayer() const { return listLayer_.get(); }
  // The help line shown (UTF-8).
  const std::string& GetHelpText() const { return helpText_; }

 private:
  static constexpr uint32_t kScanUp = 0xC8;
  static constexpr uint32_t kScanDown = 0xD0;
  static constexpr uint32_t kScanLeft = 0xCB;
  static constexpr uint32_t kScanRight = 0xCD;

  // Whether the track is one the player has heard (or unlocked); false for a number outside the
  // list.
  bool IsUnlocked(int32_t track);
  // The track shown in list row r.
  int32_t TrackOfRow(int32_t row) const { return firstRow_ + row; }

  void DrawDecorations();
  void DrawWholeScreen();
  // The list's rows from the first row, each in the state it rests in; the focus is forgotten.
  void DrawList();
  void DrawRow(int32_t row, int32_t state);
  // The scroll buttons (unavailable at their ends) and the thumb.
  void DrawScrollParts();
  // The volume slider at the volume, the knob in the state (unavailable while music is off).
  void DrawVolume(float volume, int32_t state);
  // Any item in the state asked for, or the state its rule holds it in.
  void DrawItem(int32_t id, int32_t state);
  void DrawHelp(int32_t id);

  void OnArrow(music_room::Arrow arrow, uint32_t key);
  void Decide(int32_t id);
  // The decide sound and the item shown pressed at once.
  void Press(int32_t id);
  void Scroll(int32_t firstRow);
  void PlayTrack(int32_t track);
  void StopTrack();
  void UnlockAll();
  void LeaveFor(int32_t result);
  // Every music channel at the volume v of 0-1, with the master switch and volume of the record.
  void ApplyMusicVolume(float volume);
  void DragVolume();
  void DragThumb();

  // The scroll thumb's drag.
  platform::Rect ThumbRect() override;
  void JumpTo(int32_t y) override;
  void Grab(int32_t y) override;
  void DragTo(int32_t y) override;
  void LetGo() override {}

  HoverTracker hover_;
  int32_t playing_ = -1;
  std::array<bool, music_room::kVisibleRows> rowOpen_{};
  std::unique_ptr<CSpriteLayer> screenSheet_;
  std::unique_ptr<CSpriteLayer> listSheet_;
  std::unique_ptr<CSpriteLayer> listLayer_;
  float shownVolume_ = 0.0f;
  uint32_t shownMusicOn_ = 0;
  int32_t firstRow_ = 0;
  // Where a thumb drag took hold: the pointer's y and the thumb's middle then.
  int32_t grabY_ = 0;
  int32_t grabThumbMiddle_ = 0;
  std::string helpText_;
};
