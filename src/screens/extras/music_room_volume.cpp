#include "screens/extras/music_room_volume.h"

#include "graphics/sprite_layer.h"
#include "screens/extras/music_room_layout.h"
#include "screens/system/sound_config_layout.h"
#include "screens/system/sound_volume.h"
#include "ui/slider.h"

using namespace music_room;

namespace {

// The knob's drag: the pointer's x from the track's start over its travel, and where the keyboard
// puts the pointer for a volume.
constexpr SliderTrack kVolumeTrackSpan = {817, kKnobTravel};
constexpr int32_t kKnobPointerY = 657;

}  // namespace

MusicRoomVolume::MusicRoomVolume(ISelect& screen) : screen_(screen) { static_cast<ConfigFields&>(config_) = {}; }

void MusicRoomVolume::Read() {
  config_.Read();
  shownVolume_ = config_.musicVolume;
  shownMusicOn_ = config_.musicEnable;
}

void MusicRoomVolume::SetCanvas(CSpriteLayer* layer, CSpriteLayer* sheet) {
  layer_ = layer;
  sheet_ = sheet;
}

bool MusicRoomVolume::Follow() {
  config_.Read();
  if (config_.musicVolume == shownVolume_ && config_.musicEnable == shownMusicOn_) return false;
  Draw(ItemState::kNormal);
  shownVolume_ = config_.musicVolume;
  shownMusicOn_ = config_.musicEnable;
  return true;
}

platform::Point MusicRoomVolume::KnobPointer() const {
  return {kVolumeTrackSpan.origin + kVolumeTrackSpan.KnobOffset(config_.musicVolume), kKnobPointerY};
}

void MusicRoomVolume::DrawAt(float volume, ItemState state) {
  if (!layer_ || !sheet_) return;
  ScreenRenderLock lock(screen_);
  layer_->ClearRect(kVolumeArea.left, kVolumeArea.top, kVolumeArea.Width(), kVolumeArea.Height());
  DrawSheetCut(*layer_, *sheet_, kVolumeTrack, 0);
  if (config_.musicEnable == 0) return;
  DrawSheetCut(*layer_, *sheet_, VolumeFillCut(volume), 0, CutBlend::kOver);
  DrawSheetCut(*layer_, *sheet_, KnobCut(volume), ColumnOf(state), CutBlend::kOver);
}

void MusicRoomVolume::Apply(float volume) {
  if (IScreenSound* sound = screen_.GetContext().sound) {
    sound_config::SetListVolumes(*sound, sound_config::VolumesOf(config_, true, sound_config::kMusic, volume));
  }
}

void MusicRoomVolume::Drag(const std::function<void()>& moved) {
  const std::optional<float> volume = DragSlider(
      screen_, kVolumeTrackSpan, config_.musicEnable != 0,
      [this, &moved](float value) {
        DrawAt(value, ItemState::kLit);
        Apply(value);
        moved();
      },
      ISelect::DragHold::kDecide);
  if (!volume) return;
  config_.musicVolume = *volume;
  Apply(*volume);
  // Into the settings at once, as the room may be left for a screen or a script that reads them;
  // the user configuration reaches the disk with the others as the game ends.
  config_.Write();
  shownVolume_ = *volume;
}
