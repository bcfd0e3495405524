// Ogg Vorbis decoding of a 10-second mono 44.1 kHz voice, in one-second buffers of 16-bit PCM as
// the voice players ask for them, against libvorbisfile's ov_read of the same file. Both open the
// file (headers and length) and decode it whole in each iteration.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/ogg_decode.h"
#include "platform/file_system.h"
#include "soundmaker/sound_maker.h"

namespace {

constexpr double kSeconds = 10.0;
constexpr size_t kPcmBytes = 441000 * 2;

// The voice in a temporary file, made once and removed at exit.
class VoiceFile {
 public:
  VoiceFile() {
    char pattern[] = "/tmp/bench_ogg_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) throw std::runtime_error("no temporary file");
    path_ = pattern;
    soundmaker::Recipe recipe;
    recipe.seconds = kSeconds;
    recipe.source = soundmaker::Source::Noise;
    recipe.seed = 42;
    recipe.amplitude = 0.5;
    const std::vector<uint8_t> ogg = soundmaker::MakeOgg(recipe);
    size_ = ogg.size();
    if (write(fd, ogg.data(), ogg.size()) != static_cast<ssize_t>(ogg.size())) throw std::runtime_error("short write");
    close(fd);
  }
  ~VoiceFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }
  uint32_t Size() const { return static_cast<uint32_t>(size_); }

 private:
  std::string path_;
  size_t size_ = 0;
};

const VoiceFile& Voice() {
  static const VoiceFile file;
  return file;
}

void BM_EngineDecoder(benchmark::State& state) {
  const VoiceFile& voice = Voice();
  const platform::WaveFormat format{1, 1, 44100, 88200, 2, 16, 0};
  std::vector<uint8_t> carry(0x100000), output(format.avgBytesPerSec);
  COggDecodeUser decoder;
  decoder.Init(format, carry.data(), static_cast<uint32_t>(carry.size()), output.data(),
               static_cast<uint32_t>(output.size()));
  const platform::FileHandle handle = platform::OpenFileForRead(voice.Path());
  size_t delivered = 0;
  for (auto _ : state) {
    platform::SeekFile(handle, 0, platform::SeekOrigin::Begin, nullptr);
    SoundLoop loop;
    if (decoder.Open(handle, voice.Size(), 0, &loop) != 1) {
      state.SkipWithError("open failed");
      break;
    }
    int32_t status = 0;
    delivered = 0;
    while (status < COggDecodeBase::kStatusDelivered) {
      uint32_t bytes = 0;
      decoder.GetData(&status, &bytes);
      benchmark::DoNotOptimize(output.data());
      delivered += bytes;
    }
    decoder.Reset();
  }
  platform::CloseFile(handle);
  if (delivered < kPcmBytes) state.SkipWithError("the sound came out short");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPcmBytes));
}
BENCHMARK(BM_EngineDecoder)->Unit(benchmark::kMillisecond);

void BM_LibvorbisfileOvRead(benchmark::State& state) {
  const VoiceFile& voice = Voice();
  std::vector<char> buffer(4096);
  size_t delivered = 0;
  for (auto _ : state) {
    OggVorbis_File file;
    if (ov_fopen(voice.Path().c_str(), &file) != 0) {
      state.SkipWithError("open failed");
      break;
    }
    int section = 0;
    long n;
    delivered = 0;
    while ((n = ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section)) > 0) {
      benchmark::DoNotOptimize(buffer.data());
      delivered += static_cast<size_t>(n);
    }
    ov_clear(&file);
  }
  if (delivered != kPcmBytes) state.SkipWithError("the sound came out short");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPcmBytes));
}
BENCHMARK(BM_LibvorbisfileOvRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
