// The sound device the engine's players stream into: secondary buffers that are rings of PCM
// bytes with a play cursor and a write cursor, looping play, volume in hundredths of a decibel,
// pan and frequency, two-part locks for refilling, and events signalled when the play cursor
// passes given offsets or the buffer stops. A mixer adds every playing buffer into the output:
// either an SDL audio device (44,100 Hz, 16-bit stereo) calls it, or, without a device, the
// caller pulls mixed frames itself (tests, benchmarks), which makes every cursor move exact.
//
// Result codes keep the sound device's numbers. Any thread may call a buffer's operations; the
// mixer takes each buffer's state under one mixer lock.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class CEvent;

namespace platform {

enum : int32_t {
  kSoundOk = 0,
  kSoundFail = static_cast<int32_t>(0x80004005),
  kSoundInvalidParam = static_cast<int32_t>(0x80070057),
  kSoundOutOfMemory = static_cast<int32_t>(0x8007000E),
  kSoundBufferLost = static_cast<int32_t>(0x88780096),
  kSoundInvalidCall = static_cast<int32_t>(0x88780032),
};

// Status bits of a buffer.
enum : uint32_t { kBufferPlaying = 1, kBufferLost = 2, kBufferLooping = 4 };
// The notification offset that fires when the buffer stops.
constexpr uint32_t kNotifyOffsetStop = 0xFFFFFFFF;

// PCM formats: 1 or 2 channels, 8 (unsigned) or 16 (signed) bits.
struct WaveFormat {
  uint16_t formatTag = 1;
  uint16_t channels = 2;
  uint32_t samplesPerSec = 44100;
  uint32_t avgBytesPerSec = 176400;
  uint16_t blockAlign = 4;
  uint16_t bitsPerSample = 16;
  uint16_t extraSize = 0;
};

struct NotifyPosition {
  uint32_t offset = 0;      // byte offset in the buffer, or kNotifyOffsetStop
  CEvent* event = nullptr;  // not owned; set when the play cursor reaches the offset
};
// An offset is reached when the mixer takes the frame that holds it: an offset the play cursor
// rests on fires on the first mixing pass after Play (offset 0 at the start of play), and once
// per pass over it, wraps included. kNotifyOffsetStop fires when a playing buffer stops, by Stop
// or at the end of a play without looping (the play cursor then returns to 0).

class ISoundBuffer {
 public:
  virtual ~ISoundBuffer() = default;
  virtual int32_t GetStatus(uint32_t* status) = 0;
  // Starts playing from the play cursor; looping wraps at the end, else the buffer stops there.
  virtual int32_t Play(bool looping) = 0;
  virtual int32_t Stop() = 0;
  virtual int32_t SetCurrentPosition(uint32_t playCursor) = 0;
  // The play cursor and the write cursor (where it is safe to write: the mixer has taken what
  // lies between them). The write cursor runs one device period ahead while playing; without a
  // device, or while stopped, it equals the play cursor. Either pointer may be null.
  virtual int32_t GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) = 0;
  // The area as one or two parts of the ring (the second when it wraps); bytes may not exceed
  // the buffer.
  virtual int32_t Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                       uint32_t* bytes2) = 0;
  virtual int32_t Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
  virtual int32_t SetVolume(int32_t hundredthsOfDecibel) = 0;  // -10000 .. 0
  virtual int32_t GetVolume(int32_t* hundredthsOfDecibel) = 0;
  virtual int32_t SetPan(int32_t pan) = 0;  // -10000 (left) .. 10000 (right)
  // 0: the format's rate, else 100 .. 100,000; other rates than 44,100 Hz are interpolated
  // linearly between neighbouring frames.
  virtual int32_t SetFrequency(uint32_t hertz) = 0;
  virtual int32_t GetFrequency(uint32_t* hertz) = 0;
  virtual int32_t Restore() = 0;
  // Replaces the notification table; only while the buffer is stopped.
  virtual int32_t SetNotificationPositions(const std::vector<NotifyPosition>& positions) = 0;
  virtual uint32_t GetSize() const = 0;
  virtual const WaveFormat& GetFormat() const = 0;
};

class ISoundDevice {
 public:
  virtual ~ISoundDevice() = default;
  virtual int32_t CreateBuffer(const WaveFormat& format, uint32_t bytes, std::unique_ptr<ISoundBuffer>* buffer) = 0;
  // Pull mode: mixes the next frames (44,100 Hz, interleaved 16-bit stereo) into out and moves
  // every playing buffer on by as much. With an audio device the device's callback does this,
  // and Mix only writes silence (the buffers would otherwise move on twice as fast).
  virtual void Mix(int16_t* out, uint32_t frames) = 0;
  // Whether an audio device is consuming the mix (from the first play on; it opens then).
  virtual bool HasAudioOutput() const = 0;
};

// The device: on SDL's audio output when withOutput is set and an audio driver starts (else
// null), or a pull-mode mixer without output.
std::unique_ptr<ISoundDevice> CreateSoundDevice(bool withOutput);

// The gain of a volume in hundredths of a decibel (1.0 at 0, 0 at -10000 and below).
double VolumeToGain(int32_t hundredthsOfDecibel);

}  // namespace platform
