// Ogg Vorbis players for the voice channels: the PCM players with another data source. The voice
// is decoded on the fly, one second at a time, into the staging memory; a loop ("SampleStart=" and
// "SampleEnd=" comments, in samples) returns to its start by decoding the stream again from its
// first byte up to the loop start.
//
// COggSoundThread polls every 50 ms; COggSoundNotify waits for position notifications and steps
// fades on its own thread. Both fade (the polling player steps its fade in its polling step).
#pragma once
#include <cstdint>
#include <memory>

#include "media/ogg_decode.h"
#include "media/wave_sound.h"

class COggSoundThread : public CWaveSoundThread {
 public:
  // Error codes of the Ogg players.
  enum : uint32_t {
    kErrorWorkMemory = 34,
    kErrorThread = 36,
    kErrorCreateDecoder = 38,
    kErrorInitDecoder = 39,
    kErrorOpenDecoder = 40,
  };
  static constexpr uint32_t kCarryBytes = 0x100000;

  COggSoundThread() = default;
  ~COggSoundThread() override;

  // The decoder's carry memory and one second of staging memory from the work area, the
  // decoder, the buffer (the format as PCM, flags extraFlags | the players' flags) and the
  // worker.
  int Create(const platform::WaveFormat& format, uint32_t extraFlags) override;
  int Close() override;
  // A handle at the start of an Ogg file: the whole file plays.
  int OpenWave(platform::FileHandle handle) override;
  // The member at position (size bytes) of the file.
  virtual int OpenOgg(platform::FileHandle handle, uint32_t position, uint32_t size);
  int32_t ReadData(uint8_t* destination, uint32_t bytes) override;
  int StopBuffer() override;

  // The decoded length in bytes of the sound opened last.
  uint32_t GetTotalBytes() const { return totalBytes_; }

 protected:
  // Frees what Create took at this level (the decoder and the carry memory).
  void CloseOggLevel();
  // Decodes the stream again from its start up to the loop start; false when it ends first.
  bool RestartAtLoop();

  uint8_t* carry_ = nullptr;
  uint32_t carryBytes_ = 0;
  uint32_t carryCharged_ = 0;
  uint32_t totalBytes_ = 0;
  std::unique_ptr<COggDecodeUser> decoder_;
};

class COggSoundNotify : public COggSoundThread {
 public:
  COggSoundNotify() = default;
  ~COggSoundNotify() override;

  void ThreadMain() override;
  int Create(const platform::WaveFormat& format, uint32_t extraFlags) override;
  int Close() override;
  int OpenWave(platform::FileHandle handle) override;
  int OpenOgg(platform::FileHandle handle, uint32_t position, uint32_t size) override;
  int Fade(uint32_t steps, int32_t target, uint8_t stopAtEnd) override;
  int SetVolume(int32_t volume) override;
  int CreateBuffer(const platform::WaveFormat& format, uint32_t flags) override;
  int ReleaseBuffer() override;
  int StopBuffer() override;
  virtual int RefillQuarter(uint32_t quarter);
  virtual int SetNotifyPositions();

  bool NotificationsPending() const { return link_.Pending(); }

 protected:
  void ForgetNotifications() override { link_.ResetAll(); }

  SoundNotifyLink link_;
};

// An Ogg player of the kind "DirectSound/Notify" asks for (1, the default: notification; any
// other value: polling); null when there is no memory.
COggSoundThread* CreateOggPlayer();
