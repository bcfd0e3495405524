/*
 * Streams sounds through a looping buffer of four quarters. Data goes from the file to the staging
 * memory (RefillStaging), from there to a locked part of the buffer (ReadData), and a worker
 * refills quarters the cursor has left. CWaveSoundThread polls the cursor in Update;
 * CWaveSoundNotify waits for position events and fades on a second thread. The calls go Create,
 * Open or OpenWave, Prefill, StartBuffer; a stop closes the file, so the next play needs a new
 * open. The state shared by the threads is guarded by lock_, which one thread may take several
 * times over.
 */
#include "media/wave_sound.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/user_config.h"
#include "platform/window_host.h"

namespace {

// Update refills at most one quarter a call, so this period must stay well below the second that a
// quarter lasts. It also paces the polling player's fades: 100 steps at 50 ms take about 5
// seconds.
std::atomic<uint32_t> g_pollPeriodMs{50};
// Read when a fade starts, so a fade already running keeps the period it began with.
std::atomic<uint32_t> g_fadePeriodMs{15};

uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A short read counts as a failure even when the read call itself succeeds.
bool ReadExactly(platform::FileHandle file, void* buffer, uint32_t bytes) {
  uint32_t moved = 0;
  return platform::ReadFromFile(file, buffer, bytes, &moved) && moved == bytes;
}

bool SeekTo(platform::FileHandle file, uint64_t position) {
  return platform::SeekFile(file, static_cast<int64_t>(position), platform::SeekOrigin::Begin, nullptr);
}

}  // namespace

void SetSoundWorkerPeriods(uint32_t pollMs, uint32_t fadeMs) {
  g_pollPeriodMs.store(pollMs);
  g_fadePeriodMs.store(fadeMs);
}

uint32_t SoundPollPeriod() { return g_pollPeriodMs.load(); }
uint32_t SoundFadePeriod() { return g_fadePeriodMs.load(); }

// Walks the chunks from the handle's current position, so the form may lie in the middle of an
// archive file; the offset it gives counts from the start of that file. The offset and size are
// written only on success, and loop only when a loop record is found.
uint32_t ReadWaveHeader(platform::FileHandle file, platform::WaveFormat* /*format*/, uint32_t* dataOffset,
                        uint32_t* dataBytes, SoundLoop* loop) {
  uint64_t start = 0;
  uint64_t fileSize = 0;
  if (!platform::SeekFile(file, 0, platform::SeekOrigin::Current, &start) || !platform::GetFileSize(file, &fileSize)) {
    return kSoundErrorNotRiff;
  }
  // Zeroed, so that after a failed or short read the comparisons below fail instead of seeing
  // stray bytes.
  uint8_t head[12] = {};
  uint32_t moved = 0;
  platform::ReadFromFile(file, head, sizeof head, &moved);
  if (std::memcmp(head, "RIFF", 4) != 0) return kSoundErrorNotRiff;
  if (std::memcmp(head + 8, "WAVE", 4) != 0) return kSoundErrorNotWave;

  // The chunks lie inside the RIFF form, and the form inside the file: a size that says more
  // than the file holds would send reads and seeks past the member.
  const uint64_t formEnd = std::min<uint64_t>(start + 8 + ReadLe32(head + 4), fileSize);
  uint64_t offset = 0;
  uint64_t bytes = 0;
  uint64_t position = start + sizeof head;
  while (position + 8 <= formEnd) {
    uint8_t chunk[8];
    if (!SeekTo(file, position) || !ReadExactly(file, chunk, sizeof chunk)) break;
    const uint32_t size = ReadLe32(chunk + 4);
    const uint64_t body = position + 8;
    const bool isData = std::memcmp(chunk, "data", 4) == 0;
    if (body + size > formEnd) {
      // A data chunk that overruns the form is an error. Another chunk that does so only ends the
      // walk, and a data chunk found before it still counts.
      if (isData) return kSoundErrorNoDataChunk;
      break;
    }
    // The walk goes on after the data, because the loop record may stand behind it. If there are
    // several data chunks, the last one counts.
    if (isData) {
      offset = body;
      bytes = size;
    } else if (std::memcmp(chunk, "smpl", 4) == 0 && size >= 36) {
      uint8_t header[36];
      // The loop count stands at byte 28 of the 36-byte header. Only the first record is read, and
      // only if the chunk is long enough to hold it.
      if (ReadExactly(file, header, sizeof header) && ReadLe32(header + 28) != 0 && size >= 36 + sizeof(SoundLoop)) {
        uint8_t record[sizeof(SoundLoop)];
        if (ReadExactly(file, record, sizeof record)) {
          loop->cueId = ReadLe32(record);
          loop->type = ReadLe32(record + 4);
          loop->start = ReadLe32(record + 8);
          loop->end = ReadLe32(record + 12);
          loop->fraction = ReadLe32(record + 16);
          loop->playCount = ReadLe32(record + 20);
        }
      }
    }
    // RIFF pads odd chunks to an even length: a body at 20 with size 5 puts the next chunk at 26.
    position = body + size + (size & 1);
  }
  // A chunk body lies past the 12-byte head, so offset 0 can only mean that no data was found. The
  // end must fit 32 bits because both results are 32-bit.
  if (offset == 0 || bytes == 0 || offset + bytes > UINT32_MAX) return kSoundErrorNoDataChunk;
  *dataOffset = static_cast<uint32_t>(offset);
  *dataBytes = static_cast<uint32_t>(bytes);
  return kSoundErrorNone;
}

