#include "platform/sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/event.h"
#include "platform/sound_library_messages.h"
#include "platform/sound_mixer.h"
#include "platform/zero_pages.h"

namespace platform {
namespace {

constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;
constexpr uint32_t kMinHertz = 100;
constexpr uint32_t kMaxHertz = 100000;
// Frames mixed per pass: the accumulator lives on the stack of whichever thread mixes.
constexpr uint32_t kChunkFrames = 1024;
// The SDL device's period, which is also how far the write cursor runs ahead of the play cursor.
constexpr uint16_t kDevicePeriodFrames = 1024;

class SoundBuffer;

// The device's audio output, opened when a buffer first plays.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void Open() = 0;
};

// What the buffers and the mixer share. The device and every buffer hold it, so either may be
// destroyed first.
struct MixerCore {
  std::mutex mutex;
  std::vector<SoundBuffer*> buffers;  // every live buffer of the device
  uint32_t latencyFrames = 0;         // output frames the device has taken ahead of the ear
  // The device's output while the device lives (null without one); its own lock, since opening
  // starts the callback, which takes the mixer lock.
  std::mutex outputMutex;
  AudioOutput* output = nullptr;

  void Mix(int16_t* out, uint32_t frames);
  void OpenOutput() {
    std::lock_guard<std::mutex> lock(outputMutex);
    if (output) output->Open();
  }
};

bool IsValidFormat(const WaveFormat& format) {
  return format.formatTag == 1 && (format.channels == 1 || format.channels == 2) &&
         (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
         format.blockAlign == format.channels * format.bitsPerSample / 8 && format.samplesPerSec >= kMinHertz &&
         format.samplesPerSec <= kMaxHertz;
}

class SoundBuffer final : public ISoundBuffer {
 public:
  SoundBuffer(std::shared_ptr<MixerCore> core, const WaveFormat& format, uint32_t bytes)
      : core_(std::move(core)),
        format_(format),
        size_(bytes),
        frames_(bytes / format.blockAlign),
        // Held as 16-bit words so that the mixer reads 16-bit samples as what they are; 8-bit
        // formats use the same storage bytewise. A channel's ring waits mostly unused, so its
        // silence of zeros is left to the system's zero pages.
        ring_(MapZeroPages(bytes)),
        bytes_(static_cast<uint8_t*>(ring_.get())) {
    if (!bytes_) throw std::bad_alloc();
    if (format.bitsPerSample == 8) std::memset(bytes_, 128, bytes);
    step_ = mixer::StepForRate(format.samplesPerSec);
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->buffers.push_back(this);
  }

  ~SoundBuffer() override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    std::erase(core_->buffers, this);
  }

  int32_t GetStatus(uint32_t* status) override {
    if (status == nullptr) return kSoundInvalidParam;
    std::lock_guard<std::mutex> lock(core_->mutex);
    *status = playing_ ? (kBufferPlaying | (looping_ ? uint32_t{kBufferLooping} : 0u)) : 0u;
    return kSoundOk;
  }

  int32_t Play(bool looping) override {
    core_->OpenOutput();
    std::lock_guard<std::mutex> lock(core_->mutex);
    playing_ = true;
    looping_ = looping;
    return kSoundOk;
  }

  int32_t Stop() override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    if (playing_) Halt();
    return kSoundOk;
  }

  int32_t SetCurrentPosition(uint32_t playCursor) override {
    if (playCursor >= size_) return kSoundInvalidParam;
    std::lock_guard<std::mutex> lock(core_->mutex);
    position_ = uint64_t{playCursor / format_.blockAlign} << 32;
    return kSoundOk;
  }

