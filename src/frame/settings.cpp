#include "frame/settings.h"

#include <cmath>

#include "frame/text_util.h"
#include "frame/win_app.h"

namespace {

std::string ConfigString(std::string_view key, const char* defaultValue) {
  CXMLDocument* config = GetUserConfig();
  return config ? std::string(config->GetString(key, defaultValue)) : std::string(defaultValue);
}

std::string CharVoiceKey(int character, const char* leaf) {
  return Format("/Config/CharVoice/%02u/%s", static_cast<unsigned>(character), leaf);
}

std::string DialogKey(int dialog) { return Format("/Config/Dialog/%02u/Enable", static_cast<unsigned>(dialog)); }

// -5000 + trunc(5000 × master × category) in single precision, step by step as the sound
// layer has always computed it (a category at 0 gives -5000, not silence).
int32_t CategoryAttenuation(const char* volumeKey, int32_t volumeDefault, const char* enableKey) {
  const float a = static_cast<float>(GetConfigInt(volumeKey, volumeDefault)) / 100.0f;
  const float b = a * -5000.0f;
  const float c = static_cast<float>(GetMasterVolume()) / 100.0f;
  const float d = c * b;
  const int32_t result = -5000 - static_cast<int32_t>(std::trunc(d));
  if (GetConfigInt(enableKey, 1) == 0 || GetConfigInt("/Config/Sound/Enable", 1) == 0) return kSilence;
  return result;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

void LowerInPlace(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsSjisLeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;  // the trail byte of a two-byte character is not a letter
    } else {
      text[i] = LowerAscii(text[i]);
    }
  }
}

int CharacterOfLetter(char letter) {
  switch (LowerAscii(letter)) {
    case 'a':
      return 0;
    case 'b':
      return 1;
    case 'c':
      return 2;
    case 'e':
      return 3;
    case 'd':
      return 4;
    case 'f':
    case 'g':
      return 5;
    default:
      return kNoSingleCharacter;
  }
}

}  // namespace

bool IsSceneSkip() { return GetConfigInt("/Config/SceneSkip", 0) == 1; }
void SetSceneSkip(bool skip) { SetConfigInt("/Config/SceneSkip", skip ? 1 : 0); }
bool IsVSyncWait() { return GetConfigInt("/Direct3D/VSyncWait", 0) == 1; }
int32_t GetTopPage() { return GetConfigInt("/Config/TopPage", 0); }
int32_t GetMasterVolume() { return GetConfigInt("/Config/Master/Volume", 100); }

std::string GetDecideSoundName() { return ConfigString("/Config/Sound/OK", "ses_001.wav"); }
std::string GetCancelSoundName() { return ConfigString("/Config/Sound/Cancel", "ses_002.wav"); }

int32_t GetMusicVolume() { return CategoryAttenuation("/Config/Music/Volume", 65, "/Config/Music/Enable"); }
int32_t GetEffectVolume() { return CategoryAttenuation("/Config/Effect/Volume", 85, "/Config/Effect/Enable"); }
int32_t GetHEffectVolume() { return CategoryAttenuation("/Config/HEffect/Volume", 85, "/Config/HEffect/Enable"); }

int32_t GetVoiceVolume(int character) {
  const float v = static_cast<float>(GetConfigInt("/Config/Voice/Volume", 100));
  const float m = static_cast<float>(GetMasterVolume());
  const float k = GetCharVoiceVolume(character);
  const float x = (m / 100.0f) * -5000.0f * (v / 100.0f);
  const float d = k * x;
  const int32_t result = -5000 - static_cast<int32_t>(std::trunc(d));
  if (GetConfigInt("/Config/Voice/Enable", 1) == 0 || GetConfigInt("/Config/Sound/Enable", 1) == 0 ||
      !IsCharVoiceEnabled(character)) {
    return kSilence;
  }
  return result;
}

bool IsVoiceLoop() { return GetConfigInt("/Config/Voice/Loop", 0) != 0; }
bool IsCharVoiceEnabled(int character) { return GetConfigInt(CharVoiceKey(character, "Enable"), 1) != 0; }
void SetCharVoiceEnabled(int32_t value, int character) { SetConfigInt(CharVoiceKey(character, "Enable"), value); }