// ---- CWaveSoundThread ----

CWaveSoundThread::~CWaveSoundThread() { CWaveSoundThread::Close(); }

// Wait gives true once the stop event is set and ends the loop; a timeout gives false and leads to
// one Update.
void CWaveSoundThread::ThreadMain() {
  while (!stopEvent_.Wait(SoundPollPeriod())) Update();
}

int CWaveSoundThread::Create(const platform::WaveFormat& format, uint32_t workBytes) {
  if (workBytes > GetSoundWorkRemaining()) return Fail(kSoundErrorWorkMemory);
  uint32_t charged = 0;
  // The charge differs from the size: 1,048,576 bytes are charged as 1,114,112. It is kept in
  // workCharged_, because the same amount must be given back on close.
  auto* work = static_cast<uint8_t*>(AllocSoundWorkMemory(workBytes, &charged));
  if (!work) return Fail(kSoundErrorWorkMemory);
  {
    CSectionLock lock(lock_);
    work_ = stage_ = work;
    workBytes_ = stageSize_ = workBytes;
    workCharged_ = charged;
    stageEnd_ = stage_ + stageSize_;
    stageAvailable_ = stageOffset_ = 0;
  }
  if (!CreateBuffer(format, kBufferPlayerFlags)) return 0;
  // The worker starts last, when the memory and the buffer it uses are in place. Fail comes after
  // Close, so that Close's own Succeed does not have the last word.
  if (!StartWorker()) {
    Close();
    return Fail(kSoundErrorThread);
  }
  return Succeed();
}

void CWaveSoundThread::CloseThisLevel() {
  // The worker is stopped before lock_ is taken, since Update needs that lock to finish its pass.
  // Only then can the buffer, file and memory go.
  StopWorker();
  ReleaseBuffer();
  CSectionLock lock(lock_);
  dataFile_.Close();
  if (work_) FreeSoundWorkMemory(work_, workBytes_, workCharged_);
  // Cleared so that a second close, such as the destructor's, frees nothing twice.
  work_ = stage_ = stageEnd_ = nullptr;
  workBytes_ = workCharged_ = stageSize_ = stageAvailable_ = stageOffset_ = 0;
}

int CWaveSoundThread::Close() {
  if (buffer_) Stop();
  CloseThisLevel();
  return Succeed();
}

// Gets a sound ready from raw positions: dataOffset counts bytes from the start of the file, the
// loop points count frames from the start of the data. The caller keeps its handle and may close
// it afterwards, because the player reads through a duplicate.
int CWaveSoundThread::Open(platform::FileHandle handle, uint32_t dataOffset, uint32_t dataBytes, uint32_t loopStart,
                           uint32_t loopEnd) {
  if (handle == 0) return Fail(kSoundErrorNoData);
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  Stop();
  CSectionLock lock(lock_);
  // A loop must lie inside the data and hold at least one frame: an empty or outlying range
  // would make the reader spin at its end or read outside the sound. Such a sound plays through.
  const uint64_t startBytes = uint64_t{loopStart} * format_.blockAlign;
  // Frames become bytes in 64 bits, so large loop points cannot wrap round: frame 44,100 of a
  // 4-byte format is byte 176,400.
  const uint64_t endBytes = uint64_t{loopEnd} * format_.blockAlign;
  if (loopStart != kNoLoop && startBytes < endBytes && endBytes <= dataBytes) {
    loopStart_ = static_cast<uint32_t>(startBytes);
    loopEnd_ = static_cast<uint32_t>(endBytes);
  } else {
    loopStart_ = kNoLoop;
    // Without a loop, loopEnd_ is the length of the data; RefillStaging uses it as the reading
    // limit in both cases.
    loopEnd_ = dataBytes;
  }
  dataOffset_ = dataOffset;
  dataEnd_ = dataBytes;
  // The stage is left as it is: with nothing available, the first read refills all of it (with
  // data, then silence), and clearing a megabyte first would only delay the start.
  stageAvailable_ = stageOffset_ = readPosition_ = countdown_ = 0;
  ForgetNotifications();
  dataFile_.Close();
  const platform::FileHandle duplicate = platform::DuplicateFile(handle);
  if (duplicate == 0) return Fail(kSoundErrorOpenFile);
  dataFile_.Attach(duplicate);
  return Succeed();
}