  int32_t GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    const uint32_t frame = static_cast<uint32_t>(position_ >> 32);
    if (playCursor != nullptr) *playCursor = frame * format_.blockAlign;
    if (writeCursor != nullptr) {
      // While playing, the device has already taken the frames of its period beyond the play
      // cursor; a stopped buffer may be written right at the play cursor.
      uint64_t ahead = playing_ ? (uint64_t{core_->latencyFrames} * step_) >> 32 : 0;
      ahead = std::min<uint64_t>(ahead, frames_ - 1);
      *writeCursor = static_cast<uint32_t>((frame + ahead) % frames_) * format_.blockAlign;
    }
    return kSoundOk;
  }

  int32_t Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
               uint32_t* bytes2) override {
    if (part1 == nullptr || bytes1 == nullptr || offset >= size_ || bytes == 0 || bytes > size_) {
      return kSoundInvalidParam;
    }
    const bool wantsWrap = part2 != nullptr && bytes2 != nullptr;
    const uint32_t first = std::min(bytes, size_ - offset);
    *part1 = bytes_ + offset;
    *bytes1 = first;
    if (part2 != nullptr) *part2 = wantsWrap && bytes > first ? bytes_ : nullptr;
    if (bytes2 != nullptr) *bytes2 = wantsWrap ? bytes - first : 0;
    return kSoundOk;
  }

  int32_t Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) override {
    if (!InRing(part1, bytes1)) return kSoundInvalidParam;
    if (part2 == nullptr ? bytes2 != 0 : (part2 != bytes_ || !InRing(part2, bytes2))) return kSoundInvalidParam;
    return kSoundOk;
  }

  int32_t SetVolume(int32_t hundredthsOfDecibel) override {
    if (hundredthsOfDecibel < -10000 || hundredthsOfDecibel > 0) return kSoundInvalidParam;
    std::lock_guard<std::mutex> lock(core_->mutex);
    volume_ = hundredthsOfDecibel;
    UpdateGains();
    return kSoundOk;
  }

  int32_t GetVolume(int32_t* hundredthsOfDecibel) override {
    if (hundredthsOfDecibel == nullptr) return kSoundInvalidParam;
    std::lock_guard<std::mutex> lock(core_->mutex);
    *hundredthsOfDecibel = volume_;
    return kSoundOk;
  }

  int32_t SetPan(int32_t pan) override {
    if (pan < -10000 || pan > 10000) return kSoundInvalidParam;
    std::lock_guard<std::mutex> lock(core_->mutex);
    pan_ = pan;
    UpdateGains();
    return kSoundOk;
  }

  int32_t SetFrequency(uint32_t hertz) override {
    if (hertz != 0 && (hertz < kMinHertz || hertz > kMaxHertz)) return kSoundInvalidParam;
    std::lock_guard<std::mutex> lock(core_->mutex);
    hertz_ = hertz == 0 ? format_.samplesPerSec : hertz;
    step_ = mixer::StepForRate(hertz_);
    return kSoundOk;
  }

  int32_t GetFrequency(uint32_t* hertz) override {
    if (hertz == nullptr) return kSoundInvalidParam;
    std::lock_guard<std::mutex> lock(core_->mutex);
    *hertz = hertz_;
    return kSoundOk;
  }

  int32_t Restore() override { return kSoundOk; }  // the ring lives in ordinary memory: never lost

  int32_t SetNotificationPositions(const std::vector<NotifyPosition>& positions) override {
    std::vector<NotifyPosition> atOffsets;
    std::vector<CEvent*> atStop;
    for (const NotifyPosition& position : positions) {
      if (position.event == nullptr || (position.offset != kNotifyOffsetStop && position.offset >= size_)) {
        return kSoundInvalidParam;
      }
      if (position.offset == kNotifyOffsetStop) {
        atStop.push_back(position.event);
      } else {
        atOffsets.push_back(position);
      }
    }
    std::stable_sort(atOffsets.begin(), atOffsets.end(),
                     [](const NotifyPosition& a, const NotifyPosition& b) { return a.offset < b.offset; });
    std::lock_guard<std::mutex> lock(core_->mutex);
    if (playing_) return kSoundInvalidCall;
    notifyAt_ = std::move(atOffsets);
    notifyStop_ = std::move(atStop);
    return kSoundOk;
  }

  uint32_t GetSize() const override { return size_; }
  const WaveFormat& GetFormat() const override { return format_; }

  // Under the mixer lock: adds the next frames of a playing buffer into acc, then signals the
  // notifications whose offsets the play cursor took on the way.
  void MixInto(int32_t* acc, uint32_t frames) {
    if (!playing_) return;
    mixer::Voice voice;
    voice.data = bytes_;
    voice.frames = frames_;
    voice.channels = format_.channels;
    voice.bits = format_.bitsPerSample;
    voice.looping = looping_;
    voice.position = position_;
    voice.step = step_;
    voice.gainLeft = gainLeft_;
    voice.gainRight = gainRight_;
    const uint32_t from = static_cast<uint32_t>(position_ >> 32) * format_.blockAlign;
    const mixer::Progress progress = mixer::MixVoice(voice, acc, frames);
    position_ = voice.position;
    SignalPassed(from, progress.framesMoved * format_.blockAlign);
    if (progress.ended) Halt();
  }

 private:
  bool InRing(const void* part, uint32_t bytes) const {
    const uint8_t* p = static_cast<const uint8_t*>(part);
    return p >= bytes_ && p < bytes_ + size_ && bytes <= static_cast<uint32_t>(bytes_ + size_ - p);
  }

  // Positive pan takes its hundredths of a decibel from the left channel, negative pan from the right.
  void UpdateGains() {
    gainLeft_ = mixer::FixedGain(volume_ - std::max(pan_, 0));
    gainRight_ = mixer::FixedGain(volume_ + std::min(pan_, 0));
  }

  // The cursor took the bytes [from, from + moved) of the ring (modulo its size): every offset
  // among them has been reached. An offset fires when the byte at it is taken, so that the
  // offset the cursor rests on fires once, on the next pass, and never twice.
  void SignalPassed(uint32_t from, uint64_t moved) {
    if (moved == 0 || notifyAt_.empty()) return;
    if (moved >= size_) {
      for (const NotifyPosition& position : notifyAt_) position.event->Set();
      return;
    }
    const uint64_t to = from + moved;
    auto fire = [&](uint64_t begin, uint64_t end) {
      for (const NotifyPosition& position : notifyAt_) {
        if (position.offset >= end) break;
        if (position.offset >= begin) position.event->Set();
      }
    };
    if (to <= size_) {
      fire(from, to);
    } else {
      fire(from, size_);
      fire(0, to - size_);
    }
  }

  void Halt() {
    playing_ = false;
    for (CEvent* event : notifyStop_) event->Set();
  }

  const std::shared_ptr<MixerCore> core_;
  const WaveFormat format_;
  const uint32_t size_;
  const uint32_t frames_;
  const ZeroPages ring_;
  uint8_t* const bytes_;

  // Guarded by the mixer lock.
  bool playing_ = false;
  bool looping_ = false;
  uint64_t position_ = 0;  // 32.32 frames
  uint32_t hertz_ = format_.samplesPerSec;
  uint64_t step_ = mixer::kUnityStep;
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  int32_t gainLeft_ = mixer::kUnityGain;
  int32_t gainRight_ = mixer::kUnityGain;
  std::vector<NotifyPosition> notifyAt_;  // sorted by offset
  std::vector<CEvent*> notifyStop_;
};

