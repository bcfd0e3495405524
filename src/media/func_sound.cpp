/*
 * Runs the scripts' sound functions over four static lists of wave channels, one list per library.
 * A call pops its function number and arguments, finds the channel by number and passes the work
 * to it, so channels must be created first. The library objects hold only which library they are;
 * the lists outlive them until ReleaseSoundChannels. Voices also pass the name through the user's
 * voice switches and store it as the channel's last voice, from which the volume is worked out.
 */
#include "media/func_sound.h"

#include <array>
#include <chrono>
#include <memory>
#include <thread>

#include "frame/game_archives.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "frame/user_config.h"
#include "media/background_voice.h"
#include "media/wave_manager.h"
#include "platform/text_codec.h"
#include "script/history.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"

namespace {

// In hundredths of a decibel, so -50 dB: the level a fade out ends at and a fade in starts from.
constexpr int32_t kFadeOutVolume = -5000;

struct LibraryTraits {
  bool voice;
  const char* enableKey;
  const char* errorKey;
  std::string (*archive)();
  int32_t (CSettings::*volume)() const;
};

// Indexed by the value of SoundLibrary, so the rows must stay in the order of the enum. A null
// volume means there is no single setting, and the library's class has to override GetVolume.
const std::array<LibraryTraits, 4> kTraits{{
    {false, "/Config/Music/Enable", "/Config/Music/Error", GetMusicArchiveName, &CSettings::GetMusicVolume},
    {false, "/Config/Effect/Enable", "/Config/Effect/Error", GetEffectArchiveName, &CSettings::GetEffectVolume},
    {false, "/Config/HEffect/Enable", "/Config/HEffect/Error", GetEffectArchiveName, &CSettings::GetHEffectVolume},
    {true, "/Config/Voice/Enable", "/Config/Voice/Error", GetVoiceArchiveName, nullptr},  // per speaker
}};

const LibraryTraits& Traits(SoundLibrary library) { return kTraits[static_cast<size_t>(library)]; }

// The channels of the four libraries and the voice last played on each voice channel.
struct SoundChannels {
  std::array<std::vector<std::unique_ptr<IWaveManager>>, 4> lists;
  std::vector<std::string> lastVoices;
  std::vector<std::string> redrawVoiceNames;
};

SoundChannels& Channels() {
  static SoundChannels channels;
  return channels;
}

std::vector<std::unique_ptr<IWaveManager>>& List(SoundLibrary library) {
  return Channels().lists[static_cast<size_t>(library)];
}

void PublishVoiceChannels() { SetVoiceChannels(GetSoundChannels(SoundLibrary::kVoice)); }

}  // namespace

// Where a function takes two values, the first is popped in a statement of its own, because C++
// does not fix the order in which the arguments of a call are evaluated. An unknown function
// number pops nothing more and pushes nothing.
void IFuncMusic::Execute(CScript*) {
  switch (static_cast<SoundFunction>(PopInt())) {
    case SoundFunction::kCreateChannels:
      CreateChannels(PopInt());
      break;
    case SoundFunction::kPlay: {
      const std::string name = PopValue().text;
      const int32_t ch = PopInt();
      Play(name, ch, 1);
      break;
    }
    case SoundFunction::kStop:
      Stop(PopInt());
      break;
    case SoundFunction::kFadeOut: {
      const int32_t time = PopInt();
      FadeOut(time, PopInt());
      break;
    }
    case SoundFunction::kFadeIn: {
      const int32_t time = PopInt();
      FadeIn(time, PopInt());
      break;
    }
    case SoundFunction::kReserve: {
      const std::string name = PopValue().text;
      const int32_t ch = PopInt();
      Reserve(name, ch);
      break;
    }
    case SoundFunction::kReplay:
      Replay(PopInt());
      break;
    case SoundFunction::kIsPlaying:
      PushInt(IsPlaying(PopInt()));
      break;
    case SoundFunction::kIsReserved:
      PushInt(IsReserved(PopInt()));
      break;
    default:
      break;
  }
}

