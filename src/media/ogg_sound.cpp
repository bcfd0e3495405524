/*
 * Plays a compressed voice by decoding it into one second of staging memory and copying from there
 * to the caller's buffer. Create takes the memory, the decoder, the buffer and the worker in that
 * order; OpenOgg or OpenWave then attaches a duplicate of the caller's handle and settles the loop
 * bounds, after which ReadData pulls bytes on request. At the loop end ReadData has the stream
 * decoded again up to the loop start. The notifying player adds a fade thread and position
 * notifications around the same path.
 */
#include "media/ogg_sound.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "frame/user_config.h"
#include "platform/file_system.h"

// ---- COggSoundThread ----

COggSoundThread::~COggSoundThread() { COggSoundThread::Close(); }

// Until the two blocks are stored in the members, a failure has to free them by hand; from then on
// Close undoes whatever exists. Close is virtual, so a notifying player also stops its own threads
// on these paths.
int COggSoundThread::Create(const platform::WaveFormat& format, uint32_t extraFlags) {
  const uint32_t stageBytes = format.avgBytesPerSec;
  // The carry memory first, then the staging memory: both or nothing.
  if (GetSoundWorkRemaining() < kCarryBytes) return Fail(kErrorWorkMemory);
  uint32_t carryCharged = 0;
  auto* carry = static_cast<uint8_t*>(AllocSoundWorkMemory(kCarryBytes, &carryCharged));
  if (!carry) return Fail(kErrorWorkMemory);
  uint32_t stageCharged = 0;
  uint8_t* stage = nullptr;
  if (stageBytes != 0 && stageBytes <= GetSoundWorkRemaining()) {
    stage = static_cast<uint8_t*>(AllocSoundWorkMemory(stageBytes, &stageCharged));
  }
  if (!stage) {
    FreeSoundWorkMemory(carry, kCarryBytes, carryCharged);
    return Fail(kErrorWorkMemory);
  }
  {
    CSectionLock lock(lock_);
    carry_ = carry;
    carryBytes_ = kCarryBytes;
    // The charge is kept beside the size because FreeSoundWorkMemory credits the charge, not the
    // byte count, back to the work area.
    carryCharged_ = carryCharged;
    work_ = stage_ = stage;
    workBytes_ = stageSize_ = stageBytes;
    workCharged_ = stageCharged;
    stageEnd_ = stage_ + stageSize_;
    stageAvailable_ = stageOffset_ = 0;
  }
  decoder_.reset(new (std::nothrow) COggDecodeUser());
  if (!decoder_) {
    Close();
    return Fail(kErrorCreateDecoder);
  }
  if (!decoder_->Init(format, carry_, carryBytes_, stage_, stageSize_)) {
    Close();
    return Fail(kErrorInitDecoder);
  }
  platform::WaveFormat pcm = format;
  pcm.formatTag = 1;
  pcm.extraSize = 0;
  if (!CreateBuffer(pcm, extraFlags | kBufferPlayerFlags)) {
    // Close ends in Succeed, so the buffer's error code is read before it and reported after it.
    const uint32_t error = GetErrorCode();
    Close();
    return Fail(error);
  }
  if (!StartWorker()) {
    Close();
    return Fail(kErrorThread);
  }
  return Succeed();
}

void COggSoundThread::CloseOggLevel() {
  CSectionLock lock(lock_);
  decoder_.reset();
  // Given back in the reverse order of the commits: the staging memory (by the PCM level) went
  // first, the carry memory now.
  if (carry_) FreeSoundWorkMemory(carry_, carryBytes_, carryCharged_);
  carry_ = nullptr;
  carryBytes_ = carryCharged_ = 0;
}

int COggSoundThread::Close() {
  if (buffer_) Stop();
  CloseThisLevel();
  CloseOggLevel();
  return Succeed();
}

int COggSoundThread::OpenWave(platform::FileHandle handle) {
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  uint64_t position = 0;
  uint64_t size = 0;
  if (handle == 0 || !platform::SeekFile(handle, 0, platform::SeekOrigin::Current, &position) ||
      !platform::GetFileSize(handle, &size)) {
    return Fail(kSoundErrorNoData);
  }
  // The qualified call skips the notifying player's override, whose OpenWave sets the positions
  // itself once this returns.
  return COggSoundThread::OpenOgg(handle, static_cast<uint32_t>(position), static_cast<uint32_t>(size - position));
}

