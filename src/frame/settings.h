// The player's settings: one accessor per key of the user configuration with its default, the
// rule that turns volumes into attenuations, per-character voice switches and the voice-name
// filter, and the record the settings screens read and write whole. Nothing is cached: every
// call reads or writes the user configuration at that moment.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kVoiceCharacters = 6;  // characters 0-5 have voice switches
constexpr int kNoSingleCharacter = 6;
constexpr int kConfirmDialogs = 9;
constexpr int32_t kSilence = -10000;  // attenuation in hundredths of a decibel

class CXMLDocument;

// The player's settings in a configuration document, one typed accessor per key with its default.
// The document is asked for at every call (none: reads give their defaults, writes are dropped),
// so a document replaced meanwhile is the one read. The engine reads the user configuration
// through UserSettings(); a screen through the settings its context gives.
class CSettings {
 public:
  explicit CSettings(CXMLDocument* (*document)());

  // Scenes are being skipped ("/Config/SceneSkip" 1): effects finish at once, waits do not pause.
  bool IsSceneSkip() const;
  void SetSceneSkip(bool skip) const;
  // Frames are presented on the vertical blank ("/Direct3D/VSyncWait" 1).
  bool IsVSyncWait() const;
  // The system menu's first page.
  int32_t GetTopPage() const;
  void SetTopPage(int32_t tab) const;
  int32_t GetMasterVolume() const;

  std::string GetDecideSoundName() const;
  std::string GetCancelSoundName() const;

  // Attenuations of the sound categories and of a character's voice.
  int32_t GetMusicVolume() const;
  int32_t GetEffectVolume() const;
  int32_t GetHEffectVolume() const;
  int32_t GetVoiceVolume(int character) const;

  bool IsVoiceEnabled() const;
  bool IsVoiceLoop() const;
  void SetVoiceLoop(bool loop) const;
  // A click ends the voices of every channel, not only the message's.
  bool IsVoiceClickEnd() const;
  bool IsCharVoiceEnabled(int character) const;
  void SetCharVoiceEnabled(int32_t value, int character) const;
  float GetCharVoiceVolume(int character) const;
  void SetCharVoiceVolume(int character, float volume) const;

  int32_t GetBackLogMode() const;
  void SetBackLogMode(int32_t mode) const;
  // Read skip and auto advance, as the message window and the menus switch them.
  bool IsOneMes() const;
  void SetOneMes(bool on) const;
  bool IsAutoRead() const;
  void SetAutoRead(bool on) const;
  bool IsAutoVoiceWait() const;

  // The message window: its top, whether it stays where it is, the bar's open switch, its colour
  // and the speeds of its text.
  int32_t GetMesWndPos() const;
  void SetMesWndPos(int32_t top) const;
  bool IsMesWndFixed() const;
  int32_t GetMesWndOpen() const;
  void SetMesWndOpen(int32_t open) const;
  int32_t GetMesWndAlpha() const;
  int32_t GetMesWndRed() const;
  int32_t GetMesWndGreen() const;
  int32_t GetMesWndBlue() const;
  int32_t GetMesWndSpeed() const;
  bool IsShowSpeedEnabled() const;
  bool IsPunctuationWait() const;
  int32_t GetAutoMesSpeed() const;
  int32_t GetOneMesSpeed() const;
  int32_t GetDisplayEffectSpeed() const;

  // What a right click does where the story waits.
  int32_t GetSystemSetting() const;
  bool IsDialogEnabled(int dialog) const;
  void SetDialogEnabled(int32_t value, int dialog) const;
  bool IsAutoSaveEnabled() const;
  void SetAutoSaveEnabled(int32_t value) const;
  bool IsAutoContinueEnabled() const;
  void SetAutoContinueEnabled(int32_t value) const;
  bool IsMesHelpEnabled() const;
  void SetMesHelpEnabled(int32_t value) const;
  bool IsMoveMovieEnabled() const;
  void SetMoveMovieEnabled(int32_t value) const;
  bool IsSkipContinueEnabled() const;
  void SetSkipContinueEnabled(int32_t value) const;

  // A group voice reduced to its enabled speakers (lower-cases name in place).
  std::string FilterGroupVoiceName(std::string& name) const;
  // The file to play for a voice, or "" when the player switched it off.
  std::string GetPlayableVoiceName(std::string& name) const;

 private:
  friend struct CONFIG_STATE;
  int32_t Int(std::string_view key, int32_t defaultValue) const;
  void SetInt(std::string_view key, int32_t value) const;
  std::string String(std::string_view key, const char* defaultValue) const;
  int32_t CategoryAttenuation(const char* volumeKey, int32_t volumeDefault, const char* enableKey) const;

  CXMLDocument* (*document_)();
};

// The settings of the user configuration.
const CSettings& UserSettings();

// The character a voice file belongs to, from the letter after "rv_" (6: none in particular).
int GetVoiceCharIndex(const std::string& name);

// Defaults of the settings screens' controls by number.
uint32_t GetConfigDefault(uint32_t number);

// The 60 fields of the settings record. Percentages are held as fractions (stored / 100) and
// stored back as trunc(fraction × 100).
struct ConfigFields {
  float windowRed;
  float windowGreen;
  float windowBlue;
  float windowAlpha;
  uint32_t autoContinue;
  uint32_t skipContinue;
  uint32_t autoSave;
  uint32_t mesHelp;
  uint32_t mesWndFixed;
  uint32_t moveMovie;
  uint32_t emote;
  uint32_t showSpeed;
  float textSpeed;
  uint32_t oneMes;
  float oneMesSpeed;
  uint32_t punctuationWait;
  uint32_t autoRead;
  float autoMesSpeed;
  uint32_t autoVoiceWait;
  uint32_t sceneSkip;
  uint32_t soundEnable;
  uint32_t musicEnable;
  uint32_t effectEnable;
  uint32_t voiceEnable;
  uint32_t hEffectEnable;
  float masterVolume;
  float musicVolume;
  float effectVolume;
  float voiceVolume;
  float hEffectVolume;
  uint32_t charVoiceEnable[kVoiceCharacters];
  float charVoiceVolume[kVoiceCharacters];
  uint32_t voiceClickEnd;
  uint32_t displayEffectSpeed;
  uint32_t screenWords[3];  // the screens' own, never stored
  uint32_t moviePlay;
  uint32_t movieVSync;
  uint32_t system;
  uint32_t backLogMode;
  uint32_t dialogEnable[kConfirmDialogs];
};
static_assert(sizeof(ConfigFields) == 60 * 4, "the settings record holds 60 fields of 32 bits");

struct CONFIG_STATE : ConfigFields {
  // From and to the user configuration.
  void Read();
  void Write();

 private:
  // A percentage written back unchanged keeps the integer it was read from: trunc(53 / 100 × 100)
  // in single precision would give 52.
  struct ReadPercent {
    size_t offset;  // of the field within the record, so that copies of the record stay right
    float fraction;
    int32_t stored;
  };
  static constexpr int kPercentFields = 12 + kVoiceCharacters;
  ReadPercent readPercents_[kPercentFields] = {};
  int readPercentCount_ = 0;

  float ReadPercentField(float* field, const char* key, int32_t defaultValue);
  void WritePercentField(const float* field, const char* key) const;
};