float GetCharVoiceVolume(int character) {
  if (character == kNoSingleCharacter) return 1.0f;
  const int32_t fallback = static_cast<int32_t>(GetConfigDefault(32 + static_cast<uint32_t>(character)));
  return static_cast<float>(GetConfigInt(CharVoiceKey(character, "Volume"), fallback)) / 100.0f;
}

void SetCharVoiceVolume(int character, float volume) {
  SetConfigInt(CharVoiceKey(character, "Volume"), static_cast<int32_t>(volume * 100.0f));
}

int32_t GetBackLogMode() { return GetConfigInt("/Config/BackLogMode", 100); }
bool IsOneMes() { return GetConfigInt("/Config/OneMes", 0) == 1; }
bool IsAutoRead() { return GetConfigInt("/Config/AutoRead", 0) == 1; }
bool IsAutoVoiceWait() { return GetConfigInt("/Config/AutoVoiceWait", 0) == 1; }
int32_t GetMesWndPos() { return GetConfigInt("/Config/MesWnd/Pos", 505); }
bool IsMesWndFixed() { return GetConfigInt("/Config/MesWnd/IsMove", 1) == 1; }
int32_t GetMesWndOpen() { return GetConfigInt("/Config/MesWnd/WndOpen", 1); }
int32_t GetSystemSetting() { return GetConfigInt("/Config/System", 0); }
bool IsDialogEnabled(int dialog) { return GetConfigInt(DialogKey(dialog), 1) != 0; }
void SetDialogEnabled(int32_t value, int dialog) { SetConfigInt(DialogKey(dialog), value); }
bool IsAutoSaveEnabled() { return GetConfigInt("/Config/AutoSave/Enable", 1) != 0; }
void SetAutoSaveEnabled(int32_t value) { SetConfigInt("/Config/AutoSave/Enable", value); }
bool IsAutoContinueEnabled() { return GetConfigInt("/Config/AutoContinue/Enable", 1) != 0; }
void SetAutoContinueEnabled(int32_t value) { SetConfigInt("/Config/AutoContinue/Enable", value); }
bool IsMesHelpEnabled() { return GetConfigInt("/Config/MesHelp/Enable", 1) != 0; }
void SetMesHelpEnabled(int32_t value) { SetConfigInt("/Config/MesHelp/Enable", value); }
bool IsMoveMovieEnabled() { return GetConfigInt("/Config/Movie/MoveMovie", 1) != 0; }
void SetMoveMovieEnabled(int32_t value) { SetConfigInt("/Config/Movie/MoveMovie", value); }
bool IsSkipContinueEnabled() { return GetConfigInt("/Config/SkipContinue/Enable", 1) != 0; }
void SetSkipContinueEnabled(int32_t value) { SetConfigInt("/Config/SkipContinue/Enable", value); }

int GetVoiceCharIndex(const std::string& name) {
  if (name.size() < 4) return kNoSingleCharacter;
  return CharacterOfLetter(name[3]);
}

std::string FilterGroupVoiceName(std::string& name) {
  LowerInPlace(name);
  std::string base = GetPathFileName(name);
  if (base.size() < 4 || base[3] != 'x') return name;
  constexpr size_t kFirstSpeaker = 9;
  constexpr size_t kMaxSpeakers = 9;
  std::string kept = base.substr(0, std::min(base.size(), kFirstSpeaker));
  bool anyKept = false;
  for (size_t i = kFirstSpeaker; i < base.size() && i < kFirstSpeaker + kMaxSpeakers; ++i) {
    if (IsCharVoiceEnabled(CharacterOfLetter(base[i]))) {
      kept.push_back(base[i]);
      anyKept = true;
    }
  }
  return anyKept ? kept + ".ogg" : std::string();
}

std::string GetPlayableVoiceName(std::string& name) {
  if (GetConfigInt("/Config/Voice/Enable", 1) == 0) return std::string();
  const int character = GetVoiceCharIndex(name);
  if (character == kNoSingleCharacter) return FilterGroupVoiceName(name);
  if (!IsCharVoiceEnabled(character)) return std::string();
  return name;
}