// With 60 channels made and 10 asked for, room is 4: the error is shown, then 4 are made and the
// list ends at 64.
void IFuncMusic::CreateChannels(int32_t n) {
  const LibraryTraits& traits = Traits(library_);
  auto& list = List(library_);
  const int errorFlag = GetConfigInt(traits.errorKey, 1) == 1 ? 1 : 0;
  const int32_t room = kMaxChannels - static_cast<int32_t>(list.size());
  if (n > room) {
    ShowScriptError(Format(platform::Sjis("サウンドチャンネルの数が上限 (%d) を超えています").c_str(), kMaxChannels));
    n = room;
  }
  for (int32_t i = 0; i < n; ++i) {
    list.push_back(CreateWaveChannel(traits.voice, traits.archive(), errorFlag));
  }
  if (traits.voice) {
    Channels().lastVoices.resize(list.size());
    PublishVoiceChannels();
  }
}

void IFuncMusic::Start(int32_t ch) {
  if (IWaveManager* channel = GetChannel(ch)) channel->Start();
}

void IFuncMusic::Play(const std::string& name, int32_t ch, int32_t applyVolume) {
  IWaveManager* channel = GetChannel(ch);
  if (!channel) return;
  // Set before the sound starts, so that it does not begin at the level a fade left behind. Zero
  // keeps the channel's present volume.
  if (applyVolume != 0) channel->SetVolume(GetVolume(ch));
  channel->Play(name);
}

void IFuncMusic::Prepare(const std::string& name, int32_t ch) {
  IWaveManager* channel = GetChannel(ch);
  if (!channel) return;
  channel->SetVolume(GetVolume(ch));
  channel->Prepare(name);
}

void IFuncMusic::Stop(int32_t ch) {
  if (IWaveManager* channel = GetChannel(ch)) channel->Stop(true);
}

void IFuncMusic::FadeOut(int32_t time, int32_t ch) {
  IWaveManager* channel = GetChannel(ch);
  if (!channel) return;
  if (IsEnabled()) {
    channel->Fade(static_cast<uint32_t>(time), kFadeOutVolume, true);
  } else {
    channel->Stop(true);
  }
}

void IFuncMusic::FadeIn(int32_t time, int32_t ch) {
  IWaveManager* channel = GetChannel(ch);
  if (!channel) return;
  const bool enabled = IsEnabled();
  // Without a reserved name nothing is started and only the channel's volume moves. With one, the
  // volume drops to the floor before the start, or the sound would open at its old level.
  if (channel->IsNameSet()) {
    if (enabled) channel->SetVolume(kFadeOutVolume);
    channel->PlayNamed();
  }
  if (enabled) {
    channel->Fade(static_cast<uint32_t>(time), GetVolume(ch), false);
  } else {
    channel->SetVolume(GetVolume(ch));
  }
}

void IFuncMusic::Reserve(const std::string& name, int32_t ch) {
  if (IWaveManager* channel = GetChannel(ch)) channel->Reserve(name);
}

void IFuncMusic::Replay(int32_t ch) {
  IWaveManager* channel = GetChannel(ch);
  if (!channel) return;
  channel->SetVolume(GetVolume(ch));
  channel->PlayNamed();
}

int IFuncMusic::IsPlaying(int32_t ch) {
  IWaveManager* channel = GetChannel(ch);
  return channel && channel->IsPlaying() != 0 ? 1 : 0;
}

int IFuncMusic::IsReserved(int32_t ch) {
  IWaveManager* channel = GetChannel(ch);
  return channel && channel->IsNameSet() != 0 ? 1 : 0;
}

bool IFuncMusic::IsEnabled() { return GetConfigInt(Traits(library_).enableKey, 1) != 0; }

// The channel number is ignored here, as the channels of a library share one setting.
int32_t IFuncMusic::GetVolume(int32_t) {
  const LibraryTraits& traits = Traits(library_);
  return traits.volume ? (UserSettings().*traits.volume)() : kSilence;
}

// The common gate for channel numbers: with 3 channels, 0 to 2 pass, while -1 or 3 shows the error
// and gives null, on which the callers return without acting.
IWaveManager* IFuncMusic::GetChannel(int32_t ch) {
  const auto& list = List(library_);
  if (ch < 0 || static_cast<size_t>(ch) >= list.size() || !list[static_cast<size_t>(ch)]) {
    ShowScriptError(Format(platform::Sjis("サウンドチャンネルの番号が範囲外です (%d)").c_str(), ch));
    return nullptr;
  }
  return list[static_cast<size_t>(ch)].get();
}

// A forbidden voice returns before anything changes, leaving the channel and its last voice as
// they were. The last voice has to be stored before the volume is set, since GetVolume finds the
// speaker through it; the other way round, the previous speaker's volume would apply.
void CFuncVoice::Play(const std::string& name, int32_t ch, int32_t) {
  IWaveManager* channel = GetChannel(ch);
  if (!channel) return;
  std::string requested = name;
  const std::string playable = UserSettings().GetPlayableVoiceName(requested);
  if (playable.empty()) return;
  SetLastVoice(ch, playable);
  channel->SetVolume(GetVolume(ch));
  channel->Play(playable);
}

