// Libraries 15-18: the scripts' music, sound effects, second sound effects and voices. They
// share one function table over numbered channels:
//
//   0 n            make n more channels        5 name, ch   reserve a name for 4 or 6
//   1 name, ch     play at the channel volume  6 ch         play the reserved name
//   2 ch           stop                        7 ch         push whether it plays
//   3 time, ch     fade out and stop           8 ch         push whether a name is reserved
//   4 time, ch     play the reserved name, fade in
//
// The channel lists live here, one per library, from the first function 0 until
// ReleaseSoundChannels at the document's end; the voice list is also handed to the background
// voices. A channel number beyond the list is a script error and does nothing (the queries push 0).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/ifunc.h"

class IWaveManager;

enum class SoundLibrary { kMusic = 0, kEffect = 1, kHEffect = 2, kVoice = 3 };

class IFuncMusic : public IFunc {
 public:
  // The most channels one library holds. A game plays a few at once; each channel keeps a player
  // with a ring of up to a megabyte, so a script asking for millions would take the machine.
  static constexpr int32_t kMaxChannels = 64;

  explicit IFuncMusic(SoundLibrary library) : library_(library) {}

  void Execute(CScript* script) override;

  // Appends n channels (nothing below 1), up to kMaxChannels in all (asking for more is a script
  // error naming the bound, after the channels that fit are made); throws CExecException when
  // one cannot be made.
  virtual void CreateChannels(int32_t n);
  virtual void Start(int32_t ch);
  virtual void Play(const std::string& name, int32_t ch, int32_t applyVolume);
  virtual void Prepare(const std::string& name, int32_t ch);
  virtual void Stop(int32_t ch);
  // Fades to -5000 and stops; stops at once while the library is switched off.
  virtual void FadeOut(int32_t time, int32_t ch);
  // Plays the reserved name (from -5000 when switched on), then fades to the channel volume.
  virtual void FadeIn(int32_t time, int32_t ch);
  virtual void Reserve(const std::string& name, int32_t ch);
  virtual void Replay(int32_t ch);
  virtual int IsPlaying(int32_t ch);
  virtual int IsReserved(int32_t ch);
  // The library's "/Config/<kind>/Enable" (default 1) is not 0.
  virtual bool IsEnabled();
  // The library's volume in hundredths of a decibel.
  virtual int32_t GetVolume(int32_t ch);
  // The channel, or null (after a script error) when the list has no such number.
  virtual IWaveManager* GetChannel(int32_t ch);

 protected:
  SoundLibrary library_;
};

class CFuncMusic : public IFuncMusic {
 public:
  CFuncMusic() : IFuncMusic(SoundLibrary::kMusic) {}
};

class CFuncEffect : public IFuncMusic {
 public:
  CFuncEffect() : IFuncMusic(SoundLibrary::kEffect) {}
};

class CFuncHEffect : public IFuncMusic {
 public:
  CFuncHEffect() : IFuncMusic(SoundLibrary::kHEffect) {}
};

// Voices play the name the player's voice switches allow (nothing when they forbid it) at the
// volume of the speaking character, and remember per channel the voice last played.
class CFuncVoice : public IFuncMusic {
 public:
  CFuncVoice() : IFuncMusic(SoundLibrary::kVoice) {}

  void Play(const std::string& name, int32_t ch, int32_t applyVolume) override;
  void Stop(int32_t ch) override;
  void Reserve(const std::string& name, int32_t ch) override;
  void Replay(int32_t ch) override;
  int32_t GetVolume(int32_t ch) override;

  // The voice last played on the channel ("" after a stop, or for a channel that does not exist).
  static std::string GetLastVoice(int32_t ch);

 private:
  static void SetLastVoice(int32_t ch, const std::string& name);
};

// The channels a library has made (not owned by the caller).
std::vector<IWaveManager*> GetSoundChannels(SoundLibrary library);
// Deletes every library's channels, withdraws the voice channels from the background voices and
// forgets the last voices.
void ReleaseSoundChannels();

// Voice names reserved while a backlog entry is redrawn (status bit 0x400), in order.
const std::vector<std::string>& GetRedrawVoiceNames();
void ClearRedrawVoiceNames();

// Registers libraries 15-18.
void RegisterSoundLibraries();
