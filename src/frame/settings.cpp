/*
 * Looks settings up by path in a configuration document and derives sound attenuations and
 * playable voice names from them. The CSettings accessors go through Int, SetInt and String, which
 * fetch the document at each call and cope with there being none. CONFIG_STATE handles the same
 * document in bulk: Read fills the record, its user changes fields, and Write stores them back.
 * Read also remembers the integer behind each percentage for Write to reuse, so a record is read
 * before it is written. Many keys and defaults are spelled out both in an accessor and in Read,
 * and the two must agree.
 */
#include "frame/settings.h"

#include <cmath>

#include "frame/text_util.h"
#include "frame/user_config.h"
#include "frame/xml_document.h"

namespace {

// The number is padded to two digits: character 3 with leaf "Volume" gives
// "/Config/CharVoice/03/Volume". Reads and writes both build the key here, so they cannot drift
// apart.
std::string CharVoiceKey(int character, const char* leaf) {
  return Format("/Config/CharVoice/%02u/%s", static_cast<unsigned>(character), leaf);
}

std::string DialogKey(int dialog) { return Format("/Config/Dialog/%02u/Enable", static_cast<unsigned>(dialog)); }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// A Shift-JIS trail byte can have the same value as a letter from 'A' to 'Z', and lowering it
// would turn the character into another. A lead byte at the very end steps past the size and
// simply ends the loop.
void LowerInPlace(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsSjisLeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;  // the trail byte of a two-byte character is not a letter
    } else {
      text[i] = LowerAscii(text[i]);
    }
  }
}

// The numbers do not follow the alphabet: 'e' is 3 and 'd' is 4, while 'f' and 'g' share 5. They
// select the CharVoice keys in the configuration, so renumbering would attach stored switches and
// volumes to other characters.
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

// Only the function pointer is kept, not a document, so the object can be made before any document
// exists.
CSettings::CSettings(CXMLDocument* (*document)()) : document_(document) {}

const CSettings& UserSettings() {
  // Built at the first call, and the language makes that initialisation happen once even when
  // threads arrive together.
  static const CSettings settings(&GetUserConfig);
  return settings;
}

// A null function pointer and a function that returns null are treated alike: the caller gets its
// default.
int32_t CSettings::Int(std::string_view key, int32_t defaultValue) const {
  CXMLDocument* config = document_ ? document_() : nullptr;
  return config ? config->GetInt(key, defaultValue) : defaultValue;
}

void CSettings::SetInt(std::string_view key, int32_t value) const {
  if (CXMLDocument* config = document_ ? document_() : nullptr) config->SetInt(key, value);
}

// The text is copied into a string of its own, so the result does not depend on the document
// afterwards. The default must not be null, since a string is built from it when there is no
// document.
std::string CSettings::String(std::string_view key, const char* defaultValue) const {
  CXMLDocument* config = document_ ? document_() : nullptr;
  return config ? std::string(config->GetString(key, defaultValue)) : std::string(defaultValue);
}

// -5000 + trunc(5000 × master × category) in single precision, step by step as the sound
// layer has always computed it (a category at 0 gives -5000, not silence).
int32_t CSettings::CategoryAttenuation(const char* volumeKey, int32_t volumeDefault, const char* enableKey) const {
  // With master and category both at 50, b is -2500 and d is -1250, so the result is -5000 + 1250
  // = -3750; with both at 100 it is 0. Regrouping the factors can round differently, and the
  // truncation may then move the result by one.
  const float a = static_cast<float>(Int(volumeKey, volumeDefault)) / 100.0f;
  const float b = a * -5000.0f;
  const float c = static_cast<float>(GetMasterVolume()) / 100.0f;
  const float d = c * b;
  const int32_t result = -5000 - static_cast<int32_t>(std::trunc(d));
  // Either switch at 0 overrides the computed value; other numbers count as on. Only this path
  // gives kSilence, as the volumes alone go no lower than -5000 while they are not negative.
  if (Int(enableKey, 1) == 0 || Int("/Config/Sound/Enable", 1) == 0) return kSilence;
  return result;
}

