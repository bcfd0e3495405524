#include "media/screen_sound.h"

#include "media/background_voice.h"
#include "media/func_sound.h"
#include "media/wave_manager.h"
#include "ui/screen_context.h"

namespace {

class CScreenSound final : public IScreenSound {
 public:
  // At the channel's configured volume, as the effect library plays for a script.
  void PlayEffect(const std::string& name, int32_t channel) override { CFuncEffect().Play(name, channel, 1); }
  void PlayMusic(const std::string& name, int32_t channel) override { CFuncMusic().Play(name, channel, 1); }
};

class CScreenVoice final : public IScreenVoice {
 public:
  bool IsPlaying(int32_t channel) override {
    IWaveManager* voice = GetVoiceChannel(channel);
    return voice && voice->IsPlaying() != 0;
  }
  std::string GetName(int32_t channel) override {
    IWaveManager* voice = GetVoiceChannel(channel);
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

void RegisterScreenSound() {
  static CScreenSound sound;
  SetScreenSound(&sound);
  static CScreenVoice voice;
  SetScreenVoice(&voice);
}