int CWaveSoundThread::OpenWave(platform::FileHandle handle) {
  if (handle == 0) return Fail(kSoundErrorNoData);
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  Stop();
  uint32_t offset = 0;
  uint32_t bytes = 0;
  {
    CSectionLock lock(lock_);
    // ReadWaveHeader leaves loop_ alone when the sound has no loop record, so without this line
    // the previous sound's loop would be used.
    loop_.start = kNoLoop;
    const uint32_t error = ReadWaveHeader(handle, nullptr, &offset, &bytes, &loop_);
    if (error != kSoundErrorNone) return Fail(error);
  }
  // Named with its class so that the override in CWaveSoundNotify does not run: its OpenWave sets
  // the notification positions itself, after this returns.
  return CWaveSoundThread::Open(handle, offset, bytes, loop_.start, loop_.end);
}

int CWaveSoundThread::Play() {
  if (!Prefill()) return 0;
  return StartBuffer();
}

int CWaveSoundThread::StartBuffer() {
  CSectionLock lock(lock_);
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  fadeState_ = kFadeNone;
  // Silent while the cursor and pan are put back, then the player's own volume.
  buffer_->SetVolume(-10000);
  buffer_->SetCurrentPosition(0);
  buffer_->SetPan(0);
  buffer_->SetVolume(volume_);
  // The buffer itself loops without end; the sound ends only because a worker stops it at the end
  // offset or end event.
  const int32_t hr = buffer_->Play(true);
  SetResult(hr);
  if (hr != platform::kSoundOk) return Fail(kSoundErrorStart);
  return Succeed();
}

// Fills the first three quarters from the start of the data and resets the end tracking, but
// starts nothing. For 44.1 kHz 16-bit stereo that is 529,200 bytes, which one refill of a 1 MiB
// stage covers.
int CWaveSoundThread::Prefill() {
  CSectionLock lock(lock_);
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  if (dataFile_.GetHandle() == 0) return Fail(kSoundErrorNoData);
  dataFile_.Seek(static_cast<int32_t>(dataOffset_), FILE_BEGIN);
  dataState_ = kDataReading;
  endFlag_ = 0;
  previousCursor_ = 0;
  endOffset_ = 0;
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0;
  uint32_t bytes2 = 0;
  int32_t hr = buffer_->Lock(0, 3 * BytesPerQuarter(), &part1, &bytes1, &part2, &bytes2);
  SetResult(hr);
  if (hr != platform::kSoundOk) return Fail(kSoundErrorPrefill);
  const int32_t result1 = ReadData(static_cast<uint8_t*>(part1), bytes1);
  // ReadData gives -1 while the sound goes on, otherwise the byte at which it ends. A sound of
  // 100,000 bytes gives 100,000 here, and silence fills the rest.
  if (result1 != -1) {
    endFlag_ = 1;
    endOffset_ = static_cast<uint32_t>(result1);
  }
  if (part2 && bytes2) {
    const int32_t result2 = ReadData(static_cast<uint8_t*>(part2), bytes2);
    if (result2 != -1 && endFlag_ == 0) {
      endFlag_ = 1;
      // result2 counts from the start of the second part, so the length of the first is added.
      endOffset_ = bytes1 + static_cast<uint32_t>(result2);
    }
  }
  hr = buffer_->Unlock(part1, bytes1, part2, bytes2);
  SetResult(hr);
  if (hr != platform::kSoundOk) return Fail(kSoundErrorPrefill);
  // Quarter 3 is the one still unfilled, so the polling worker begins there.
  nextQuarter_ = 3;
  return Succeed();
}

int CWaveSoundThread::Stop() {
  CSectionLock lock(lock_);
  return StopBuffer();
}

int CWaveSoundThread::Fade(uint32_t steps, int32_t target, uint8_t stopAtEnd) {
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  if ((GetStatus() & platform::kBufferPlaying) == 0) return 0;
  target = std::clamp(target, -10000, 0);
  CSectionLock lock(lock_);
  // Steps divide the distance below, so 0 becomes 1 and the fade is done in one step.
  if (steps == 0) steps = 1;
  fadeSteps_ = steps;
  fadeTarget_ = target;
  fadeStopAtEnd_ = stopAtEnd ? 1 : 0;
  fadeState_ = kFadeNone;
  Succeed();
  // The start is the buffer's real volume, not volume_, which already holds the target while a
  // fade runs.
  const int32_t hr = buffer_->GetVolume(&fadeVolume_);
  SetResult(hr);
  if (hr != platform::kSoundOk) return Fail(kSoundErrorFade);
  // A fade longer than its distance would step by 0 and never arrive: it moves by one
  // hundredth of a decibel a step instead and stops at the target like any other.
  if (target > fadeVolume_ && !fadeStopAtEnd_) {
    // The division rounds down: 10,000 in 3 steps moves 3,333 each time, and a fourth step covers
    // the rest.
    fadeStep_ = std::max<uint32_t>(static_cast<uint32_t>(target - fadeVolume_) / steps, 1);
    fadeState_ = kFadeRising;
  } else if (target < fadeVolume_) {
    fadeStep_ = std::max<uint32_t>(static_cast<uint32_t>(fadeVolume_ - target) / steps, 1);
    fadeState_ = kFadeFalling;
  } else if (fadeStopAtEnd_) {
    // Reached when the volume is already at the target, or when a rise was asked to stop at its
    // end: there is nothing to fade out, so the sound stops at once.
    StopBuffer();
  }
  return 1;
}