void MixerCore::Mix(int16_t* out, uint32_t frames) {
  int32_t acc[2 * kChunkFrames];
  std::lock_guard<std::mutex> lock(mutex);
  while (frames > 0) {
    const uint32_t n = std::min(frames, kChunkFrames);
    std::fill_n(acc, 2 * n, 0);
    for (SoundBuffer* buffer : buffers) buffer->MixInto(acc, n);
    mixer::Saturate(acc, out, 2 * n);
    out += 2 * n;
    frames -= n;
  }
}

class SoundDevice final : public ISoundDevice, private AudioOutput {
 public:
  SoundDevice() : core_(std::make_shared<MixerCore>()) {}

  ~SoundDevice() override {
    {
      std::lock_guard<std::mutex> lock(core_->outputMutex);
      core_->output = nullptr;
    }
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // returns once the callback has finished for good
    if (driverOnly_) {
      SDL_AudioQuit();
    } else if (subsystem_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }

  // The desktop's audio output; without one (no sound server, no card), SDL's dummy driver, which
  // consumes the mix in real time: the game then runs silently with its sounds keeping time.
  // Only the driver starts here. The device opens when a buffer first plays: an open device runs
  // a thread that SDL lets drain for two periods when it closes, which a game that never makes a
  // sound should not wait for.
  bool StartOutput() {
    ShowSoundLibraryMessages(SoundLibraryMessagesWanted());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      subsystem_ = true;
    } else if (SDL_AudioInit("dummy") == 0) {
      driverOnly_ = true;
    } else {
      return false;
    }
    wantsOutput_ = true;
    std::lock_guard<std::mutex> lock(core_->outputMutex);
    core_->output = this;
    return true;
  }

