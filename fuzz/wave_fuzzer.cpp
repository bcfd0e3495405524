// A WAV sound: its RIFF header read as the players read it (the data chunk and the first loop of
// a "smpl" chunk), then the sound opened by the polling PCM player of a stereo 16-bit and a mono
// 8-bit channel and played for a little over a second of mixed output, through the quarter
// refills, the end of the data and any loop.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "support/fuzz_host.h"
#include "support/pull_mode_device.h"

namespace {

constexpr uint32_t kStaging = 0x10000;  // small: the reader refills it several times a quarter
constexpr uint32_t kFramesPlayed = 55125;
const platform::WaveFormat kMono8{1, 1, 44100, 44100, 1, 8, 0};

void Play(CWaveSoundThread& player, platform::FileHandle handle) {
  platform::SeekFile(handle, 0, platform::SeekOrigin::Begin, nullptr);
  if (player.OpenWave(handle) == 1 && player.Play() == 1) pull_mode::Pull(player, kFramesPlayed);
  player.Stop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Host& host = fuzz::Host::Get();
  host.BeginInput();
  fuzz::StartPullModeDevice();
  const std::string path = host.GameFile("fuzz.wav");
  fuzz::Host::WriteBytes(path, data, size);
  const platform::FileHandle handle = platform::OpenFileForRead(path);
  if (!handle) return 0;
  uint32_t dataOffset = 0;
  uint32_t dataBytes = 0;
  SoundLoop loop{};
  ReadWaveHeader(handle, nullptr, &dataOffset, &dataBytes, &loop);
  static CWaveSoundThread& stereo = fuzz::MakeProcessPlayer<CWaveSoundThread>(pull_mode::kStereo16, kStaging);
  static CWaveSoundThread& mono = fuzz::MakeProcessPlayer<CWaveSoundThread>(kMono8, kStaging);
  Play(stereo, handle);
  Play(mono, handle);
  platform::CloseFile(handle);
  return 0;
}
