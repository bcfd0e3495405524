/*
 * Lets the screens drive the scripts' sound channels. Playing by name goes mostly through the same
 * function objects the scripts' libraries use, while volume, stop and playing queries go straight
 * to the channel managers of the chosen library. A movie whose volume follows the music counts as
 * part of the music list for volume changes and for the question whether it plays. The channel
 * lists are fetched anew on each call, and nothing is cached here.
 */
#include "media/screen_sound.h"

#include "media/background_voice.h"
#include "media/func_sound.h"
#include "media/wave_manager.h"
#include "script/game_parts.h"
#include "script/movie_control.h"
#include "ui/screen_context.h"

namespace {

SoundLibrary LibraryOf(IScreenSound::List list) {
  switch (list) {
    case IScreenSound::List::kMusic:
      return SoundLibrary::kMusic;
    case IScreenSound::List::kEffect:
      return SoundLibrary::kEffect;
    case IScreenSound::List::kVoice:
      break;
  }
  // Voice is handled after the switch, so a value outside the enum also ends up at the voice
  // library.
  return SoundLibrary::kVoice;
}

// The game parts' movie volume record while the movie's sound follows the music, else null.
MovieVolume* MovieFollowingMusic() {
  CGameParts* parts = FindGameParts();
  MovieVolume* record = parts ? parts->GetMovieVolume() : nullptr;
  return record && record->kind == MovieVolume::kMusic ? record : nullptr;
}

class CScreenSound final : public IScreenSound {
 public:
  // At the channel's configured volume, as the effect library plays for a script.
  void PlayEffect(const std::string& name, int32_t channel) override { CFuncEffect().Play(name, channel, 1); }
  void PlayMusic(const std::string& name, int32_t channel) override { CFuncMusic().Play(name, channel, 1); }

  void SetListVolume(List list, int32_t volume) override {
    if (list == List::kMusic) {
      // The movie gets the volume along with an on/off flag that is false just for kSilence. It is
      // not one of the channels, so the loop below would miss it.
      if (MovieVolume* movie = MovieFollowingMusic()) movie->Apply(volume != kSilence, volume);
    }
    for (IWaveManager* channel : GetSoundChannels(LibraryOf(list))) {
      if (channel) channel->SetVolume(volume);
    }
  }

  bool IsListPlaying(List list) override {
    for (IWaveManager* channel : GetSoundChannels(LibraryOf(list))) {
      if (channel && channel->IsPlaying()) return true;
    }
    // Reached when no channel plays. A movie counts only for the music list, and only while its
    // sound follows the music.
    if (list != List::kMusic || !MovieFollowingMusic()) return false;
    IMovieControl* movie = GetMovieControl();
    return movie && movie->IsCurrentPlaying();
  }

  bool PlayOnChannel(List list, int32_t n, const std::string& name) override {
    IWaveManager* channel = Channel(list, n);
    return channel && channel->Play(name) != 0;
  }

  void StopChannel(List list, int32_t n) override {
    // A single number that matches no channel does nothing; kAllChannels is tested first because
    // Channel would turn a negative number into null.
    if (n != kAllChannels) {
      if (IWaveManager* channel = Channel(list, n)) channel->Stop(true);
      return;
    }
    for (IWaveManager* channel : GetSoundChannels(LibraryOf(list))) {
      if (channel) channel->Stop(true);
    }
  }

  bool IsChannelPlaying(List list, int32_t n) override {
    IWaveManager* channel = Channel(list, n);
    return channel && channel->IsPlaying() != 0;
  }

  void FadeOutMusic(int32_t channel, int32_t steps) override {
    // The lookup serves only as a check that the channel exists. The fade itself goes through the
    // music library, which takes the steps before the channel.
    if (Channel(List::kMusic, channel)) CFuncMusic().FadeOut(steps, channel);
  }

  // Cuts running fades short at the point they were heading for: a rising channel jumps to the
  // given volume and a falling one stops. Channels in another state keep their volume.
  void SettleFades(List list, int32_t volume) override {
    for (IWaveManager* channel : GetSoundChannels(LibraryOf(list))) {
      if (!channel) continue;
      switch (channel->GetFadeState()) {
        case CWaveSoundThread::kFadeRising:
          channel->SetVolume(volume);
          break;
        case CWaveSoundThread::kFadeFalling:
          channel->Stop(true);
          break;
        default:
          break;
      }
    }
  }

 private:
  // The sign is tested before the cast, since -1 as size_t would be a huge index. With four
  // channels, 0 to 3 select an entry and 4 gives null; an entry may itself be null, so callers
  // test the result either way.
  static IWaveManager* Channel(List list, int32_t n) {
    const std::vector<IWaveManager*> channels = GetSoundChannels(LibraryOf(list));
    return n >= 0 && static_cast<size_t>(n) < channels.size() ? channels[static_cast<size_t>(n)] : nullptr;
  }
};

class CScreenVoice final : public IScreenVoice {
 public:
  bool IsPlaying(int32_t channel) override {
    IWaveManager* voice = GetVoiceChannel(channel);
    return voice && voice->IsPlaying() != 0;
  }
  std::string GetName(int32_t channel) override {
    IWaveManager* voice = GetVoiceChannel(channel);
    // A channel without a set name gives an empty string, the same answer as a channel that does
    // not exist.
    return voice && voice->IsNameSet() ? voice->GetName() : std::string();
  }
  void ForgetName(int32_t channel) override {
    if (IWaveManager* voice = GetVoiceChannel(channel)) voice->ClearName();
  }
  void Replay(int32_t channel) override { CFuncVoice().Replay(channel); }
  void Play(const std::string& name, int32_t channel) override { CFuncVoice().Play(name, channel, 1); }
  void Stop(int32_t channel) override { CFuncVoice().Stop(channel); }
  std::vector<std::string> GetListedNames() override { return GetRedrawVoiceNames(); }
  void ClearListedNames() override { ClearRedrawVoiceNames(); }
};

}  // namespace

IScreenSound& EngineScreenSound() {
  // A function static outlives the registration, which stores just its address; the voice object
  // below is static for the same reason.
  static CScreenSound sound;
  return sound;
}

void RegisterScreenSound() {
  SetScreenSound(&EngineScreenSound());
  static CScreenVoice voice;
  SetScreenVoice(&voice);
}