uint32_t GetConfigDefault(uint32_t number) {
  switch (number) {
    case 1:
    case 9:
    case 17:
    case 30:
      return 100;
    case 3:
      return 65;
    case 5:
    case 7:
    case 33:
    case 35:
    case 36:
      return 85;
    case 13:
      return 40;
    case 15:
    case 19:
      return 50;
    case 31:
      return 505;
    case 32:
    case 34:
    case 37:
      return 90;
    case 38:
    case 39:
      return 92;
    case 40:
    case 41:
    case 42:
      return 95;
    case 10:
    case 11:
    case 12:
    case 16:
    case 18:
    case 20:
    case 21:
    case 23:
    case 26:
    case 27:
    case 28:
    case 29:
    case 48:
      return 0;
    default:
      return 1;
  }
}

float CONFIG_STATE::ReadPercentField(float* field, const char* key, int32_t defaultValue) {
  const int32_t stored = GetConfigInt(key, defaultValue);
  *field = static_cast<float>(stored) / 100.0f;
  if (readPercentCount_ < kPercentFields) {
    const size_t offset = static_cast<size_t>(reinterpret_cast<const char*>(field) -
                                              reinterpret_cast<const char*>(static_cast<ConfigFields*>(this)));
    readPercents_[readPercentCount_++] = {offset, *field, stored};
  }
  return *field;
}

void CONFIG_STATE::WritePercentField(const float* field, const char* key) const {
  const size_t offset = static_cast<size_t>(reinterpret_cast<const char*>(field) -
                                            reinterpret_cast<const char*>(static_cast<const ConfigFields*>(this)));
  for (int i = 0; i < readPercentCount_; ++i) {
    if (readPercents_[i].offset == offset && readPercents_[i].fraction == *field) {
      SetConfigInt(key, readPercents_[i].stored);
      return;
    }
  }
  SetConfigInt(key, static_cast<int32_t>(*field * 100.0f));
}

void CONFIG_STATE::Read() {
  readPercentCount_ = 0;
  auto number = [](const char* key, int32_t defaultValue) {
    return static_cast<uint32_t>(GetConfigInt(key, defaultValue));
  };
  soundEnable = number("/Config/Sound/Enable", 1);
  ReadPercentField(&masterVolume, "/Config/Master/Volume", 100);
  musicEnable = number("/Config/Music/Enable", 1);
  ReadPercentField(&musicVolume, "/Config/Music/Volume", 65);
  effectEnable = number("/Config/Effect/Enable", 1);
  ReadPercentField(&effectVolume, "/Config/Effect/Volume", 85);
  hEffectEnable = number("/Config/HEffect/Enable", 1);
  ReadPercentField(&hEffectVolume, "/Config/HEffect/Volume", 85);
  voiceEnable = number("/Config/Voice/Enable", 1);
  ReadPercentField(&voiceVolume, "/Config/Voice/Volume", 100);
  oneMes = number("/Config/OneMes", 0);
  ReadPercentField(&oneMesSpeed, "/Config/OneMesSpeed", 100);
  autoRead = number("/Config/AutoRead", 0);
  ReadPercentField(&autoMesSpeed, "/Config/AutoMesSpeed", 50);
  autoVoiceWait = number("/Config/AutoVoiceWait", 0);
  sceneSkip = number("/Config/SceneSkip", 0);
  showSpeed = number("/Config/MesWnd/ShowSpeedEnable", 1);
  ReadPercentField(&textSpeed, "/Config/MesWnd/Speed", 50);
  punctuationWait = number("/Config/MesWnd/KutoutenWait", 1);
  ReadPercentField(&windowAlpha, "/Config/MesWnd/Alpha", 40);
  ReadPercentField(&windowRed, "/Config/MesWnd/Red", 0);
  ReadPercentField(&windowGreen, "/Config/MesWnd/Green", 0);
  ReadPercentField(&windowBlue, "/Config/MesWnd/Blue", 0);
  displayEffectSpeed = number("/Config/DisplayEffect/Speed", 0);
  moviePlay = number("/Config/Movie/Play", 1);
  movieVSync = number("/Config/Movie/VSync", 0);
  system = number("/Config/System", 0);
  backLogMode = number("/Config/BackLogMode", 100);
  voiceClickEnd = number("/Config/Voice/CickEnd", 0);
  autoSave = IsAutoSaveEnabled() ? 1 : 0;
  autoContinue = IsAutoContinueEnabled() ? 1 : 0;
  skipContinue = IsSkipContinueEnabled() ? 1 : 0;
  mesHelp = IsMesHelpEnabled() ? 1 : 0;
  mesWndFixed = number("/Config/MesWnd/IsMove", 1);
  emote = number("/Config/IsEmote", 1);
  moveMovie = IsMoveMovieEnabled() ? 1 : 0;
  for (int character = 0; character < kVoiceCharacters; ++character) {
    charVoiceEnable[character] = IsCharVoiceEnabled(character) ? 1 : 0;
    const int32_t fallback = static_cast<int32_t>(GetConfigDefault(32 + static_cast<uint32_t>(character)));
    ReadPercentField(&charVoiceVolume[character], CharVoiceKey(character, "Volume").c_str(), fallback);
  }
  for (int dialog = 0; dialog < kConfirmDialogs; ++dialog) dialogEnable[dialog] = IsDialogEnabled(dialog) ? 1 : 0;
}

