// The music room's volume slider: the music volume of the user configuration on a knob (the knob
// off while music is switched off), following a change made elsewhere (the sound settings over the
// extras), set on every music channel while it is dragged and stored the moment it is let go.
#pragma once
#include <cstdint>
#include <functional>

#include "frame/settings.h"
#include "platform/geometry.h"
#include "ui/item_state.h"

class CSpriteLayer;
class ISelect;

class MusicRoomVolume {
 public:
  explicit MusicRoomVolume(ISelect& screen);

  // The record read afresh and taken as shown, as the room is made.
  void Read();
  // The layer the slider is drawn on and the sheet it is cut from (none: nothing is drawn).
  void SetCanvas(CSpriteLayer* layer, CSpriteLayer* sheet);
  // The slider at the volume of the record, the knob in the look.
  void Draw(ItemState state) { DrawAt(config_.musicVolume, state); }
  // The record read afresh; when its music volume or switch changed, the slider redrawn: true then.
  bool Follow();
  // Where the keyboard puts the pointer for the knob.
  platform::Point KnobPointer() const;
  // The knob's drag while the decide button is held: the volume follows the pointer, set on the
  // music channels and drawn lit as it moves (moved() after each move), then stored. Nothing while
  // music is switched off.
  void Drag(const std::function<void()>& moved);

 private:
  void DrawAt(float volume, ItemState state);
  // Every music channel at the volume, with the master switch and volume of the record.
  void Apply(float volume);

  ISelect& screen_;
  CONFIG_STATE config_;
  CSpriteLayer* layer_ = nullptr;
  CSpriteLayer* sheet_ = nullptr;
  float shownVolume_ = 0.0f;
  uint32_t shownMusicOn_ = 0;
};
