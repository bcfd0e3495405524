// The movie's sound in the sound device: a looping buffer refilled ahead of its play cursor from
// the decoded samples (44,100 Hz 16-bit stereo). Whatever the cursor may reach beyond the sound
// written is kept silent, so that a ring running dry plays silence rather than old sound.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/sound_device.h"

namespace platform {

class MovieSoundRing {
 public:
  // False when the device gives no buffer (the movie then plays without sound).
  bool Create(ISoundDevice* device, uint32_t milliseconds);
  bool Active() const { return buffer_ != nullptr; }

  // Queues decoded samples (interleaved stereo) and writes what fits ahead of the play cursor.
  void Append(const std::vector<int16_t>& samples);
  void Refill();
  // Drops everything queued and silences the ring (a seek).
  void Clear();
  void Play();
  void Stop();
  // Milliseconds of written sound still ahead of the play cursor.
  uint32_t PendingMilliseconds();
  int32_t SetVolume(int32_t hundredthsOfDecibel);

 private:
  void Write(uint32_t offset, const uint8_t* bytes, uint32_t count);  // null bytes: silence
  void TakeConsumed();

  std::unique_ptr<ISoundBuffer> buffer_;
  uint32_t size_ = 0;
  uint32_t writeOffset_ = 0;   // where the next sound goes
  uint32_t lastCursor_ = 0;
  uint32_t ahead_ = 0;         // bytes written and not yet played
  std::deque<int16_t> queued_;  // decoded, not yet in the ring
};

}  // namespace platform