void CONFIG_STATE::Write() {
  auto number = [](const char* key, uint32_t value) { SetConfigInt(key, static_cast<int32_t>(value)); };
  number("/Config/Sound/Enable", soundEnable);
  WritePercentField(&masterVolume, "/Config/Master/Volume");
  number("/Config/Music/Enable", musicEnable);
  WritePercentField(&musicVolume, "/Config/Music/Volume");
  number("/Config/Effect/Enable", effectEnable);
  WritePercentField(&effectVolume, "/Config/Effect/Volume");
  number("/Config/HEffect/Enable", hEffectEnable);
  WritePercentField(&hEffectVolume, "/Config/HEffect/Volume");
  number("/Config/Voice/Enable", voiceEnable);
  WritePercentField(&voiceVolume, "/Config/Voice/Volume");
  number("/Config/OneMes", oneMes);
  WritePercentField(&oneMesSpeed, "/Config/OneMesSpeed");
  number("/Config/AutoRead", autoRead);
  WritePercentField(&autoMesSpeed, "/Config/AutoMesSpeed");
  number("/Config/AutoVoiceWait", autoVoiceWait);
  number("/Config/SceneSkip", sceneSkip);
  number("/Config/MesWnd/ShowSpeedEnable", showSpeed);
  WritePercentField(&textSpeed, "/Config/MesWnd/Speed");
  number("/Config/MesWnd/KutoutenWait", punctuationWait);
  number("/Config/IsEmote", emote);
  WritePercentField(&windowAlpha, "/Config/MesWnd/Alpha");
  WritePercentField(&windowRed, "/Config/MesWnd/Red");
  WritePercentField(&windowGreen, "/Config/MesWnd/Green");
  WritePercentField(&windowBlue, "/Config/MesWnd/Blue");
  number("/Config/DisplayEffect/Speed", displayEffectSpeed);
  number("/Config/Movie/Play", moviePlay);
  number("/Config/Movie/VSync", movieVSync);
  number("/Config/System", system);
  number("/Config/BackLogMode", backLogMode);
  number("/Config/Voice/CickEnd", voiceClickEnd);
  SetAutoSaveEnabled(static_cast<int32_t>(autoSave));
  SetAutoContinueEnabled(static_cast<int32_t>(autoContinue));
  SetSkipContinueEnabled(static_cast<int32_t>(skipContinue));
  SetMesHelpEnabled(static_cast<int32_t>(mesHelp));
  number("/Config/MesWnd/IsMove", mesWndFixed);
  SetMoveMovieEnabled(static_cast<int32_t>(moveMovie));
  for (int character = 0; character < kVoiceCharacters; ++character) {
    SetCharVoiceEnabled(static_cast<int32_t>(charVoiceEnable[character]), character);
    WritePercentField(&charVoiceVolume[character], CharVoiceKey(character, "Volume").c_str());
  }
  for (int dialog = 0; dialog < kConfirmDialogs; ++dialog) {
    SetDialogEnabled(static_cast<int32_t>(dialogEnable[dialog]), dialog);
  }
}