int COggSoundThread::OpenOgg(platform::FileHandle handle, uint32_t position, uint32_t size) {
  if (handle == 0) return Fail(kSoundErrorNoData);
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  CSectionLock lock(lock_);
  // StopBuffer also resets the decoder, and does so before dataFile_ closes the handle the decoder
  // was reading through.
  StopBuffer();
  ForgetNotifications();
  dataOffset_ = position;
  dataFile_.Close();
  const platform::FileHandle duplicate = platform::DuplicateFile(handle);
  if (duplicate == 0) return Fail(kSoundErrorOpenFile);
  dataFile_.Attach(duplicate);
  if (!platform::SeekFile(duplicate, position, platform::SeekOrigin::Begin, nullptr)) return Fail(kSoundErrorOpenFile);
  loop_ = SoundLoop{};
  if (!decoder_ || !decoder_->Open(duplicate, size, position, &loop_)) return Fail(kErrorOpenDecoder);
  totalBytes_ = decoder_->GetTotalBytes();
  dataOffset_ = decoder_->Tell();
  dataEnd_ = totalBytes_;
  readPosition_ = 0;
  // A loop must lie inside the sound and hold at least one frame; any other plays through.
  const uint64_t startBytes = uint64_t{loop_.start} * format_.blockAlign;
  const uint64_t endBytes = uint64_t{loop_.end} * format_.blockAlign;
  if (loop_.start != kNoLoop && startBytes < endBytes && endBytes <= totalBytes_) {
    loopStart_ = static_cast<uint32_t>(startBytes);
    loopEnd_ = static_cast<uint32_t>(endBytes);
  } else {
    loopStart_ = kNoLoop;
    // Without a loop the end is still set, so ReadData measures against loopEnd_ in both cases.
    loopEnd_ = totalBytes_;
  }
  stageAvailable_ = stageOffset_ = countdown_ = 0;
  dataState_ = kDataReading;
  return Succeed();
}

// With chunks of 88200 bytes and a loop start at 100000, the first chunk is dropped whole; the
// second brings the sum to 176400, so stageOffset_ becomes 11800 and 76400 bytes stay ready. A
// loop start exactly at a chunk's end waits for the next chunk, so success leaves at least one
// byte staged.
bool COggSoundThread::RestartAtLoop() {
  decoder_->Reset();
  if (!decoder_->Open(0, 0, 0, nullptr)) return false;
  readPosition_ = 0;
  uint32_t total = 0;
  for (;;) {
    int32_t status = 0;
    uint32_t got = 0;
    decoder_->GetData(&status, &got);
    got = std::min(got, stageSize_);
    // An exhausted stream adds nothing to total, so without this exit the search would not end.
    if (got == 0) return false;
    if (total + got > loopStart_) {
      // The part of this chunk from the loop start on is what plays next.
      stageOffset_ = loopStart_ - total;
      stageAvailable_ = got - stageOffset_;
      readPosition_ = loopStart_;
      return true;
    }
    total += got;
  }
}

