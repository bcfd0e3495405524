/*
 * Turns a changed switch or volume on the sound page into channel volumes, and picks a sample to
 * hear them by. VolumesOf chooses the factors for a target, Attenuation multiplies them into one
 * number per list, and SetListVolumes hands the result to the sound service. SampleOf alone ties a
 * target to its list, channel and sound, so PlaySample and StopSample agree on where the sample
 * runs. No state is kept here between calls.
 */
#include "screens/system/sound_volume.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "screens/system/sound_config_layout.h"

namespace sound_config {

namespace {

constexpr float kRange = 5000.0f;
constexpr int32_t kQuietest = -5000;
constexpr int32_t kEffectSampleChannel = 4;

// Indexed by speaker number, the target minus kFirstSpeaker. The fourth and fifth names are not in
// letter order, so sorting them would swap two speakers' samples.
constexpr const char* kSpeakerSamples[kSpeakers] = {"rv_a9999.ogg", "rv_b9999.ogg", "rv_c9999.ogg",
                                                    "rv_e9999.ogg", "rv_d9999.ogg", "rv_f9999.ogg"};

}  // namespace

// With 0.5 and 0.25 the product goes 5000, 2500, 625 and the result is -4375. A factor of 0 gives
// -5000, not kSilence: silence comes from a switch.
int32_t Attenuation(float a, float b, float c) {
  float product = kRange * a;
  product *= b;
  product *= c;
  return kQuietest + static_cast<int32_t>(product);
}

// The value stands in for the target's own stored volume and on for its own stored switch; the
// other factors are read from the record.
std::vector<ListVolume> VolumesOf(const ConfigFields& config, bool on, int32_t target, float value) {
  const float master = config.masterVolume;
  const bool soundOn = on && config.soundEnable != 0;
  const auto unless = [](bool heard, int32_t volume) { return heard ? volume : kSilence; };
  switch (target) {
    // Here on is the main switch itself, so soundOn, which also asks the stored one, is not used.
    case kMaster:
      return {{SoundList::kMusic, unless(on && config.musicEnable != 0, Attenuation(config.musicVolume, value))},
              {SoundList::kEffect, unless(on && config.effectEnable != 0, Attenuation(config.effectVolume, value))}};
    case kMusic:
      return {{SoundList::kMusic, unless(soundOn, Attenuation(value, master))}};
    case kEffect:
      return {{SoundList::kEffect, unless(soundOn, Attenuation(value, master))}};
    case kVoice:
      return {{SoundList::kVoice, unless(soundOn, Attenuation(master, value, config.charVoiceVolume[0]))}};
    default:
      // Targets 4 to 9 are the speakers; any other number gives an empty list, for which
      // SetListVolumes changes nothing.
      if (target < kFirstSpeaker || target >= kFirstSpeaker + kSpeakers) return {};
      return {{SoundList::kVoice, unless(soundOn, Attenuation(master, config.voiceVolume, value))}};
  }
}

void SetListVolumes(IScreenSound& sound, const std::vector<ListVolume>& volumes) {
  for (const ListVolume& volume : volumes) sound.SetListVolume(volume.list, volume.volume);
}

Sample SampleOf(int32_t target) {
  switch (target) {
    case kMaster:
    case kMusic:
      return {SoundList::kMusic, 0, "OP_Inst.wav"};
    case kEffect:
      return {SoundList::kEffect, kEffectSampleChannel, "seg_001.wav"};
    case kVoice:
      return {SoundList::kVoice, 0, "rv_y9999.ogg"};
    default: {
      // Keeps the index inside the table for any target: 12 would give 8 and is held to 5.
      const int32_t speaker = std::clamp(target - kFirstSpeaker, 0, kSpeakers - 1);
      return {SoundList::kVoice, 0, kSpeakerSamples[speaker]};
    }
  }
}

bool PlaySample(IScreenSound& sound, int32_t target) {
  const Sample sample = SampleOf(target);
  // A list that already plays is left alone, so repeated calls during a drag do not restart the
  // sample.
  if (sound.IsListPlaying(sample.list)) return false;
  try {
    return sound.PlayOnChannel(sample.list, sample.channel, sample.name);
  } catch (const CString&) {
    // A sample the archive does not hold fails on its channel; the page goes on without it, and
    // a message on every move of the knob would stop the drag.
    return false;
  }
}

void StopSample(IScreenSound& sound, int32_t target) {
  const Sample sample = SampleOf(target);
  sound.StopChannel(sample.list, sample.list == SoundList::kEffect ? sample.channel : IScreenSound::kAllChannels);
}

void SettlePlayingSound(IScreenSound& sound, const CSettings& settings) {
  sound.SettleFades(SoundList::kMusic, settings.GetMusicVolume());
  sound.SettleFades(SoundList::kEffect, settings.GetEffectVolume());
  sound.StopChannel(SoundList::kVoice, IScreenSound::kAllChannels);
}

}  // namespace sound_config
