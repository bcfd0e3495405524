#include "screens/extras/music_room_layout.h"

#include <algorithm>
#include <cstdio>

#include "screens/extras/omake_parts.h"

namespace music_room {

namespace {

// The filled part of the volume track ends under the knob's middle: 81 pixels from the track's
// left end at volume 0.
constexpr int32_t kFillAtZero = 81;
// A drag position is taken at the thumb's middle, so the thumb lands centred under the pointer.
constexpr int32_t kThumbMiddleAtTop = kThumbTop + kThumbHeight / 2;

}  // namespace

std::string SoundName(int32_t track) {
  char name[32];
  std::snprintf(name, sizeof name, "quor_%02d.wav", track + 1);
  return name;
}

int32_t FirstRowAt(int32_t y) {
  // In tenths of a row, then rounded, so the thumb snaps to the nearest row rather than the one
  // above.
  const int32_t along = std::clamp(y - kThumbMiddleAtTop, 0, kThumbTravel);
  return (along * kLastFirstRow * 10 / kThumbTravel + 5) / 10;
}

int32_t KnobOffset(float volume) {
  // Rounded to the nearest pixel rather than cut down, through tenths of a pixel.
  return static_cast<int32_t>(volume * kKnobTravel * 10 + 5) / 10;
}

SheetCut VolumeFillCut(float volume) {
  SheetCut fill = kVolumeTrack;
  fill.width = KnobOffset(volume) + kFillAtZero;
  fill.sheetY = 30;
  return fill;
}

SheetCut KnobCut(float volume) { return {kVolumeKnob, 796 + KnobOffset(volume), 637, 43, 40, 777, 60, 0, 40}; }

std::string HelpText(int32_t id, std::optional<std::string_view> rowTitle) {
  const HitId hit = HitId::Of(id);
  if (HitId::IsNone(id)) return "";
  switch (hit.group) {
    case kRowGroup:
      if (!rowTitle) return "「？？？」を再生します";
      return "「" + std::string(*rowTitle) + "」を再生します";
    case kScrollGroup:
      if (hit.index == 0) return "BGMリストを上へ１個分スクロールします";
      if (hit.index == 1) return "BGMリストを下へ１個分スクロールします";
      return "";  // the thumb speaks for itself
    case kVolumeGroup:
      return "BGMの音量を調整します";
    case kReturnGroup:
      return "タイトル画面に戻ります";
    case kUnlockGroup:
      return "未視聴のBGMも全て解放状態にします";
    case kModeTabGroup:
      return omake_parts::SectionButtonHelp(omake_parts::kMusicRoom, hit.index);
    default:
      return "";
  }
}

}  // namespace music_room
