// The sound device of the process and the base of every playback object.
//
// InitDirectSound starts the one device (SDL audio output, or a pull-mode mixer that tests
// drive frame by frame) and reserves the players' work area. CDirectSound holds what each
// player shares: its worker thread with the stop event, its lock, its secondary buffer and
// format, and the outcome of its last operation (an error code and the device's result).
// Playback objects never throw; only the device's start does.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>

#include "media/sound_memory.h"
#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/sdl_thread_storage.h"
#include "platform/sound_device.h"
#include "platform/window_host.h"

// The outcome of a player's last operation.
enum SoundError : uint32_t {
  kSoundErrorNone = 0,
  kSoundErrorNoData = 1,  // no file handle given, or no sound data opened
  kSoundErrorNoBuffer = 2,
  kSoundErrorCreateBuffer = 3,
  kSoundErrorRestore = 4,  // restoring a lost buffer
  kSoundErrorPan = 6,
  kSoundErrorPrefill = 7,  // lock or unlock while prefilling
  kSoundErrorStart = 9,
  kSoundErrorStop = 10,
  kSoundErrorFade = 11,  // volume read or write when a fade starts or ends
  kSoundErrorVolume = 12,
  kSoundErrorGetFrequency = 13,
  kSoundErrorSetFrequency = 14,
  kSoundErrorNotifyInterface = 15,
  kSoundErrorNotifyPositions = 16,
  kSoundErrorOpenFile = 17,     // duplicating the handle or opening
  kSoundErrorThread = 18,       // starting the worker
  kSoundErrorNoDataChunk = 19,  // a RIFF file without a usable "data" chunk
  kSoundErrorNotRiff = 20,
  kSoundErrorNotWave = 21,
  kSoundErrorWorkMemory = 24,
};

// Starts the device and the work area. window is the main window (kept for the device's focus
// rules; the mixer plays without focus). format is the primary format the document asks for.
// A second call keeps the device, its primary format and the work area it finds. Throws
// CExecException with the player's message on failure, after releasing what it made.
void InitDirectSound(platform::WindowHandle window, const platform::WaveFormat& format);
// Frees the work area and drops the primary format and the device. Every player must be closed
// first: their staging memory lies in the work area.
void ReleaseDirectSound();
// Whether InitDirectSound opens an audio output (the default) or makes the pull-mode mixer that
// only moves when someone calls Mix (tests).
void SetSoundDeviceOutput(bool withOutput);
// The device (null before InitDirectSound or after ReleaseDirectSound).
platform::ISoundDevice* GetSoundDevice();

class CDirectSound : public CMemBase {
 public:
  CDirectSound();
  ~CDirectSound() override;

  // The buffer's status word (bit 0: playing). With no buffer: error 2 and 0.
  virtual uint32_t GetStatus();
  // The worker's body; it returns when the stop event is set.
  virtual void ThreadMain() = 0;

  uint32_t GetErrorCode() const { return error_.load(std::memory_order_relaxed); }
  int32_t GetLastResult() const { return result_.load(std::memory_order_relaxed); }
  const platform::WaveFormat& GetFormat() const { return format_; }
  platform::ISoundBuffer* GetBuffer() const { return buffer_.get(); }
  CCriticalSection& GetLock() { return lock_; }

  static uint32_t LiveObjects();

 protected:
  // Sets the error code (and the device's result) of the operation; returns 0 when the code is
  // an error, 1 otherwise, so that `return Fail(...)` reads naturally.
  int Fail(uint32_t error, int32_t result = platform::kSoundOk);
  int Succeed() {
    error_.store(kSoundErrorNone, std::memory_order_relaxed);
    return 1;
  }
  void SetResult(int32_t result) { result_.store(result, std::memory_order_relaxed); }

  // Starts a thread that runs body until it returns. The players run at above-normal priority
  // on Windows; on Linux raising a thread's priority needs privileges a game does not have, and
  // the workers sleep almost always, so they run at the normal priority.
  template <class Body>
  static bool StartThread(std::thread* thread, Body body) {
    try {
      *thread = std::thread([body = std::move(body)]() mutable {
        platform::SdlThreadStorage storage;
        body();
      });
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
  // Resets the stop event and starts the worker (ThreadMain); false when no thread can start.
  bool StartWorker();
  // Sets the stop event and waits for the worker; nothing when none runs. Not under the lock:
  // the worker takes it for each step.
  void StopWorker();

  std::thread thread_;
  uint32_t threadId_ = 0;
  CCriticalSection lock_;
  CEvent stopEvent_{true};
  std::unique_ptr<platform::ISoundBuffer> buffer_;
  platform::WaveFormat format_{};
  std::atomic<int32_t> result_{platform::kSoundOk};
  std::atomic<uint32_t> error_{kSoundErrorNone};
};

// The thread entry of a player: runs its ThreadMain and returns 0.
unsigned SoundThreadProc(CDirectSound* sound);
