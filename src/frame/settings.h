// The player's settings: one accessor per key of the user configuration with its default, the
// rule that turns volumes into attenuations, per-character voice switches and the voice-name
// filter, and the record the settings screens read and write whole. Nothing is cached: every
// call reads or writes the user configuration at that moment.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kVoiceCharacters = 6;  // characters 0-5 have voice switches
constexpr int kNoSingleCharacter = 6;
constexpr int kConfirmDialogs = 9;
constexpr int32_t kSilence = -10000;  // attenuation in hundredths of a decibel

// Scenes are being skipped ("/Config/SceneSkip" 1): effects finish at once, waits do not pause.
bool IsSceneSkip();
void SetSceneSkip(bool skip);
// Frames are presented on the vertical blank ("/Direct3D/VSyncWait" 1).
bool IsVSyncWait();
// The system menu's first page ("/Config/TopPage").
int32_t GetTopPage();
int32_t GetMasterVolume();

std::string GetDecideSoundName();
std::string GetCancelSoundName();

int32_t GetMusicVolume();
int32_t GetEffectVolume();
int32_t GetHEffectVolume();
int32_t GetVoiceVolume(int character);

bool IsVoiceLoop();
bool IsCharVoiceEnabled(int character);
void SetCharVoiceEnabled(int32_t value, int character);
float GetCharVoiceVolume(int character);
void SetCharVoiceVolume(int character, float volume);
int32_t GetBackLogMode();
bool IsOneMes();
bool IsAutoRead();
bool IsAutoVoiceWait();
int32_t GetMesWndPos();
bool IsMesWndFixed();
int32_t GetMesWndOpen();
int32_t GetSystemSetting();
bool IsDialogEnabled(int dialog);
void SetDialogEnabled(int32_t value, int dialog);
bool IsAutoSaveEnabled();
void SetAutoSaveEnabled(int32_t value);
bool IsAutoContinueEnabled();
void SetAutoContinueEnabled(int32_t value);
bool IsMesHelpEnabled();
void SetMesHelpEnabled(int32_t value);
bool IsMoveMovieEnabled();
void SetMoveMovieEnabled(int32_t value);
bool IsSkipContinueEnabled();
void SetSkipContinueEnabled(int32_t value);

// The character a voice file belongs to, from the letter after "rv_" (6: none in particular).
int GetVoiceCharIndex(const std::string& name);
// A group voice reduced to its enabled speakers (lower-cases name in place).
std::string FilterGroupVoiceName(std::string& name);
// The file to play for a voice, or "" when the player switched it off.
std::string GetPlayableVoiceName(std::string& name);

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
