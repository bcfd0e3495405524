#include "media/direct_sound.h"

#include <mutex>
#include <optional>

#include "frame/exceptions.h"
#include "platform/text_codec.h"

namespace {

struct DeviceState {
  std::mutex lock;
  std::unique_ptr<platform::ISoundDevice> device;
  std::optional<platform::WaveFormat> primaryFormat;  // set once the primary format is taken
  bool withOutput = true;
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

std::atomic<uint32_t> g_liveObjects{0};

// The output is always 44,100 Hz 16-bit stereo; a primary format is accepted when it is plain PCM
// the mixer could have played, as the device would refuse anything else.
bool IsPlayableFormat(const platform::WaveFormat& format) {
  return format.formatTag == 1 && (format.channels == 1 || format.channels == 2) &&
         (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
         format.blockAlign == format.channels * format.bitsPerSample / 8 && format.samplesPerSec >= 100 &&
         format.samplesPerSec <= 100000 && format.avgBytesPerSec == format.samplesPerSec * format.blockAlign;
}

}  // namespace

void SetSoundDeviceOutput(bool withOutput) {
  std::lock_guard<std::mutex> lock(State().lock);
  State().withOutput = withOutput;
}

platform::ISoundDevice* GetSoundDevice() {
  std::lock_guard<std::mutex> lock(State().lock);
  return State().device.get();
}

void ReleaseDirectSound() {
  ReleaseSoundWorkArea();
  DeviceState& state = State();
  std::lock_guard<std::mutex> lock(state.lock);
  state.primaryFormat.reset();
  state.device.reset();
}

void InitDirectSound(platform::WindowHandle /*window*/, const platform::WaveFormat& format) {
  DeviceState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.device) {
      state.device = platform::CreateSoundDevice(state.withOutput);
      // Nothing was made yet: thrown without a release.
      if (!state.device) throw CExecException(platform::Sjis("DirectSound の初期化に失敗しました。"));
    }
  }
  bool formatTaken;
  {
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.primaryFormat && IsPlayableFormat(format)) state.primaryFormat = format;
    formatTaken = state.primaryFormat.has_value();
  }
  if (!formatTaken) {
    ReleaseDirectSound();
    throw CExecException(platform::Sjis("ＤｉｒｅｃｔＳｏｕｎｄの初期化に失敗しました。"));
  }
  if (!ReserveSoundWorkArea()) {
    ReleaseDirectSound();
    throw CExecException(platform::Sjis("作業用メモリの確保に失敗しました。"));
  }
}

CDirectSound::CDirectSound() { g_liveObjects.fetch_add(1, std::memory_order_relaxed); }

CDirectSound::~CDirectSound() {
  // The classes that run a worker join it in their own destructors, before their part of the
  // object goes; this is only the last guard.
  StopWorker();
  g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

uint32_t CDirectSound::LiveObjects() { return g_liveObjects.load(std::memory_order_relaxed); }

uint32_t CDirectSound::GetStatus() {
  if (!buffer_) {
    SetResult(platform::kSoundOk);
    Fail(kSoundErrorNoBuffer);
    return 0;
  }
  uint32_t status = 0;
  SetResult(buffer_->GetStatus(&status));
  Succeed();
  return status;
}

int CDirectSound::Fail(uint32_t error, int32_t result) {
  if (result != platform::kSoundOk) SetResult(result);
  error_.store(error, std::memory_order_relaxed);
  return error == kSoundErrorNone ? 1 : 0;
}

bool CDirectSound::StartWorker() {
  stopEvent_.Reset();
  if (!StartThread(&thread_, [this] { SoundThreadProc(this); })) return false;
  threadId_ = static_cast<uint32_t>(std::hash<std::thread::id>{}(thread_.get_id()));
  return true;
}

void CDirectSound::StopWorker() {
  if (!thread_.joinable()) return;
  stopEvent_.Set();
  thread_.join();
  threadId_ = 0;
  stopEvent_.Reset();
}

unsigned SoundThreadProc(CDirectSound* sound) {
  sound->ThreadMain();
  return 0;
}
