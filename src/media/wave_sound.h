// PCM streaming players. A player streams one RIFF/WAVE sound at a time from an open file (an
// archive member) into a looping buffer of four one-second quarters, refilling one quarter at a
// time on its worker thread, with an optional "smpl" loop, a stepwise volume fade, pan and rate.
//
// CWaveSoundThread's worker polls the buffer every 50 ms; CWaveSoundNotify's sleeps until the
// play cursor passes a quarter, the end of the data or a stop, and a second thread steps its
// fades every 15 ms. "DirectSound/Notify" chooses between them (CreateWavePlayer). The Ogg
// players derive from these and replace the data source, so the operations stay virtual in the
// order below.
//
// Every operation returns 1 or 0 and leaves the outcome in the error code and the device's
// result (CDirectSound); nothing throws.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "frame/file.h"
#include "media/direct_sound.h"
#include "media/sound_loop.h"

// Buffer flags the players ask for (the mixer gives every buffer all of them).
enum : uint32_t {
  kBufferCtrlPositionNotify = 0x100,
  kBufferPlayerFlags = 0x80C8,  // global focus, volume, pan, software mixing
};

// How often the workers step; tests stretch both to "never" and step by hand. Defaults 50 and 15.
void SetSoundWorkerPeriods(uint32_t pollMs, uint32_t fadeMs);
uint32_t SoundPollPeriod();
uint32_t SoundFadePeriod();

// Reads the RIFF/WAVE header at the file's current position: the data chunk's absolute offset and
// size, and the first loop of a "smpl" chunk (left alone when there is none). The format chunk
// is not read: the channel's format is what plays. Returns 0, or the error code 19, 20 or 21.
// Every chunk must lie inside the RIFF form and the file; a data chunk that does not is refused.
uint32_t ReadWaveHeader(platform::FileHandle file, platform::WaveFormat* format, uint32_t* dataOffset,
                        uint32_t* dataBytes, SoundLoop* loop);

// The notification half of a player: the events the buffer sets at the quarter starts, at the
// data's end and when it stops, the count of end notifications still to let pass, and the fade
// thread with its event and wait. The PCM and Ogg notification players each hold one.
struct SoundNotifyLink {
  enum : int { kEndEvent = 4, kStopPositionEvent = 5, kStopEvent = 6 };

  CEvent quarter[4] = {CEvent(true), CEvent(true), CEvent(true), CEvent(true)};
  CEvent end{true};
  CEvent stopPosition{true};
  CEvent fade{false};
  std::thread fadeThread;
  uint32_t fadeThreadId = 0;
  int32_t endPasses = 0;  // -1 with a loop
  std::atomic<uint32_t> fadeWait{CEvent::kInfinite};

  void ResetAll();
  // Whether a notification waits for the worker (tests wait until there is none).
  bool Pending() const;
  // The table: the four quarter starts, the end (without a loop) and the stop. dataBytes is the
  // length that plays; blockAlign moves an end that falls on a quarter start one block on.
  int32_t SetPositions(platform::ISoundBuffer* buffer, uint32_t quarterBytes, uint32_t dataBytes, bool looping,
                       uint32_t blockAlign);
};

class CWaveSoundThread : public CDirectSound {
 public:
  enum FadeState : uint32_t { kFadeNone = 0, kFadeRising = 1, kFadeFalling = 2 };
  enum DataState : uint32_t { kDataReading = 0, kDataEndRead = 1, kDataEndHanded = 2 };
  static constexpr uint32_t kNoLoop = 0xFFFFFFFF;
  static constexpr uint32_t kQuarters = 4;

  CWaveSoundThread() = default;
  ~CWaveSoundThread() override;

  // (GetStatus and the worker's body come first, from CDirectSound.)
  void ThreadMain() override;
  // Commits the work memory (the staging memory), makes the buffer and starts the worker.
  virtual int Create(const platform::WaveFormat& format, uint32_t workBytes);
  // Stops, joins the worker, releases the buffer and gives the work memory back.
  virtual int Close();
  // Plays data bytes from dataOffset of the file; loopStart/loopEnd in sample frames, kNoLoop for
  // none. A loop that does not lie inside the data plays as no loop.
  virtual int Open(platform::FileHandle handle, uint32_t dataOffset, uint32_t dataBytes, uint32_t loopStart,
                   uint32_t loopEnd);
  virtual int OpenWave(platform::FileHandle handle);
  virtual int Play();
  virtual int StartBuffer();
  virtual int Prefill();
  virtual int Stop();
  virtual int Fade(uint32_t steps, int32_t target, uint8_t stopAtEnd);
  virtual int CancelFade();
  virtual int SetVolume(int32_t volume);
  virtual int SetPan(int32_t pan);
  virtual int SetFrequency(uint32_t hertz);
  virtual int GetFrequency(uint32_t* hertz);
  virtual int32_t GetVolume();
  virtual uint32_t GetFadeState();
  virtual int CreateBuffer(const platform::WaveFormat& format, uint32_t flags);
  virtual int ReleaseBuffer();
  // Copies n bytes of sound into destination: -1 when real data filled all of it, else how many
  // bytes of real data came before the silence that follows the end.
  virtual int32_t ReadData(uint8_t* destination, uint32_t bytes);
  virtual int StopBuffer();
  virtual int RestoreBuffer();
  // One polling step: the end test, one quarter's refill, one fade step.
  virtual int Update();
  // One fade step; 0 when no fade runs (any more).
  virtual int StepFade();
  virtual void FillSilence(uint8_t* address, uint32_t bytes);
  // Called under the lock by an open, where it sets the reader back to the new sound's start:
  // a notification the last sound left set must not reach the worker afterwards, which would
  // refill from the new sound (or stop it) as if the old one were still playing. The
  // notification players clear theirs.
  virtual void ForgetNotifications() {}