// Does not freeze the fade but finishes it: the volume jumps to the target, and the sound stops if
// the fade was to end that way.
int CWaveSoundThread::CancelFade() {
  CSectionLock lock(lock_);
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  if (fadeState_ == kFadeNone) return Succeed();
  fadeState_ = kFadeNone;
  fadeStep_ = 0;
  const int32_t hr = buffer_->SetVolume(fadeTarget_);
  SetResult(hr);
  if (hr != platform::kSoundOk) return Fail(kSoundErrorFade);
  volume_ = fadeTarget_;
  if (fadeStopAtEnd_) return StopBuffer();
  return Succeed();
}

int CWaveSoundThread::SetVolume(int32_t volume) {
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  volume = std::clamp(volume, -10000, 0);
  CSectionLock lock(lock_);
  // Stored before the buffer is asked, so StartBuffer applies this volume even if the call below
  // fails.
  volume_ = volume;
  const int32_t hr = buffer_->SetVolume(volume);
  SetResult(hr);
  fadeState_ = kFadeNone;
  if (hr != platform::kSoundOk) return Fail(kSoundErrorVolume);
  return Succeed();
}

int CWaveSoundThread::SetPan(int32_t pan) {
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  const int32_t hr = buffer_->SetPan(std::clamp(pan, -10000, 10000));
  SetResult(hr);
  if (hr != platform::kSoundOk) return Fail(kSoundErrorPan);
  return Succeed();
}

int CWaveSoundThread::SetFrequency(uint32_t hertz) {
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  // 0 is passed on as it is; other rates are held between 100 and 100,000, so 50 becomes 100.
  if (hertz != 0) hertz = std::clamp<uint32_t>(hertz, 100, 100000);
  const int32_t hr = buffer_->SetFrequency(hertz);
  SetResult(hr);
  if (hr != platform::kSoundOk) return Fail(kSoundErrorSetFrequency);
  return Succeed();
}

int CWaveSoundThread::GetFrequency(uint32_t* hertz) {
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  const int32_t hr = buffer_->GetFrequency(hertz);
  SetResult(hr);
  if (hr != platform::kSoundOk) return Fail(kSoundErrorGetFrequency);
  return Succeed();
}

int32_t CWaveSoundThread::GetVolume() {
  CSectionLock lock(lock_);
  return volume_;
}

uint32_t CWaveSoundThread::GetFadeState() {
  CSectionLock lock(lock_);
  return fadeState_;
}

int CWaveSoundThread::CreateBuffer(const platform::WaveFormat& format, uint32_t /*flags*/) {
  platform::ISoundDevice* device = GetSoundDevice();
  CSectionLock lock(lock_);
  format_ = format;
  if (!device) {
    SetResult(platform::kSoundInvalidCall);
    return Fail(kSoundErrorCreateBuffer);
  }
  // Four quarters of one second each.
  const uint64_t bytes = uint64_t{format.avgBytesPerSec} * kQuarters;
  // Worked out in 64 bits, so an oversized format is refused instead of wrapping to a small
  // buffer. At 176,400 bytes a second the buffer has 705,600 bytes.
  const int32_t hr = bytes > UINT32_MAX ? platform::kSoundInvalidParam
                                        : device->CreateBuffer(format, static_cast<uint32_t>(bytes), &buffer_);
  SetResult(hr);
  if (hr != platform::kSoundOk) {
    buffer_.reset();
    return Fail(kSoundErrorCreateBuffer);
  }
  return Succeed();
}

int CWaveSoundThread::ReleaseBuffer() {
  CSectionLock lock(lock_);
  buffer_.reset();
  return 1;
}

// Gives the bytes really read, 0 for a failed read; the callers treat a failure just like a file
// that is too short.
uint32_t CWaveSoundThread::ReadFile(uint8_t* destination, uint32_t bytes) {
  if (bytes == 0 || !dataFile_.Read(destination, bytes)) return 0;
  return std::min(dataFile_.GetMoved(), bytes);
}

