// Ogg Vorbis decoding of a 10-second mono 44.1 kHz voice, in one-second buffers of 16-bit PCM as
// the voice players ask for them, against libvorbisfile's ov_read of the same file. Both open the
// file (headers and length) and decode it whole in each iteration. Before timing, the PCM bytes of
// a whole decode are compared. The engine turns a float sample into 16 bits by truncation
// (clamp(trunc(v x 32768))) where ov_read rounds, so its bytes must be libvorbisfile's floats
// (ov_read_float) converted that way, byte for byte, followed by nothing but the silence that
// pads its last buffer to a second; and no sample may be more than 1 from ov_read's. The share of
// samples 1 away from ov_read's is the counter off_by_one.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/ogg_decode.h"
#include "platform/file_system.h"
#include "soundmaker/sound_maker.h"
#include "support/comparisons.h"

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

const platform::WaveFormat kFormat{1, 1, 44100, 88200, 2, 16, 0};

// The engine's decoder with its buffers, as a voice player sets it up.
struct EngineDecoder {
  std::vector<uint8_t> carry = std::vector<uint8_t>(0x100000);
  std::vector<uint8_t> output = std::vector<uint8_t>(kFormat.avgBytesPerSec);
  COggDecodeUser decoder;
  EngineDecoder() {
    decoder.Init(kFormat, carry.data(), static_cast<uint32_t>(carry.size()), output.data(),
                 static_cast<uint32_t>(output.size()));
  }

  // Opens the voice at the handle's start and decodes it whole; each buffer goes to deliver(bytes).
  template <typename Deliver>
  bool DecodeWhole(platform::FileHandle handle, uint32_t size, Deliver deliver) {
    platform::SeekFile(handle, 0, platform::SeekOrigin::Begin, nullptr);
    SoundLoop loop;
    if (decoder.Open(handle, size, 0, &loop) != 1) return false;
    int32_t status = 0;
    while (status < COggDecodeBase::kStatusDelivered) {
      uint32_t bytes = 0;
      decoder.GetData(&status, &bytes);
      deliver(bytes);
    }
    decoder.Reset();
    return true;
  }
};

// The voice as libvorbisfile's ov_read gives it, 16-bit little-endian signed; each piece goes to
// deliver(bytes) from buffer.
template <typename Deliver>
bool VorbisfileWhole(const std::string& path, std::vector<char>& buffer, Deliver deliver) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return false;
  int section = 0;
  long n;
  while ((n = ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section)) > 0) {
    deliver(static_cast<size_t>(n));
  }
  ov_clear(&file);
  return n == 0;
}

// libvorbisfile's floats converted as the engine converts them.
bool VorbisfileTruncated(const std::string& path, std::vector<uint8_t>* bytes) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return false;
  float** pcm = nullptr;
  int section = 0;
  long n;
  while ((n = ov_read_float(&file, &pcm, 4096, &section)) > 0) {
    for (long i = 0; i < n; ++i) {
      const float value = std::clamp(std::trunc(pcm[0][i] * 32768.0f), -32768.0f, 32767.0f);
      const auto sample = static_cast<uint16_t>(static_cast<int16_t>(value));
      bytes->push_back(static_cast<uint8_t>(sample & 0xFF));
      bytes->push_back(static_cast<uint8_t>(sample >> 8));
    }
  }
  ov_clear(&file);
  return n == 0;
}

int16_t SampleAt(const std::vector<uint8_t>& bytes, size_t i) {
  return static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

// Empty when the engine's PCM is as described at the top; else where it parts. *offByOne: the
// share of samples 1 away from ov_read's.
std::string ComparePcm(double* offByOne) {
  const VoiceFile& voice = Voice();
  EngineDecoder engine;
  std::vector<uint8_t> fromEngine;
  const platform::FileHandle handle = platform::OpenFileForRead(voice.Path());
  const bool decoded = engine.DecodeWhole(handle, voice.Size(), [&](uint32_t bytes) {
    fromEngine.insert(fromEngine.end(), engine.output.begin(), engine.output.begin() + bytes);
  });
  platform::CloseFile(handle);
  std::vector<char> buffer(4096);
  std::vector<uint8_t> rounded, truncated;
  if (!decoded || !VorbisfileTruncated(voice.Path(), &truncated) ||
      !VorbisfileWhole(voice.Path(), buffer, [&](size_t bytes) {
        rounded.insert(rounded.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(bytes));
      })) {
    return "a decoder failed";
  }
  if (rounded.size() != truncated.size() || fromEngine.size() < truncated.size()) {
    return "the engine gave " + std::to_string(fromEngine.size()) + " bytes, libvorbisfile " +
           std::to_string(rounded.size()) + " and " + std::to_string(truncated.size());
  }
  const auto differ = std::mismatch(truncated.begin(), truncated.end(), fromEngine.begin());
  if (differ.first != truncated.end()) {
    return "the PCM differs from libvorbisfile's truncated floats first at byte " +
           std::to_string(differ.first - truncated.begin());
  }
  if (!std::all_of(fromEngine.begin() + static_cast<ptrdiff_t>(truncated.size()), fromEngine.end(),
                   [](uint8_t byte) { return byte == 0; })) {
    return "the engine's PCM goes on after libvorbisfile's with more than silence";
  }
  size_t apart = 0;
  const size_t samples = rounded.size() / 2;
  for (size_t i = 0; i < samples; ++i) {
    const int difference = SampleAt(fromEngine, i) - SampleAt(rounded, i);
    if (difference < -1 || difference > 1) {
      return "sample " + std::to_string(i) + " is " + std::to_string(difference) + " from ov_read's";
    }
    apart += difference != 0;
  }
  *offByOne = static_cast<double>(apart) / static_cast<double>(samples);
  return {};
}

void BM_EngineDecoder(benchmark::State& state) {
  double offByOne = 0;
  const std::string differ = ComparePcm(&offByOne);
  if (!differ.empty()) {
    state.SkipWithError(differ.c_str());
    return;
  }
  state.counters["off_by_one"] = offByOne;
  const VoiceFile& voice = Voice();
  EngineDecoder engine;
  const platform::FileHandle handle = platform::OpenFileForRead(voice.Path());
  size_t delivered = 0;
  for (auto _ : state) {
    delivered = 0;
    if (!engine.DecodeWhole(handle, voice.Size(), [&](uint32_t bytes) {
          benchmark::DoNotOptimize(engine.output.data());
          delivered += bytes;
        })) {
      state.SkipWithError("open failed");
      break;
    }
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
    delivered = 0;
    if (!VorbisfileWhole(voice.Path(), buffer, [&](size_t bytes) {
          benchmark::DoNotOptimize(buffer.data());
          delivered += bytes;
        })) {
      state.SkipWithError("open failed");
      break;
    }
  }
  if (delivered != kPcmBytes) state.SkipWithError("the sound came out short");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPcmBytes));
}
BENCHMARK(BM_LibvorbisfileOvRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(argc, argv, {bench::ForInformation("BM_EngineDecoder", "BM_LibvorbisfileOvRead")});
}
