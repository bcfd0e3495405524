// Sound channels: a channel is one player (PCM or Ogg Vorbis) over one sound archive, with the
// name of the sound it holds. The script's sound libraries make their channels at start-up and
// reach them by index; background voices and the settings and extras screens play through the
// same channels. A channel does no sound work itself: it finds the named member in its archive,
// hands the file to its player and forwards volume, fade and status calls.
//
// A name can be reserved for a later PlayNamed, which plays it once and forgets it; a fade or a
// stop that clears the name forgets it too.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "frame/archive_manager.h"
#include "media/wave_sound.h"
#include "platform/sound_device.h"

class IWaveManager {
 public:
  IWaveManager() = default;
  IWaveManager(const IWaveManager&) = delete;
  IWaveManager& operator=(const IWaveManager&) = delete;
  virtual ~IWaveManager();

  // The player's Create with the same arguments.
  virtual int Create(const platform::WaveFormat& format, uint32_t bufferBytes);
  // Stops, closes and deletes the player; deletes the archive.
  virtual int Release();
  // The archive over the list (not encoded); throws CExecException when it cannot be made.
  virtual void OpenArchive(const std::string& list, int errorFlag);
  virtual int Stop(bool clearName);
  // The player's fade; the reserved name is forgotten whatever the fade does.
  virtual int Fade(uint32_t steps, int32_t target, bool stopAtEnd);
  virtual int SetVolume(int32_t volume);
  virtual int IsPlaying();
  virtual uint32_t GetFadeState();
  virtual int Exists(const std::string& name);
  virtual int IsNameSet() { return nameSet_; }
  virtual std::string GetName() { return name_; }
  // Starts what Prepare made ready (PCM channels only).
  virtual int Start() { return 0; }
  virtual int Play(const std::string& name) { return PlayEntry(name); }
  virtual int Reserve(const std::string& name) {
    SetName(name);
    return 1;
  }
  virtual void ClearName();
  // Plays the member: a missing member throws the archive's message.
  virtual int PlayEntry(const std::string& name) = 0;
  // Plays the reserved name once and forgets it; 0 when none is reserved.
  virtual int PlayNamed();
  // Makes the member ready without starting it (PCM channels only).
  virtual int Prepare(const std::string&) { return 0; }
  // Opens the member: its size and position in the archive file, and a handle of its own at
  // that position (0 when the archive cannot give one).
  virtual platform::FileHandle FindEntry(const std::string& name, uint32_t* size, uint32_t* position);
  virtual void SetName(const std::string& text);

  // The channel owns the player.
  void SetPlayer(CWaveSoundThread* player) { player_.reset(player); }
  CWaveSoundThread* GetPlayer() { return player_.get(); }

 protected:
  uint8_t nameSet_ = 0;
  std::string name_;
  std::unique_ptr<CArchiveManager> archive_;
  std::unique_ptr<CWaveSoundThread> player_;
};

// Music and sound effects: RIFF/WAVE members.
class CWavePcmManager : public IWaveManager {
 public:
  int Start() override;
  int PlayEntry(const std::string& name) override;
  int Prepare(const std::string& name) override;

 private:
  // Stops, opens the member and hands it to the player; 0 when the player refuses it.
  int OpenEntry(const std::string& name);
};

// Voices: Ogg Vorbis members.
class CWaveOggManager : public IWaveManager {
 public:
  int PlayEntry(const std::string& name) override;
};

// The channel format of music and effects (16-bit stereo) and of voices (16-bit mono), and the
// work bytes their players are made with.
platform::WaveFormat MusicChannelFormat();
platform::WaveFormat VoiceChannelFormat();
constexpr uint32_t kMusicChannelBytes = 1048576;

// One channel as the sound libraries make it: the manager of the kind, its archive over the list
// with the error flag, a player from the kind's factory and its Create. Throws CExecException
// with the libraries' messages when the manager or the player cannot be made.
std::unique_ptr<IWaveManager> CreateWaveChannel(bool voice, const std::string& archiveList, int errorFlag);