  int32_t CreateBuffer(const WaveFormat& format, uint32_t bytes, std::unique_ptr<ISoundBuffer>* buffer) override {
    if (buffer == nullptr) return kSoundInvalidParam;
    buffer->reset();
    if (!IsValidFormat(format) || bytes < format.blockAlign || bytes > kMaxBufferBytes ||
        bytes % format.blockAlign != 0) {
      return kSoundInvalidParam;
    }
    try {
      *buffer = std::make_unique<SoundBuffer>(core_, format, bytes);
    } catch (const std::bad_alloc&) {
      return kSoundOutOfMemory;
    }
    return kSoundOk;
  }

  void Mix(int16_t* out, uint32_t frames) override {
    if (wantsOutput_) {
      // The device's own callback moves the buffers on; mixing here as well would double their pace.
      std::fill_n(out, 2 * size_t{frames}, int16_t{0});
      return;
    }
    core_->Mix(out, frames);
  }

  bool HasAudioOutput() const override { return wantsOutput_; }

 private:
  // Under the output lock. A desktop driver that cannot open a device gives way to the dummy
  // one; when even that fails the mix is left to callers, as without output.
  void Open() override {
    if (device_ != 0 || !wantsOutput_) return;
    if (OpenDevice()) return;
    if (subsystem_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
      if (SDL_AudioInit("dummy") == 0) {
        driverOnly_ = true;
        if (OpenDevice()) return;
      }
    }
    wantsOutput_ = false;
  }

  bool OpenDevice() {
    SDL_AudioSpec desired{};
    desired.freq = static_cast<int>(mixer::kOutputRate);
    desired.format = AUDIO_S16SYS;
    desired.channels = 2;
    desired.samples = kDevicePeriodFrames;
    desired.callback = &SoundDevice::Callback;
    desired.userdata = core_.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts whatever the hardware wants from 44,100 Hz 16-bit stereo.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
    if (device_ == 0) return false;
    {
      std::lock_guard<std::mutex> lock(core_->mutex);
      core_->latencyFrames = obtained.samples;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  static void SDLCALL Callback(void* userdata, Uint8* stream, int len) {
    static_cast<MixerCore*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4);
  }

  std::shared_ptr<MixerCore> core_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;   // SDL's audio subsystem was started
  bool driverOnly_ = false;  // the dummy driver was started on its own
  std::atomic<bool> wantsOutput_{false};
};

}  // namespace

std::unique_ptr<ISoundDevice> CreateSoundDevice(bool withOutput) {
  auto device = std::make_unique<SoundDevice>();
  if (withOutput && !device->StartOutput()) return nullptr;
  return device;
}

double VolumeToGain(int32_t hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= -10000) return 0.0;
  if (hundredthsOfDecibel >= 0) return 1.0;
  return std::pow(10.0, hundredthsOfDecibel / 2000.0);
}

}  // namespace platform