 protected:
  uint32_t BytesPerQuarter() const { return format_.avgBytesPerSec; }
  // Reads up to n bytes of the data file; the bytes it got (0 when the read failed).
  uint32_t ReadFile(uint8_t* destination, uint32_t bytes);
  // Fills the staging memory again from its start.
  void RefillStaging();
  // Refills quarter q of the buffer with the next data; its two results through the out values
  // (the first part's length too) so that the polling step can place the end.
  int FillQuarter(uint32_t quarter, int32_t* result1, int32_t* result2, uint32_t* bytes1);
  void CloseThisLevel();

  // What a notification player's threads run, for the PCM and the Ogg ones alike.
  // The worker: waits for a quarter start (refill calls back with the quarter behind it), the
  // end (after endPasses more passes the sound stops), a stop of the buffer, or the stop event.
  // refillOnlyWhilePlaying skips refills of a stopped buffer; stopAfterUnlock runs the last
  // StopBuffer after the lock is let go.
  void RunNotifyWorker(SoundNotifyLink& link, bool refillOnlyWhilePlaying, bool stopAfterUnlock,
                       const std::function<void(uint32_t)>& refill);
  // The fade thread: a fade step each time its wait runs out or the fade event is set.
  void RunFadeWorker(SoundNotifyLink& link);
  bool StartFadeThread(SoundNotifyLink& link);
  // Sets the stop event and joins the fade thread, then the worker.
  void StopThreads(SoundNotifyLink& link);
  // The notification players' own steps, for the PCM and the Ogg ones alike: a fade that wakes
  // the fade thread, the notification table for a sound of dataBytes, one quarter's refill.
  int FadeAndWake(SoundNotifyLink& link, uint32_t steps, int32_t target, uint8_t stopAtEnd);
  int SetNotifyPositionsFor(SoundNotifyLink& link, uint32_t dataBytes);
  int RefillOneQuarter(uint32_t quarter);

  SoundLoop loop_{};
  int32_t volume_ = 0;
  uint32_t nextQuarter_ = 0;
  uint32_t dataState_ = kDataReading;
  uint32_t endFlag_ = 0;
  uint32_t previousCursor_ = 0;
  uint32_t endOffset_ = 0;
  uint32_t loopStart_ = kNoLoop;  // bytes from the data start
  uint32_t loopEnd_ = 0;          // bytes from the data start; the data size without a loop
  uint32_t countdown_ = 0;        // bytes of real data still waiting in the staging memory
  uint32_t fadeState_ = kFadeNone;
  uint32_t fadeStopAtEnd_ = 0;
  uint32_t fadeSteps_ = 0;
  int32_t fadeTarget_ = 0;
  int32_t fadeVolume_ = 0;
  uint32_t fadeStep_ = 0;
  CFile dataFile_;
  uint32_t dataOffset_ = 0;
  uint32_t dataEnd_ = 0;  // the data's size in bytes
  uint32_t readPosition_ = 0;
  uint8_t* stage_ = nullptr;
  uint8_t* stageEnd_ = nullptr;
  uint32_t stageSize_ = 0;
  uint32_t stageAvailable_ = 0;
  uint32_t stageOffset_ = 0;
  uint8_t* work_ = nullptr;
  uint32_t workBytes_ = 0;
  uint32_t workCharged_ = 0;
};

class CWaveSoundNotify : public CWaveSoundThread {
 public:
  CWaveSoundNotify() = default;
  ~CWaveSoundNotify() override;

  void ThreadMain() override;
  int Create(const platform::WaveFormat& format, uint32_t workBytes) override;
  int Close() override;
  int Open(platform::FileHandle handle, uint32_t dataOffset, uint32_t dataBytes, uint32_t loopStart,
           uint32_t loopEnd) override;
  int OpenWave(platform::FileHandle handle) override;
  int Fade(uint32_t steps, int32_t target, uint8_t stopAtEnd) override;
  int SetVolume(int32_t volume) override;
  int CreateBuffer(const platform::WaveFormat& format, uint32_t flags) override;
  int ReleaseBuffer() override;
  int StopBuffer() override;
  virtual int SetNotifyPositions();
  virtual int RefillQuarter(uint32_t quarter);
  void ForgetNotifications() override { link_.ResetAll(); }

  bool NotificationsPending() const { return link_.Pending(); }

 protected:
  SoundNotifyLink link_;
};

// A PCM player of the kind "DirectSound/Notify" asks for (1, the default: notification; any
// other value: polling), from the players' heap; null when there is no memory.
CWaveSoundThread* CreateWavePlayer();