void CWaveSoundThread::RefillStaging() {
  stageOffset_ = 0;
  // The whole stage counts as available, silence included. countdown_ tracks how many bytes of
  // real sound remain before the end.
  stageAvailable_ = stageSize_;
  const uint32_t left = loopEnd_ > readPosition_ ? loopEnd_ - readPosition_ : 0;
  // A file that gives less than it promised ends the sound where it stopped giving (no loop),
  // so that a short member never leaves the reader waiting for bytes that do not come.
  auto endHere = [&](uint32_t real) {
    loopStart_ = kNoLoop;
    loopEnd_ = readPosition_;
    countdown_ = real;
    dataState_ = kDataEndRead;
    FillSilence(stage_ + real, stageSize_ - real);
  };
  // Exactly one stage left goes to the branches below, so that the end is noted together with the
  // last data.
  if (left > stageSize_) {
    const uint32_t got = ReadFile(stage_, stageSize_);
    readPosition_ += got;
    countdown_ += got;
    if (got < stageSize_) endHere(got);
  } else if (loopStart_ != kNoLoop) {
    uint32_t filled = 0;
    // A short loop is repeated until the stage is full. With a stage of 1,048,576 bytes and a loop
    // from 176,400 to 352,800, the first pass gives 352,800 bytes, three repeats 529,200 and a
    // partial one 166,576.
    while (filled < stageSize_) {
      if (readPosition_ >= loopEnd_) {
        readPosition_ = loopStart_;
        dataFile_.Seek(static_cast<int32_t>(dataOffset_ + loopStart_), FILE_BEGIN);
      }
      const uint32_t want = std::min(stageSize_ - filled, loopEnd_ - readPosition_);
      const uint32_t got = ReadFile(stage_ + filled, want);
      readPosition_ += got;
      filled += got;
      if (got < want) {
        endHere(filled);
        return;
      }
      if (readPosition_ >= loopEnd_) {
        readPosition_ = loopStart_;
        dataFile_.Seek(static_cast<int32_t>(dataOffset_ + loopStart_), FILE_BEGIN);
      }
    }
  } else {
    uint32_t real = 0;
    // The last data is read once. Later refills find another state and give silence only, which
    // keeps the buffer fed until the worker stops it.
    if (dataState_ == kDataReading) {
      real = ReadFile(stage_, left);
      countdown_ += real;
      dataState_ = kDataEndRead;
    }
    FillSilence(stage_ + real, stageSize_ - real);
    readPosition_ = loopEnd_;
  }
}

// Always fills the whole destination, with silence past the end. The result is -1, or the offset
// from the start of this call at which the sound ended.
int32_t CWaveSoundThread::ReadData(uint8_t* destination, uint32_t bytes) {
  CSectionLock lock(lock_);
  // Also keeps the loop below finite: each refill offers stageSize_ bytes, which must be more than
  // 0.
  if (!stage_ || stageSize_ == 0) {
    FillSilence(destination, bytes);
    return 0;
  }
  int32_t result = -1;
  uint32_t delivered = 0;
  // Hands count bytes of the staging memory on; the end of the data, when it lies among them,
  // gives the result (counted from the start of this call).
  auto take = [&](uint32_t count) {
    std::memcpy(destination + delivered, stage_ + stageOffset_, count);
    stageOffset_ += count;
    stageAvailable_ -= count;
    // The end is reported once, when the last real byte is handed on. With 100,000 bytes counted
    // down and 176,400 taken, the result is 100,000; the new state keeps later calls at -1.
    if (dataState_ == kDataEndRead && countdown_ <= count) {
      if (result == -1) result = static_cast<int32_t>(delivered + countdown_);
      countdown_ = 0;
      dataState_ = kDataEndHanded;
    } else {
      countdown_ -= std::min(countdown_, count);
    }
    delivered += count;
  };
  if (stageAvailable_ >= bytes) {
    take(bytes);
    return result;
  }
  take(stageAvailable_);
  while (delivered < bytes) {
    RefillStaging();
    take(std::min(bytes - delivered, stageAvailable_));
  }
  return result;
}

int CWaveSoundThread::StopBuffer() {
  CSectionLock lock(lock_);
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  const int32_t hr = buffer_->Stop();
  SetResult(hr);
  fadeState_ = kFadeNone;
  // Closing the file here means that Prefill refuses to run until the next open. It happens even
  // if the buffer reported an error, which is returned last.
  dataFile_.Close();
  // Every stop comes here, a sound's end on its own as well: a wait of the main thread that
  // waits for the sound to end (a screen's, the message window's) looks again now.
  platform::WakeMessageLoop();
  if (hr != platform::kSoundOk) return Fail(kSoundErrorStop);
  return Succeed();
}

int CWaveSoundThread::RestoreBuffer() {
  CSectionLock lock(lock_);
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  const int32_t hr = buffer_->Restore();
  SetResult(hr);
  if (hr != platform::kSoundOk) return Fail(kSoundErrorRestore);
  return Succeed();
}

