// What a screen works with: its view of the document, the variable store, the script engine, the
// input object, the main view, the game parts, the layer archive, the sound effects of the system
// sounds and the voices, the program's host (drawing, the clock and the waits, error reports,
// the task list, fonts), the player's settings and the save slots. A screen is made with one
// context; it reaches everything it uses through it and looks nothing else up. A context made
// by hand starts with the program's host and the user configuration's settings, so that a test
// or a tool sets only what it replaces.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/settings.h"
#include "script/extras_mode.h"
#include "ui/screen_host.h"

class CGameParts;
class CInput;
class CLayerFile;
class CScriptEngine;
class CScriptFlags;
class CSpriteLayerFile;
class CTalvirView;
class IScreenDocument;
class PartsShelf;

// The sound effects a screen plays (the decide and cancel sounds) on a channel of the scripts'
// sound-effect library at that channel's volume, the music a screen plays on a channel of the music
// library at that channel's volume, and the channels the sound settings act on. The sound
// subsystem registers it.
class IScreenSound {
 public:
  virtual ~IScreenSound() = default;
  virtual void PlayEffect(const std::string& name, int32_t channel) = 0;
  // Only the screens that play music call it (the staff roll, the music room).
  virtual void PlayMusic(const std::string& /*name*/, int32_t /*channel*/) {}

  // The channel lists of the scripts' music, effect and voice libraries. Only the sound settings
  // set them; a service that has no channels leaves the operations below as they are: nothing
  // plays, nothing is set.
  enum class List { kMusic, kEffect, kVoice };
  static constexpr int32_t kAllChannels = -1;
  // Every channel of the list at the volume (hundredths of a decibel, kSilence silent). A movie
  // whose sound follows the music takes the music's volume, silent with it.
  virtual void SetListVolume(List /*list*/, int32_t /*volume*/) {}
  // Whether a channel of the list plays; for the music, also a movie whose sound follows it.
  virtual bool IsListPlaying(List /*list*/) { return false; }
  // Plays the sound on channel n of the list; false when it did not start. A sound the archive
  // does not hold passes on the archive's CString.
  virtual bool PlayOnChannel(List /*list*/, int32_t /*n*/, const std::string& /*name*/) { return false; }
  // Stops channel n of the list, or every channel with kAllChannels.
  virtual void StopChannel(List /*list*/, int32_t /*n*/) {}
  // Fades under way on the list come to an end: a rising one at the volume given, a falling one
  // stopped.
  virtual void SettleFades(List /*list*/, int32_t /*volume*/) {}
  // Whether channel n of the list plays (a track that came to its end no longer does).
  virtual bool IsChannelPlaying(List /*list*/, int32_t /*n*/) { return false; }
  // Fades channel n of the music out over the steps and stops it there, as the music library's
  // fade-out does: while the music is switched off it stops at once. Only the music room calls it.
  virtual void FadeOutMusic(int32_t /*channel*/, int32_t /*steps*/) {}
};
void SetScreenSound(IScreenSound* sound);

// The voice channels as the message window uses them (0 the message's voice, 1 and 2 the
// background voices). The sound subsystem registers it.
class IScreenVoice {
 public:
  virtual ~IScreenVoice() = default;
  virtual bool IsPlaying(int32_t channel) = 0;
  // The voice name the channel holds ("" for none).
  virtual std::string GetName(int32_t channel) = 0;
  // Forgets the channel's name; what plays goes on.
  virtual void ForgetName(int32_t channel) = 0;
  // The channel's voice again, at its configured volume.
  virtual void Replay(int32_t channel) = 0;
  // The voice library's play of the name.
  virtual void Play(const std::string& name, int32_t channel) = 0;
  // Stops the channel (silenced first while it plays) and forgets its voice.
  virtual void Stop(int32_t channel) = 0;
  // The voice names the voice library listed instead of reserving them for the history (status
  // bit 0x400), in the order the script reserved them; and the list emptied. A screen that redraws
  // a logged message collects the message's voices this way.
  virtual std::vector<std::string> GetListedNames() { return {}; }
  virtual void ClearListedNames() {}
};
void SetScreenVoice(IScreenVoice* voice);

// The operations on the save slots that screens run: the running document's, registered by the
// subsystem that keeps the slots.
class ISaveLoadSlots {
 public:
  virtual ~ISaveLoadSlots() = default;
  // Takes the directory and the values saying whether a save and a save to continue from exist
  // from flag file 0 into the variable store, as the save and load screens open.
  virtual bool ReloadDirectory() = 0;
  // Saves into the slot with a note (null: none).
  virtual bool SaveSlot(uint32_t slot, const std::string* note) = 0;
  virtual bool QuickSave(bool reload) = 0;
  // Loads the slot; does not return when the load happens.
  virtual bool LoadSlot(uint32_t slot) = 0;
  virtual bool DeleteSlot(uint32_t slot) = 0;
  virtual bool DeleteAll() = 0;
  // The slot's 192 by 108 picture (B, G, R, A rows from the top); false when there is none.
  virtual bool ReadThumbnail(uint32_t slot, std::vector<uint8_t>* pixels) = 0;
};
void SetScreenSaveSlots(ISaveLoadSlots* slots);

PartsShelf& ProgramPartsShelf();

struct ScreenContext {
  IScreenDocument* document = nullptr;  // what a screen sees of the document (screen_document.h)
  CTalvirView* view = nullptr;
  CInput* input = nullptr;
  CGameParts* gameParts = nullptr;
  CScriptEngine* engine = nullptr;  // the document's
  CScriptFlags* flags = nullptr;    // the document's variable store
  CSpriteLayerFile* layerFile = nullptr;
  CLayerFile* secondLayerFile = nullptr;  // set by a screen that loads from a second picture file
  IScreenSound* sound = nullptr;
  IScreenVoice* voice = nullptr;
  IScreenHost* host = &EngineScreenHost();
  const CSettings* settings = &UserSettings();
  ISaveLoadSlots* saveSlots = nullptr;
  PartsShelf* sharedParts = &ProgramPartsShelf();  // the parts screens share
  int32_t* extrasSection = &extras_mode::Running();  // the extras section that runs (extras_mode.h)
};

// What a subsystem makes its screens' contexts with (the running program's, or a test's).
using ScreenContextMaker = std::function<ScreenContext()>;

// The host MakeScreenContext gives from now on (null: the program's own), for a test that counts
// or stands in for what the screens ask of the program.
void SetScreenHost(IScreenHost* host);

// The context of the running engine: the document, view, input object and game parts through
// their getters (each made on first use, as a screen's construction always did), what the
// document holds, and the services the subsystems above registered.
ScreenContext MakeScreenContext();
