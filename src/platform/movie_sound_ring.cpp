/*
 * Streams samples through a looping device buffer. Append queues them, and Refill moves as many as
 * fit to writeOffset_, then silences the rest. Both rely on TakeConsumed, which turns the play
 * cursor's movement into ahead_, the bytes still unplayed. Without a buffer the calls do nothing.
 */
#include "platform/movie_sound_ring.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {
constexpr uint32_t kBytesPerFrame = 4;
constexpr uint32_t kBytesPerSecond = 44100 * kBytesPerFrame;
}  // namespace

bool MovieSoundRing::Create(ISoundDevice* device, uint32_t milliseconds) {
  if (!device) return false;
  // Whole frames only: 1000 ms gives 176 * 1000 = 176000 bytes.
  const uint32_t bytes = kBytesPerSecond / 1000 * milliseconds / kBytesPerFrame * kBytesPerFrame;
  WaveFormat format;  // 44,100 Hz 16-bit stereo
  if (device->CreateBuffer(format, bytes, &buffer_) != kSoundOk || !buffer_) return buffer_.reset(), false;
  size_ = buffer_->GetSize();
  Write(0, nullptr, size_);
  return true;
}

void MovieSoundRing::Write(uint32_t offset, const uint8_t* bytes, uint32_t count) {
  if (count == 0) return;
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  // A range crossing the ring's end comes back in two parts, the second continuing the source at
  // bytes + bytes1.
  if (buffer_->Lock(offset % size_, count, &part1, &bytes1, &part2, &bytes2) != kSoundOk) return;
  if (bytes) {
    std::memcpy(part1, bytes, bytes1);
    if (part2) std::memcpy(part2, bytes + bytes1, bytes2);
  } else {
    std::memset(part1, 0, bytes1);
    if (part2) std::memset(part2, 0, bytes2);
  }
  buffer_->Unlock(part1, bytes1, part2, bytes2);
}

// What the cursor has passed since the last look; a ring that ran dry starts again at the cursor.
void MovieSoundRing::TakeConsumed() {
  uint32_t cursor = 0;
  buffer_->GetCurrentPosition(&cursor, nullptr);
  // Adding size_ handles the wrap: in a ring of 176000, going from 175000 to 1000 counts as 2000
  // bytes.
  const uint32_t played = (cursor + size_ - lastCursor_) % size_;
  lastCursor_ = cursor;
  if (played >= ahead_) {
    ahead_ = 0;
    writeOffset_ = cursor;
  } else {
    ahead_ -= played;
  }
}

void MovieSoundRing::Append(const std::vector<int16_t>& samples) {
  if (!buffer_) return;
  queued_.insert(queued_.end(), samples.begin(), samples.end());
  Refill();
}

void MovieSoundRing::Refill() {
  if (!buffer_) return;
  TakeConsumed();
  // One frame stays free so that a full ring is not taken for an empty one.
  const uint32_t room = size_ - ahead_ - kBytesPerFrame;
  const uint32_t count = std::min<uint32_t>(room / kBytesPerFrame * kBytesPerFrame,
                                            static_cast<uint32_t>(queued_.size() * sizeof(int16_t)));
  // Samples that do not fit stay in queued_ for a later refill.
  if (count > 0) {
    std::vector<int16_t> chunk(queued_.begin(), queued_.begin() + count / sizeof(int16_t));
    queued_.erase(queued_.begin(), queued_.begin() + count / sizeof(int16_t));
    Write(writeOffset_, reinterpret_cast<const uint8_t*>(chunk.data()), count);
    writeOffset_ = (writeOffset_ + count) % size_;
    ahead_ += count;
  }
  // Silence behind the sound written, up to the cursor.
  Write(writeOffset_, nullptr, size_ - ahead_ - kBytesPerFrame);
}

void MovieSoundRing::Clear() {
  if (!buffer_) return;
  queued_.clear();
  // Must come before the next lines: it refreshes lastCursor_, where new sound is to start.
  TakeConsumed();
  ahead_ = 0;
  writeOffset_ = lastCursor_;
  Write(0, nullptr, size_);
}

void MovieSoundRing::Play() {
  if (buffer_) buffer_->Play(true);
}

void MovieSoundRing::Stop() {
  if (buffer_) buffer_->Stop();
}

uint32_t MovieSoundRing::PendingMilliseconds() {
  if (!buffer_) return 0;
  TakeConsumed();
  // Counts queued samples as well as written ones: 88200 bytes ahead and 44100 samples queued make
  // 1000 ms. The 64-bit sum keeps the multiplication from overflowing.
  return static_cast<uint32_t>((uint64_t{ahead_} + queued_.size() * sizeof(int16_t)) * 1000 / kBytesPerSecond);
}

int32_t MovieSoundRing::SetVolume(int32_t hundredthsOfDecibel) {
  return buffer_ ? buffer_->SetVolume(hundredthsOfDecibel) : kSoundOk;
}

}  // namespace platform