// Only the value 1 means on here, so a stored 2 reads as off. The switches that default to 1
// mostly test for nonzero instead.
bool CSettings::IsSceneSkip() const { return Int("/Config/SceneSkip", 0) == 1; }
void CSettings::SetSceneSkip(bool skip) const { SetInt("/Config/SceneSkip", skip ? 1 : 0); }
bool CSettings::IsVSyncWait() const { return Int("/Direct3D/VSyncWait", 0) == 1; }
int32_t CSettings::GetTopPage() const { return Int("/Config/TopPage", 0); }
void CSettings::SetTopPage(int32_t tab) const { SetInt("/Config/TopPage", tab); }
int32_t CSettings::GetMasterVolume() const { return Int("/Config/Master/Volume", 100); }

std::string CSettings::GetDecideSoundName() const { return String("/Config/Sound/OK", "ses_001.wav"); }
std::string CSettings::GetCancelSoundName() const { return String("/Config/Sound/Cancel", "ses_002.wav"); }

// With nothing configured, master is 100 and music 65, which gives -5000 + 3250 = -1750.
int32_t CSettings::GetMusicVolume() const {
  return CategoryAttenuation("/Config/Music/Volume", 65, "/Config/Music/Enable");
}
int32_t CSettings::GetEffectVolume() const {
  return CategoryAttenuation("/Config/Effect/Volume", 85, "/Config/Effect/Enable");
}
int32_t CSettings::GetHEffectVolume() const {
  return CategoryAttenuation("/Config/HEffect/Volume", 85, "/Config/HEffect/Enable");
}

// The same rule as CategoryAttenuation with the character's volume as a third factor. Master,
// voice and character all at 50 give x = -1250 and d = -625, so the result is -4375.
int32_t CSettings::GetVoiceVolume(int character) const {
  const float v = static_cast<float>(Int("/Config/Voice/Volume", 100));
  const float m = static_cast<float>(GetMasterVolume());
  const float k = GetCharVoiceVolume(character);
  const float x = (m / 100.0f) * -5000.0f * (v / 100.0f);
  const float d = k * x;
  const int32_t result = -5000 - static_cast<int32_t>(std::trunc(d));
  // Three switches can silence a voice: all voices, all sound, and this character. For
  // kNoSingleCharacter the last one looks up the key numbered 06, which counts as on unless the
  // configuration holds a 0 there.
  if (!IsVoiceEnabled() || Int("/Config/Sound/Enable", 1) == 0 || !IsCharVoiceEnabled(character)) return kSilence;
  return result;
}

bool CSettings::IsVoiceEnabled() const { return Int("/Config/Voice/Enable", 1) != 0; }
bool CSettings::IsVoiceLoop() const { return Int("/Config/Voice/Loop", 0) != 0; }
void CSettings::SetVoiceLoop(bool loop) const { SetInt("/Config/Voice/Loop", loop ? 1 : 0); }
// The key keeps the spelling the configuration files have always had.
bool CSettings::IsVoiceClickEnd() const { return Int("/Config/Voice/CickEnd", 0) != 0; }
bool CSettings::IsCharVoiceEnabled(int character) const { return Int(CharVoiceKey(character, "Enable"), 1) != 0; }
// The value is stored as given, not reduced to 0 or 1; reading it back takes any nonzero number as
// on.
void CSettings::SetCharVoiceEnabled(int32_t value, int character) const {
  SetInt(CharVoiceKey(character, "Enable"), value);
}