int CWaveSoundThread::FillQuarter(uint32_t quarter, int32_t* result1, int32_t* result2, uint32_t* bytes1) {
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t length1 = 0;
  uint32_t length2 = 0;
  // On a failed lock the outputs stay untouched, so callers set both results to -1 beforehand.
  int32_t hr = buffer_->Lock(quarter * BytesPerQuarter(), BytesPerQuarter(), &part1, &length1, &part2, &length2);
  SetResult(hr);
  if (hr != platform::kSoundOk) return 0;
  *result1 = ReadData(static_cast<uint8_t*>(part1), length1);
  *result2 = part2 && length2 ? ReadData(static_cast<uint8_t*>(part2), length2) : -1;
  *bytes1 = length1;
  hr = buffer_->Unlock(part1, length1, part2, length2);
  SetResult(hr);
  return hr == platform::kSoundOk ? 1 : 0;
}

int CWaveSoundThread::Update() {
  CSectionLock lock(lock_);
  if (!buffer_) return 0;
  const uint32_t status = GetStatus();
  if ((status & platform::kBufferPlaying) == 0) return 1;
  if ((status & platform::kBufferLost) != 0 && !RestoreBuffer()) return 0;
  uint32_t play = 0;
  uint32_t write = 0;
  const int32_t hr = buffer_->GetCurrentPosition(&play, &write);
  SetResult(hr);
  if (hr != platform::kSoundOk) return 0;
  // The end has been passed if it lies between the last cursor and this one. When the cursor has
  // wrapped, say from 700,000 to 5,000, an end at 702,000 or at 3,000 counts. The test must come
  // before previousCursor_ is updated.
  if (endFlag_ == 1) {
    const bool passed = previousCursor_ <= play ? previousCursor_ <= endOffset_ && endOffset_ <= play
                                                : endOffset_ >= previousCursor_ || play >= endOffset_;
    if (passed) {
      StopBuffer();
      return 1;
    }
  }
  const uint32_t quarterBytes = BytesPerQuarter();
  // The quarter just behind the write cursor. At the start that is 3, equal to nextQuarter_, so
  // nothing is filled; once the cursor enters quarter 1 it is 0, quarter 3 is filled and
  // nextQuarter_ becomes 0.
  const uint32_t behind = (write / quarterBytes - 1) & (kQuarters - 1);
  previousCursor_ = play;
  if (behind != nextQuarter_) {
    int32_t result1 = -1;
    int32_t result2 = -1;
    uint32_t bytes1 = 0;
    if (FillQuarter(nextQuarter_, &result1, &result2, &bytes1)) {
      if (endFlag_ == 0 && (result1 != -1 || result2 != -1)) {
        const uint32_t within =
            result1 != -1 ? static_cast<uint32_t>(result1) : bytes1 + static_cast<uint32_t>(result2);
        endFlag_ = 1;
        // An end at the very end of quarter 3 wraps to 0: 3 * 176,400 + 176,400 in a buffer of
        // 705,600 bytes.
        endOffset_ = (nextQuarter_ * quarterBytes + within) % buffer_->GetSize();
      }
      // Moves on only after a successful fill, so a quarter that could not be locked is tried
      // again at the next poll.
      nextQuarter_ = (nextQuarter_ + 1) & (kQuarters - 1);
    }
  }
  StepFade();
  return 1;
}

// Moves a running fade by one step and returns 1 while more steps remain. The fade thread goes
// back to sleep on 0.
int CWaveSoundThread::StepFade() {
  CSectionLock lock(lock_);
  if (fadeState_ == kFadeNone || !buffer_) return 0;
  const auto step = static_cast<int32_t>(fadeStep_);
  if (fadeState_ == kFadeRising) {
    fadeVolume_ += step;
    if (fadeVolume_ >= fadeTarget_) {
      fadeVolume_ = fadeTarget_;
      fadeState_ = kFadeNone;
    }
  } else {
    fadeVolume_ -= step;
    if (fadeVolume_ <= fadeTarget_) {
      fadeVolume_ = fadeTarget_;
      fadeState_ = kFadeNone;
      if (fadeStopAtEnd_) StopBuffer();
    }
  }
  // Set from the first step on, so a sound started before the fade is over begins at the target
  // volume.
  volume_ = fadeTarget_;
  SetResult(buffer_->SetVolume(fadeVolume_));
  return fadeState_ != kFadeNone ? 1 : 0;
}

void CWaveSoundThread::FillSilence(uint8_t* address, uint32_t bytes) {
  // 8-bit sounds are padded with 127, one step below their midpoint of 128: inaudible, and the
  // padding the game's 8-bit sounds have always been played with.
  std::memset(address, format_.bitsPerSample == 8 ? 127 : 0, bytes);
}

// ---- SoundNotifyLink ----

void SoundNotifyLink::ResetAll() {
  for (CEvent& event : quarter) event.Reset();
  end.Reset();
  stopPosition.Reset();
}

bool SoundNotifyLink::Pending() const {
  return std::any_of(std::begin(quarter), std::end(quarter), [](const CEvent& e) { return e.IsSet(); }) ||
         end.IsSet() || stopPosition.IsSet();
}

