/*
 * Turns the sound settings into channel volumes and plays the samples that let the player hear a
 * change. VolumesOf works out which sound lists a change touches and SetListVolumes applies the
 * result, including to a movie that follows the music. PlaySample and StopSample both go through
 * SampleOf, so they agree on list and channel. SettlePlayingSound ends running fades and stops the
 * voices.
 */
#include "screens/sound_volume.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "media/wave_manager.h"
#include "screens/sound_config_layout.h"
#include "script/movie_control.h"

namespace sound_config {

namespace {

constexpr float kRange = 5000.0f;
constexpr int32_t kQuietest = -5000;
constexpr size_t kEffectSampleChannel = 4;

constexpr const char* kSpeakerSamples[kSpeakers] = {"rv_a9999.ogg", "rv_b9999.ogg", "rv_c9999.ogg",
                                                    "rv_e9999.ogg", "rv_d9999.ogg", "rv_f9999.ogg"};

// Gives null when the list has no channel n, which callers must test.
IWaveManager* ChannelOf(SoundLibrary list, size_t n) {
  const std::vector<IWaveManager*> channels = GetSoundChannels(list);
  return n < channels.size() ? channels[n] : nullptr;
}

bool AnyPlaying(SoundLibrary list) {
  for (IWaveManager* channel : GetSoundChannels(list)) {
    if (channel && channel->IsPlaying()) return true;
  }
  return false;
}

void StopAll(SoundLibrary list) {
  for (IWaveManager* channel : GetSoundChannels(list)) {
    if (channel) channel->Stop(true);
  }
}

// A rising fade jumps to the configured volume and a falling one is cut off by stopping its
// channel. Channels that are not fading keep their volume.
void SettleFades(SoundLibrary list, int32_t configured) {
  for (IWaveManager* channel : GetSoundChannels(list)) {
    if (!channel) continue;
    switch (channel->GetFadeState()) {
      case CWaveSoundThread::kFadeRising:
        channel->SetVolume(configured);
        break;
      case CWaveSoundThread::kFadeFalling:
        channel->Stop(true);
        break;
      default:
        break;
    }
  }
}

}  // namespace

// For factors from 0 to 1 the result runs from -5000 to 0. With 1, 0.5 and 0.5 the product is 1250
// and the result -3750; a single factor of 0 gives -5000.
int32_t Attenuation(float a, float b, float c) {
  float product = kRange * a;
  product *= b;
  product *= c;
  return kQuietest + static_cast<int32_t>(product);
}

// The switch state on and the volume value stand in for the target's own settings, while the other
// factors come from config. A change can thus be heard before it is stored there.
std::vector<ListVolume> VolumesOf(const ConfigFields& config, bool on, int32_t target, float value) {
  const float master = config.masterVolume;
  const bool soundOn = on && config.soundEnable != 0;
  const auto unless = [](bool heard, int32_t volume) { return heard ? volume : kSilence; };
  switch (target) {
    case kMaster:
      // Music and effects keep their own switches here, so a list that is switched off stays
      // silent when the master is turned on.
      return {{SoundLibrary::kMusic, unless(on && config.musicEnable != 0, Attenuation(config.musicVolume, value))},
              {SoundLibrary::kEffect, unless(on && config.effectEnable != 0, Attenuation(config.effectVolume, value))}};
    case kMusic:
      return {{SoundLibrary::kMusic, unless(soundOn, Attenuation(value, master))}};
    case kEffect:
      return {{SoundLibrary::kEffect, unless(soundOn, Attenuation(value, master))}};
    case kVoice:
      return {{SoundLibrary::kVoice, unless(soundOn, Attenuation(master, value, config.charVoiceVolume[0]))}};
    default:
      // An unknown target gives an empty list, for which SetListVolumes does nothing.
      if (target < kFirstSpeaker || target >= kFirstSpeaker + kSpeakers) return {};
      return {{SoundLibrary::kVoice, unless(soundOn, Attenuation(master, config.voiceVolume, value))}};
  }
}

MovieVolume* MovieFollowingMusic() {
  CGameParts* parts = FindGameParts();
  MovieVolume* record = parts ? parts->GetMovieVolume() : nullptr;
  return record && record->kind == MovieVolume::kMusic ? record : nullptr;
}

void SetListVolumes(const std::vector<ListVolume>& volumes) {
  for (const ListVolume& volume : volumes) {
    if (volume.list == SoundLibrary::kMusic) {
      // The movie takes an on flag beside the volume, so kSilence is turned into false.
      if (MovieVolume* movie = MovieFollowingMusic()) movie->Apply(volume.volume != kSilence, volume.volume);
    }
    for (IWaveManager* channel : GetSoundChannels(volume.list)) {
      if (channel) channel->SetVolume(volume.volume);
    }
  }
}

Sample SampleOf(int32_t target) {
  switch (target) {
    case kMaster:
    case kMusic:
      return {SoundLibrary::kMusic, 0, "OP_Inst.wav"};
    case kEffect:
      return {SoundLibrary::kEffect, kEffectSampleChannel, "seg_001.wav"};
    case kVoice:
      return {SoundLibrary::kVoice, 0, "rv_y9999.ogg"};
    default: {
      // The clamp keeps the index inside the table. Order follows the speakers, not the letters:
      // index 3 is "rv_e9999.ogg" and index 4 "rv_d9999.ogg".
      const int32_t speaker = std::clamp(target - kFirstSpeaker, 0, kSpeakers - 1);
      return {SoundLibrary::kVoice, 0, kSpeakerSamples[speaker]};
    }
  }
}

bool PlaySample(int32_t target) {
  const Sample sample = SampleOf(target);
  // Any sound playing on the list serves as the sample already, so repeated calls during a drag do
  // not restart it.
  if (AnyPlaying(sample.list)) return false;
  // A movie whose sound follows the music is the music's sample while it plays.
  if (sample.list == SoundLibrary::kMusic && MovieFollowingMusic()) {
    if (IMovieControl* movie = GetMovieControl(); movie && movie->IsCurrentPlaying()) return false;
  }
  IWaveManager* channel = ChannelOf(sample.list, sample.channel);
  if (!channel) return false;
  try {
    return channel->Play(sample.name) != 0;
  } catch (const CString&) {
    // A sample the archive does not hold fails on its channel; the page goes on without it, and
    // a message on every move of the knob would stop the drag.
    return false;
  }
}

void StopSample(int32_t target) {
  const Sample sample = SampleOf(target);
  // Only the sample's own channel is stopped for effects, leaving other effects running; music and
  // voice lists are stopped whole.
  if (sample.list != SoundLibrary::kEffect) {
    StopAll(sample.list);
    return;
  }
  if (IWaveManager* channel = ChannelOf(sample.list, sample.channel)) channel->Stop(true);
}

void SettlePlayingSound() {
  SettleFades(SoundLibrary::kMusic, UserSettings().GetMusicVolume());
  SettleFades(SoundLibrary::kEffect, UserSettings().GetEffectVolume());
  StopAll(SoundLibrary::kVoice);
}

}  // namespace sound_config
