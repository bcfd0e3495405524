// What the sound page does to the sound that plays: the attenuation each channel list gets when a
// switch or a volume changes, the sample that plays in a category while its volume is dragged,
// and the settling of fades in progress when the page opens. The channels are the screen's sound
// service's (IScreenSound).
//
// Volumes run from -5000 (a volume of 0, still audible) to 0; a switched-off sound is -10000.
// Each product is computed in single precision in the order written and truncated toward zero
// before it is added to -5000, so that the page gives exactly what the settings accessors give
// for the same stored values.
#pragma once
#include <cstdint>
#include <vector>

#include "frame/settings.h"
#include "ui/screen_context.h"

namespace sound_config {

using SoundList = IScreenSound::List;

struct ListVolume {
  SoundList list;
  int32_t volume;
};

// -5000 + trunc(5000 × the factors, multiplied in order).
int32_t Attenuation(float a, float b, float c = 1.0f);

// The volumes that a change of target (a category, or kFirstSpeaker + speaker) to the value gives
// with the rest of the record; on is the switch that decides (the target's own for a switch, 1
// while dragging). Everything: music and effects; music; effects; voices and the speakers: the
// voices.
std::vector<ListVolume> VolumesOf(const ConfigFields& config, bool on, int32_t target, float value);
// Sets each volume on every channel of its list (a movie that follows the music takes the
// music's).
void SetListVolumes(IScreenSound& sound, const std::vector<ListVolume>& volumes);

// The sample a drag of the target plays: its list, the channel in that list and the sound.
struct Sample {
  SoundList list;
  int32_t channel;
  const char* name;
};
Sample SampleOf(int32_t target);
// Plays the target's sample when nothing of its list plays (for the music, nor a movie that
// follows it); true when it started. A volume of the list set before (SetListVolumes) is the
// sample's.
bool PlaySample(IScreenSound& sound, int32_t target);
// Stops what a sample of the target started: the whole list, but for the effects only the
// sample's own channel.
void StopSample(IScreenSound& sound, int32_t target);

// Rising fades of music and effects jump to the configured volume, falling ones stop, and every
// voice stops: the page's changes then act on steady channels.
void SettlePlayingSound(IScreenSound& sound, const CSettings& settings);

}  // namespace sound_config