float CSettings::GetCharVoiceVolume(int character) const {
  // A voice of no single character has no volume of its own, so the factor 1 leaves master and
  // voice volume to decide.
  if (character == kNoSingleCharacter) return 1.0f;
  // Characters 0 to 5 take their defaults from numbers 32 to 37: character 1 asks for 33, gets 85,
  // and so returns 0.85.
  const int32_t fallback = static_cast<int32_t>(GetConfigDefault(32 + static_cast<uint32_t>(character)));
  return static_cast<float>(Int(CharVoiceKey(character, "Volume"), fallback)) / 100.0f;
}

void CSettings::SetCharVoiceVolume(int character, float volume) const {
  // The fraction is cut to a whole percent, not rounded: 0.759 is stored as 75.
  SetInt(CharVoiceKey(character, "Volume"), static_cast<int32_t>(volume * 100.0f));
}

int32_t CSettings::GetBackLogMode() const { return Int("/Config/BackLogMode", 100); }
void CSettings::SetBackLogMode(int32_t mode) const { SetInt("/Config/BackLogMode", mode); }
bool CSettings::IsOneMes() const { return Int("/Config/OneMes", 0) == 1; }
void CSettings::SetOneMes(bool on) const { SetInt("/Config/OneMes", on ? 1 : 0); }
bool CSettings::IsAutoRead() const { return Int("/Config/AutoRead", 0) == 1; }
void CSettings::SetAutoRead(bool on) const { SetInt("/Config/AutoRead", on ? 1 : 0); }
bool CSettings::IsAutoVoiceWait() const { return Int("/Config/AutoVoiceWait", 0) == 1; }

int32_t CSettings::GetMesWndPos() const { return Int("/Config/MesWnd/Pos", 505); }
void CSettings::SetMesWndPos(int32_t top) const { SetInt("/Config/MesWnd/Pos", top); }
// The value 1 under the key IsMove reads as fixed, and it is also the default.
bool CSettings::IsMesWndFixed() const { return Int("/Config/MesWnd/IsMove", 1) == 1; }
int32_t CSettings::GetMesWndOpen() const { return Int("/Config/MesWnd/WndOpen", 1); }
void CSettings::SetMesWndOpen(int32_t open) const { SetInt("/Config/MesWnd/WndOpen", open); }
int32_t CSettings::GetMesWndAlpha() const { return Int("/Config/MesWnd/Alpha", 40); }
int32_t CSettings::GetMesWndRed() const { return Int("/Config/MesWnd/Red", 0); }
int32_t CSettings::GetMesWndGreen() const { return Int("/Config/MesWnd/Green", 0); }
int32_t CSettings::GetMesWndBlue() const { return Int("/Config/MesWnd/Blue", 0); }
int32_t CSettings::GetMesWndSpeed() const { return Int("/Config/MesWnd/Speed", 50); }
bool CSettings::IsShowSpeedEnabled() const { return Int("/Config/MesWnd/ShowSpeedEnable", 1) != 0; }
// "Kutouten": the pause after a comma or a full stop.
bool CSettings::IsPunctuationWait() const { return Int("/Config/MesWnd/KutoutenWait", 1) != 0; }
int32_t CSettings::GetAutoMesSpeed() const { return Int("/Config/AutoMesSpeed", 50); }
int32_t CSettings::GetOneMesSpeed() const { return Int("/Config/OneMesSpeed", 100); }
int32_t CSettings::GetDisplayEffectSpeed() const { return Int("/Config/DisplayEffect/Speed", 0); }