int32_t SoundNotifyLink::SetPositions(platform::ISoundBuffer* buffer, uint32_t quarterBytes, uint32_t dataBytes,
                                      bool looping, uint32_t blockAlign) {
  ResetAll();
  std::vector<platform::NotifyPosition> table;
  // Each event stands for the cursor reaching the start of its quarter.
  for (uint32_t k = 0; k < CWaveSoundThread::kQuarters; ++k) table.push_back({k * quarterBytes, &quarter[k]});
  if (!looping) {
    const uint32_t size = quarterBytes * CWaveSoundThread::kQuarters;
    // A sound of whole seconds ends on a quarter start; its end notification goes one block on.
    uint32_t position = dataBytes % size;
    if (dataBytes % quarterBytes == 0) position += blockAlign;
    table.push_back({position, &end});
    // The cursor passes the end offset once in each lap, so earlier passes must be let go. For
    // 1,000,000 bytes in a buffer of 705,600 the offset is 294,400 and endPasses is 1: the first
    // pass is skipped, the second ends the sound.
    endPasses = static_cast<int32_t>(dataBytes / size);
  } else {
    endPasses = -1;
  }
  table.push_back({platform::kNotifyOffsetStop, &stopPosition});
  return buffer->SetNotificationPositions(table);
}

// ---- CWaveSoundNotify ----

// ---- the notification players' threads ----

void CWaveSoundThread::RunNotifyWorker(SoundNotifyLink& link, bool refillOnlyWhilePlaying, bool stopAfterUnlock,
                                       const std::function<void(uint32_t)>& refill) {
  for (;;) {
    // The order of this list must match the index constants of SoundNotifyLink: the quarters
    // first, then the end, the stop position and the worker's stop event.
    const int index = CEvent::WaitAny({&link.quarter[0], &link.quarter[1], &link.quarter[2], &link.quarter[3],
                                       &link.end, &link.stopPosition, &stopEvent_});
    if (index == SoundNotifyLink::kStopEvent) {
      // Decides whether StopBuffer is entered with lock_ already held by this thread or without
      // it.
      if (stopAfterUnlock) {
        StopBuffer();
      } else {
        CSectionLock lock(lock_);
        StopBuffer();
      }
      return;
    }
    CSectionLock lock(lock_);
    CEvent& event = index < SoundNotifyLink::kEndEvent    ? link.quarter[index]
                    : index == SoundNotifyLink::kEndEvent ? link.end
                                                          : link.stopPosition;
    // A new open resets the table while this thread waits for the lock: what it woke for may
    // be gone, and handling it then would undo the new sound's first notifications.
    if (!event.IsSet()) continue;
    if (index < SoundNotifyLink::kEndEvent) {
      const bool refillNow = buffer_ && (!refillOnlyWhilePlaying || (GetStatus() & platform::kBufferPlaying) != 0);
      // Reaching the start of a quarter means the one before it has been played and can be
      // refilled: event 1 asks for quarter 0, event 0 for quarter 3.
      if (refillNow) refill((static_cast<uint32_t>(index) - 1) & (kQuarters - 1));
      event.Reset();
    } else if (index == SoundNotifyLink::kEndEvent) {
      if (link.endPasses > 0) {
        --link.endPasses;
        event.Reset();
      } else {
        StopBuffer();
        // Clears waiting quarter events too, so none of them refills the buffer of a sound that
        // has ended.
        link.ResetAll();
      }
    } else {
      link.ResetAll();
    }
  }
}

void CWaveSoundThread::RunFadeWorker(SoundNotifyLink& link) {
  while (!stopEvent_.IsSet()) {
    link.fade.Wait(link.fadeWait.load());
    // StopThreads wakes this thread through the fade event, so the stop must be tested again
    // before a step is taken.
    if (stopEvent_.IsSet()) break;
    CSectionLock lock(lock_);
    // The step and this store happen under lock_, as does the start of a fade in FadeAndWake, so
    // the end of an old fade cannot put a new one to sleep.
    if (!StepFade()) link.fadeWait.store(CEvent::kInfinite);
  }
}

bool CWaveSoundThread::StartFadeThread(SoundNotifyLink& link) {
  // Event and wait time are set before the thread exists, so it starts asleep until a fade wakes
  // it.
  link.fade.Reset();
  link.fadeWait.store(CEvent::kInfinite);
  if (!StartThread(&link.fadeThread, [this, &link] { RunFadeWorker(link); })) return false;
  link.fadeThreadId = static_cast<uint32_t>(std::hash<std::thread::id>{}(link.fadeThread.get_id()));
  return true;
}

void CWaveSoundThread::StopThreads(SoundNotifyLink& link) {
  if (link.fadeThread.joinable()) {
    // Set before the fade event: in the other order the thread could wake, see no stop and go back
    // to an endless wait. The caller must not hold lock_, which the fade thread may need before it
    // can finish.
    stopEvent_.Set();
    link.fade.Set();
    link.fadeThread.join();
    link.fadeThreadId = 0;
  }
  StopWorker();
}