// Returns -1 when the request was filled with sound, else the number of sound bytes before the
// silence. If 1000 bytes are asked for and 300 remain without a loop, 300 are copied, 700 are
// silenced and 300 is returned. A sound that ends exactly with the request gives -1, and the next
// call gives 0.
int32_t COggSoundThread::ReadData(uint8_t* destination, uint32_t bytes) {
  uint32_t delivered = 0;
  while (bytes > 0) {
    const uint32_t toLoopEnd = loopEnd_ > readPosition_ ? loopEnd_ - readPosition_ : 0;
    if (stageAvailable_ > 0 && toLoopEnd > 0) {
      // The limit toLoopEnd keeps out what the stage holds past the end, such as the silence that
      // pads the decoder's last buffer.
      const uint32_t n = std::min({stageAvailable_, bytes, toLoopEnd});
      std::memcpy(destination, stage_ + stageOffset_, n);
      stageOffset_ += n;
      stageAvailable_ -= n;
      destination += n;
      bytes -= n;
      readPosition_ += n;
      delivered += n;
      continue;
    }
    // toLoopEnd was computed before the restart, so after a failed one it is still 0 and control
    // falls through to the silence below.
    if (toLoopEnd == 0 && loopStart_ != kNoLoop && decoder_ && RestartAtLoop()) continue;
    if (toLoopEnd > 0 && decoder_) {
      int32_t status = 0;
      uint32_t got = 0;
      decoder_->GetData(&status, &got);
      // The decoder was given stage_ as its output buffer in Create, so GetData has just
      // overwritten the stage from its first byte.
      stageAvailable_ = std::min(got, stageSize_);
      stageOffset_ = 0;
      if (stageAvailable_ > 0) continue;
    }
    // The end of the sound (or a stream that ended early, or a loop that cannot be reached):
    // silence from here.
    dataState_ = kDataEndRead;
    FillSilence(destination, bytes);
    return static_cast<int32_t>(delivered);
  }
  return -1;
}

int COggSoundThread::StopBuffer() {
  const int result = CWaveSoundThread::StopBuffer();
  if (decoder_) decoder_->Reset();
  return result;
}

// ---- COggSoundNotify ----

COggSoundNotify::~COggSoundNotify() { COggSoundNotify::Close(); }

void COggSoundNotify::ThreadMain() {
  RunNotifyWorker(link_, true, true, [this](uint32_t quarter) { RefillQuarter(quarter); });
}

int COggSoundNotify::Create(const platform::WaveFormat& format, uint32_t extraFlags) {
  if (!COggSoundThread::Create(format, extraFlags)) return 0;
  if (!StartFadeThread(link_)) {
    Close();
    return Fail(kErrorThread);
  }
  return Succeed();
}

int COggSoundNotify::Close() {
  if (buffer_) Stop();
  // The threads end before the memory goes, because a quarter refill reads through the decoder and
  // the staging memory.
  StopThreads(link_);
  CloseThisLevel();
  CloseOggLevel();
  return Succeed();
}

int COggSoundNotify::OpenWave(platform::FileHandle handle) {
  if (!COggSoundThread::OpenWave(handle)) return 0;
  return SetNotifyPositions();
}

int COggSoundNotify::OpenOgg(platform::FileHandle handle, uint32_t position, uint32_t size) {
  if (!COggSoundThread::OpenOgg(handle, position, size)) return 0;
  return SetNotifyPositions();
}

int COggSoundNotify::Fade(uint32_t steps, int32_t target, uint8_t stopAtEnd) {
  return FadeAndWake(link_, steps, target, stopAtEnd);
}

int COggSoundNotify::SetVolume(int32_t volume) {
  {
    CSectionLock lock(lock_);
    // An endless wait parks the fade thread, so a fade in progress does not step over the volume
    // set here.
    link_.fadeWait.store(CEvent::kInfinite);
  }
  return COggSoundThread::SetVolume(volume);
}

int COggSoundNotify::CreateBuffer(const platform::WaveFormat& format, uint32_t flags) {
  link_.ResetAll();
  return COggSoundThread::CreateBuffer(format, flags | kBufferCtrlPositionNotify);
}

int COggSoundNotify::ReleaseBuffer() {
  CSectionLock lock(lock_);
  COggSoundThread::ReleaseBuffer();
  link_.ResetAll();
  return 1;
}

int COggSoundNotify::StopBuffer() {
  // OpenOgg already holds lock_ when it calls this override, so the lock must allow the same
  // thread to enter again.
  CSectionLock lock(lock_);
  link_.fadeWait.store(CEvent::kInfinite);
  return COggSoundThread::StopBuffer();
}

// Without a loop the sound ends at its decoded length (the loop end).
int COggSoundNotify::SetNotifyPositions() { return SetNotifyPositionsFor(link_, loopEnd_); }

int COggSoundNotify::RefillQuarter(uint32_t quarter) { return RefillOneQuarter(quarter); }

COggSoundThread* CreateOggPlayer() {
  if (GetConfigInt("DirectSound/Notify", 1) == 1) return new COggSoundNotify;
  return new COggSoundThread;
}