int32_t CSettings::GetSystemSetting() const { return Int("/Config/System", 0); }
bool CSettings::IsDialogEnabled(int dialog) const { return Int(DialogKey(dialog), 1) != 0; }
void CSettings::SetDialogEnabled(int32_t value, int dialog) const { SetInt(DialogKey(dialog), value); }
bool CSettings::IsAutoSaveEnabled() const { return Int("/Config/AutoSave/Enable", 1) != 0; }
void CSettings::SetAutoSaveEnabled(int32_t value) const { SetInt("/Config/AutoSave/Enable", value); }
bool CSettings::IsAutoContinueEnabled() const { return Int("/Config/AutoContinue/Enable", 1) != 0; }
void CSettings::SetAutoContinueEnabled(int32_t value) const { SetInt("/Config/AutoContinue/Enable", value); }
bool CSettings::IsMesHelpEnabled() const { return Int("/Config/MesHelp/Enable", 1) != 0; }
void CSettings::SetMesHelpEnabled(int32_t value) const { SetInt("/Config/MesHelp/Enable", value); }
bool CSettings::IsMoveMovieEnabled() const { return Int("/Config/Movie/MoveMovie", 1) != 0; }
void CSettings::SetMoveMovieEnabled(int32_t value) const { SetInt("/Config/Movie/MoveMovie", value); }
bool CSettings::IsSkipContinueEnabled() const { return Int("/Config/SkipContinue/Enable", 1) != 0; }
void CSettings::SetSkipContinueEnabled(int32_t value) const { SetInt("/Config/SkipContinue/Enable", value); }

// The letter is taken at index 3 of the text as passed, so a folder in front would shift it.
// "rv_e01" gives 3; a name too short to have the letter gives kNoSingleCharacter.
int GetVoiceCharIndex(const std::string& name) {
  if (name.size() < 4) return kNoSingleCharacter;
  return CharacterOfLetter(name[3]);
}

std::string CSettings::FilterGroupVoiceName(std::string& name) const {
  LowerInPlace(name);
  std::string base = GetPathFileName(name);
  // Only an 'x' as the fourth character marks a group voice. Other names come back whole, though
  // already in lower case.
  if (base.size() < 4 || base[3] != 'x') return name;
  constexpr size_t kFirstSpeaker = 9;
  constexpr size_t kMaxSpeakers = 9;
  // The first nine characters identify the voice, and up to nine after them each stand for a
  // speaker. With character 1 switched off, a base of "rv_x00001abe" becomes "rv_x00001ae.ogg", so
  // a file is expected for each combination that can remain.
  std::string kept = base.substr(0, std::min(base.size(), kFirstSpeaker));
  bool anyKept = false;
  for (size_t i = kFirstSpeaker; i < base.size() && i < kFirstSpeaker + kMaxSpeakers; ++i) {
    // A letter that belongs to no character is looked up as number 6, whose switch defaults to on,
    // so it normally stays in the name.
    if (IsCharVoiceEnabled(CharacterOfLetter(base[i]))) {
      kept.push_back(base[i]);
      anyKept = true;
    }
  }
  // With no speaker left, or none in the name, the empty result tells the caller there is nothing
  // to play.
  return anyKept ? kept + ".ogg" : std::string();
}

std::string CSettings::GetPlayableVoiceName(std::string& name) const {
  // The general switch is tested first, so a name is left untouched when voices are off. It is
  // lower-cased only on the way through FilterGroupVoiceName.
  if (!IsVoiceEnabled()) return std::string();
  const int character = GetVoiceCharIndex(name);
  if (character == kNoSingleCharacter) return FilterGroupVoiceName(name);
  if (!IsCharVoiceEnabled(character)) return std::string();
  return name;
}

// The numbers 32 to 37 are the characters' voice volumes, used by GetCharVoiceVolume and
// CONFIG_STATE::Read. Changing them alters what a player without a stored value hears.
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
    // A number not listed gets 1, so a new control with another default needs a case of its own.
    default:
      return 1;
  }
}

float CONFIG_STATE::ReadPercentField(float* field, const char* key, int32_t defaultValue) {
  const int32_t stored = UserSettings().Int(key, defaultValue);
  *field = static_cast<float>(stored) / 100.0f;
  // Read passes 12 single fields and 6 character volumes, which fills the table exactly. Another
  // percentage field needs a larger kPercentFields; beyond the limit a value is still read, but
  // its integer is not remembered.
  if (readPercentCount_ < kPercentFields) {
    // The field must lie inside this record, since its distance from the start of ConfigFields is
    // what WritePercentField later searches for.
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
    // The exact float comparison is intended: an untouched field still holds the very bits Read
    // put there. One moved from 0.4 to 0.75 matches no entry and is stored as 75 by the truncation
    // below.
    if (readPercents_[i].offset == offset && readPercents_[i].fraction == *field) {
      UserSettings().SetInt(key, readPercents_[i].stored);
      return;
    }
  }
  UserSettings().SetInt(key, static_cast<int32_t>(*field * 100.0f));
}