void CFuncVoice::Stop(int32_t ch) {
  IWaveManager* channel = GetChannel(ch);
  if (!channel) return;
  const auto& list = List(library_);
  if (!list.empty() && list[0] && list[0]->IsPlaying()) {
    channel->SetVolume(kSilence);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  channel->Stop(true);
  SetLastVoice(ch, "");
}

// The name is reserved as the script gave it; Replay applies the voice switches later. The status
// bits decide only what is noted beside it: the name joins the redraw list, or the current history
// entry gets its mark.
void CFuncVoice::Reserve(const std::string& name, int32_t ch) {
  IWaveManager* channel = GetChannel(ch);
  if (!channel) return;
  if (TestStatusFlags(CScriptFlags::kStatusNoVoiceMark)) {
    Channels().redrawVoiceNames.push_back(name);
  } else if (TestStatusFlags(CScriptFlags::kStatusRecording) && TestStatusFlags(CScriptFlags::kStatusRecordCode)) {
    CHistoryBuffer* history = engine_ ? engine_->GetHistory() : nullptr;
    CHistoryEntry* entry = history ? history->GetCurrentEntry() : nullptr;
    if (entry) entry->mark = 1;
  }
  channel->Reserve(name);
}

// Starts the checked name through Play rather than PlayNamed, so that the voice switches have
// their say over the reserved name.
void CFuncVoice::Replay(int32_t ch) {
  IWaveManager* channel = GetChannel(ch);
  if (!channel) return;
  std::string stored = channel->GetName();
  const std::string playable = UserSettings().GetPlayableVoiceName(stored);
  if (playable.empty()) return;
  SetLastVoice(ch, playable);
  channel->SetVolume(GetVolume(ch));
  channel->Play(playable);
}

int32_t CFuncVoice::GetVolume(int32_t ch) { return UserSettings().GetVoiceVolume(GetVoiceCharIndex(GetLastVoice(ch))); }

std::string CFuncVoice::GetLastVoice(int32_t ch) {
  const auto& voices = Channels().lastVoices;
  if (ch < 0 || static_cast<size_t>(ch) >= voices.size()) return std::string();
  return voices[static_cast<size_t>(ch)];
}

// A number outside the list is dropped silently, as the callers have already been through
// GetChannel. Channel 0 also sets the current voice name, so stopping it clears that too.
void CFuncVoice::SetLastVoice(int32_t ch, const std::string& name) {
  auto& voices = Channels().lastVoices;
  if (ch < 0 || static_cast<size_t>(ch) >= voices.size()) return;
  voices[static_cast<size_t>(ch)] = name;
  if (ch == 0) SetCurrentVoiceName(name);
}

std::vector<IWaveManager*> GetSoundChannels(SoundLibrary library) {
  std::vector<IWaveManager*> channels;
  for (const auto& channel : List(library)) channels.push_back(channel.get());
  return channels;
}

// The background voices were given plain pointers to the voice channels, so these are withdrawn
// before the lists that own the channels are emptied.
void ReleaseSoundChannels() {
  SetVoiceChannels({});
  SoundChannels& channels = Channels();
  for (auto& list : channels.lists) {
    for (auto& channel : list) {
      if (channel) channel->Release();
    }
    list.clear();
  }
  channels.lastVoices.clear();
  channels.redrawVoiceNames.clear();
  SetCurrentVoiceName("");
}

const std::vector<std::string>& GetRedrawVoiceNames() { return Channels().redrawVoiceNames; }
void ClearRedrawVoiceNames() { Channels().redrawVoiceNames.clear(); }

// Each factory call makes a new object, yet objects of one library work on the same channels,
// because the lists are static.
void RegisterSoundLibraries() {
  RegisterLibrary(LibraryId::kMusic, [] { return std::make_unique<CFuncMusic>(); });
  RegisterLibrary(LibraryId::kEffect, [] { return std::make_unique<CFuncEffect>(); });
  RegisterLibrary(LibraryId::kHEffect, [] { return std::make_unique<CFuncHEffect>(); });
  RegisterLibrary(LibraryId::kVoice, [] { return std::make_unique<CFuncVoice>(); });
}