int CWaveSoundThread::FadeAndWake(SoundNotifyLink& link, uint32_t steps, int32_t target, uint8_t stopAtEnd) {
  CSectionLock lock(lock_);
  const int result = CWaveSoundThread::Fade(steps, target, stopAtEnd);
  // Fade may leave nothing to do, for instance when the volume is already at the target; the
  // thread then stays asleep.
  if (fadeState_ != kFadeNone) {
    link.fadeWait.store(SoundFadePeriod());
    link.fade.Set();
  }
  return result;
}

int CWaveSoundThread::SetNotifyPositionsFor(SoundNotifyLink& link, uint32_t dataBytes) {
  CSectionLock lock(lock_);
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  const int32_t hr =
      link.SetPositions(buffer_.get(), BytesPerQuarter(), dataBytes, loopStart_ != kNoLoop, format_.blockAlign);
  SetResult(hr);
  if (hr != platform::kSoundOk) return Fail(kSoundErrorNotifyPositions);
  return Succeed();
}

int CWaveSoundThread::RefillOneQuarter(uint32_t quarter) {
  CSectionLock lock(lock_);
  if (!buffer_) return Fail(kSoundErrorNoBuffer);
  int32_t result1 = -1;
  int32_t result2 = -1;
  uint32_t bytes1 = 0;
  // The end results are dropped: in the notification players the end comes from the position
  // table, not from endOffset_.
  return FillQuarter(quarter, &result1, &result2, &bytes1);
}

// ---- CWaveSoundNotify ----

CWaveSoundNotify::~CWaveSoundNotify() { CWaveSoundNotify::Close(); }

void CWaveSoundNotify::ThreadMain() {
  // Refills even if the buffer is not reported as playing, and stops it with lock_ held.
  RunNotifyWorker(link_, false, false, [this](uint32_t quarter) { RefillQuarter(quarter); });
}

int CWaveSoundNotify::Create(const platform::WaveFormat& format, uint32_t workBytes) {
  // The base Create calls the CreateBuffer override and starts the worker; the fade thread
  // follows, as it needs the buffer.
  if (!CWaveSoundThread::Create(format, workBytes)) return 0;
  if (!StartFadeThread(link_)) {
    Close();
    return Fail(kSoundErrorThread);
  }
  return Succeed();
}

int CWaveSoundNotify::Close() {
  if (buffer_) Stop();
  // Both threads use link_, so they must end while this object is whole. That is why the
  // destructor calls this Close before the base's.
  StopThreads(link_);
  CloseThisLevel();
  return Succeed();
}

int CWaveSoundNotify::Open(platform::FileHandle handle, uint32_t dataOffset, uint32_t dataBytes, uint32_t loopStart,
                           uint32_t loopEnd) {
  if (!CWaveSoundThread::Open(handle, dataOffset, dataBytes, loopStart, loopEnd)) return 0;
  // Must follow the base Open, which sets the data length and loop that the table is built from.
  return SetNotifyPositions();
}

int CWaveSoundNotify::OpenWave(platform::FileHandle handle) {
  if (!CWaveSoundThread::OpenWave(handle)) return 0;
  return SetNotifyPositions();
}

int CWaveSoundNotify::Fade(uint32_t steps, int32_t target, uint8_t stopAtEnd) {
  return FadeAndWake(link_, steps, target, stopAtEnd);
}

int CWaveSoundNotify::SetVolume(int32_t volume) {
  {
    CSectionLock lock(lock_);
    // Puts the fade thread to sleep; the base call then ends the fade itself.
    link_.fadeWait.store(CEvent::kInfinite);
  }
  return CWaveSoundThread::SetVolume(volume);
}

int CWaveSoundNotify::CreateBuffer(const platform::WaveFormat& format, uint32_t flags) {
  link_.ResetAll();
  return CWaveSoundThread::CreateBuffer(format, flags | kBufferCtrlPositionNotify);
}

int CWaveSoundNotify::ReleaseBuffer() {
  CSectionLock lock(lock_);
  CWaveSoundThread::ReleaseBuffer();
  // Reset after the buffer is gone, so that no signal from its positions is left for the next one.
  link_.ResetAll();
  return 1;
}

int CWaveSoundNotify::StopBuffer() {
  CSectionLock lock(lock_);
  // Stops that begin in the base class, such as those of Fade and StepFade, also come through this
  // override and quiet the fade thread.
  link_.fadeWait.store(CEvent::kInfinite);
  return CWaveSoundThread::StopBuffer();
}

int CWaveSoundNotify::SetNotifyPositions() { return SetNotifyPositionsFor(link_, dataEnd_); }

int CWaveSoundNotify::RefillQuarter(uint32_t quarter) { return RefillOneQuarter(quarter); }

CWaveSoundThread* CreateWavePlayer() {
  // Notifications are the default; a setting other than 1 chooses the polling player. The caller
  // owns the result.
  if (GetConfigInt("DirectSound/Notify", 1) == 1) return new CWaveSoundNotify;
  return new CWaveSoundThread;
}