void CONFIG_STATE::Read() {
  const CSettings& settings = UserSettings();
  // Without this reset a second Read would find the table full and keep the integers of the first,
  // and Write would then compare against outdated values.
  readPercentCount_ = 0;
  // A negative setting becomes a large unsigned number here, and the cast back in Write restores
  // it: -1 survives the round trip.
  auto number = [&settings](const char* key, int32_t defaultValue) {
    return static_cast<uint32_t>(settings.Int(key, defaultValue));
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
  // Going through the accessor reduces the value to 0 or 1, so a stored 5 is written back as 1.
  // Fields read with number keep whatever the configuration held.
  autoSave = settings.IsAutoSaveEnabled() ? 1 : 0;
  autoContinue = settings.IsAutoContinueEnabled() ? 1 : 0;
  skipContinue = settings.IsSkipContinueEnabled() ? 1 : 0;
  mesHelp = settings.IsMesHelpEnabled() ? 1 : 0;
  mesWndFixed = number("/Config/MesWnd/IsMove", 1);
  emote = number("/Config/IsEmote", 1);
  moveMovie = settings.IsMoveMovieEnabled() ? 1 : 0;
  for (int character = 0; character < kVoiceCharacters; ++character) {
    charVoiceEnable[character] = settings.IsCharVoiceEnabled(character) ? 1 : 0;
    // The same fallback as in GetCharVoiceVolume, so a missing key looks the same in the record
    // and to the sound code.
    const int32_t fallback = static_cast<int32_t>(GetConfigDefault(32 + static_cast<uint32_t>(character)));
    ReadPercentField(&charVoiceVolume[character], CharVoiceKey(character, "Volume").c_str(), fallback);
  }
  for (int dialog = 0; dialog < kConfirmDialogs; ++dialog)
    dialogEnable[dialog] = settings.IsDialogEnabled(dialog) ? 1 : 0;
}

// Every field except screenWords is stored, whatever it holds, so a record that was not filled
// first would overwrite the player's settings. Keys outside the record, such as the window
// position and the top page, stay as they are.
void CONFIG_STATE::Write() {
  const CSettings& settings = UserSettings();
  auto number = [&settings](const char* key, uint32_t value) { settings.SetInt(key, static_cast<int32_t>(value)); };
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
  settings.SetAutoSaveEnabled(static_cast<int32_t>(autoSave));
  settings.SetAutoContinueEnabled(static_cast<int32_t>(autoContinue));
  settings.SetSkipContinueEnabled(static_cast<int32_t>(skipContinue));
  settings.SetMesHelpEnabled(static_cast<int32_t>(mesHelp));
  number("/Config/MesWnd/IsMove", mesWndFixed);
  settings.SetMoveMovieEnabled(static_cast<int32_t>(moveMovie));
  for (int character = 0; character < kVoiceCharacters; ++character) {
    settings.SetCharVoiceEnabled(static_cast<int32_t>(charVoiceEnable[character]), character);
    // WritePercentField is used instead of SetCharVoiceVolume so that a volume nobody moved keeps
    // its stored integer.
    WritePercentField(&charVoiceVolume[character], CharVoiceKey(character, "Volume").c_str());
  }
  // The dialogs are numbered from 0, so the keys run from 00 to 08.
  for (int dialog = 0; dialog < kConfirmDialogs; ++dialog) {
    settings.SetDialogEnabled(static_cast<int32_t>(dialogEnable[dialog]), dialog);
  }
}
