// The sound mixer's share of one core in real time: one second of 16 stereo and 4 mono 16-bit
// 44,100 Hz looping streams mixed in pull mode, against SDL_MixAudioFormat adding the same 20
// streams into the same output one after another. The counter cpu_per_audio_second is seconds
// of CPU per second of audio (0.01 = 1% of one core).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/sound_device.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr int kStereoStreams = 16;
constexpr int kMonoStreams = 4;
constexpr uint32_t kBufferSeconds = 4;  // the players' rings: four one-second quarters

struct Stream {
  uint16_t channels;
  int32_t volume;  // hundredths of a decibel
  int32_t pan;
  std::vector<int16_t> samples;  // kBufferSeconds of audio
};

// Music, sound effects and voices at a spread of volumes and pans, most of them attenuated as
// in a game, a few at full volume.
std::vector<Stream> MakeStreams() {
  std::mt19937 random(1);
  std::normal_distribution<double> noise(0.0, 4000.0);
  std::vector<Stream> streams;
  for (int i = 0; i < kStereoStreams + kMonoStreams; ++i) {
    Stream stream;
    stream.channels = i < kStereoStreams ? 2 : 1;
    stream.volume = i % 4 == 0 ? 0 : -300 * (i % 7);
    stream.pan = i % 3 == 0 ? 0 : (i % 2 == 0 ? 1500 : -2500);
    stream.samples.resize(size_t{kRate} * kBufferSeconds * stream.channels);
    for (int16_t& s : stream.samples) s = static_cast<int16_t>(noise(random));
    streams.push_back(std::move(stream));
  }
  return streams;
}

void SetAudioCounter(benchmark::State& state) {
  // Iterations per CPU second, inverted: CPU seconds per iteration, that is per second of audio.
  state.counters["cpu_per_audio_second"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Mixer(benchmark::State& state) {
  const std::vector<Stream> streams = MakeStreams();
  auto device = platform::CreateSoundDevice(false);
  std::vector<std::unique_ptr<platform::ISoundBuffer>> buffers;
  for (const Stream& stream : streams) {
    platform::WaveFormat format;
    format.channels = stream.channels;
    format.blockAlign = static_cast<uint16_t>(2 * stream.channels);
    format.avgBytesPerSec = kRate * format.blockAlign;
    std::unique_ptr<platform::ISoundBuffer> buffer;
    const uint32_t bytes = static_cast<uint32_t>(stream.samples.size() * 2);
    if (device->CreateBuffer(format, bytes, &buffer) != platform::kSoundOk) {
      state.SkipWithError("CreateBuffer failed");
      return;
    }
    void* part1 = nullptr;
    uint32_t bytes1 = 0;
    buffer->Lock(0, bytes, &part1, &bytes1, nullptr, nullptr);
    std::memcpy(part1, stream.samples.data(), bytes1);
    buffer->Unlock(part1, bytes1, nullptr, 0);
    buffer->SetVolume(stream.volume);
    buffer->SetPan(stream.pan);
    buffer->Play(true);
    buffers.push_back(std::move(buffer));
  }
  std::vector<int16_t> out(2 * size_t{kRate});
  for (auto _ : state) {
    device->Mix(out.data(), kRate);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetAudioCounter(state);
}
BENCHMARK(BM_Mixer)->Unit(benchmark::kMillisecond);

// The baseline: SDL's own 16-bit mixing, each stream's next second added into the output in
// turn (SDL does not spread mono over both channels, so a mono stream adds its own second of
// samples as they are: half the work of a stereo one).
void BM_SdlMixAudioFormat(benchmark::State& state) {
  const std::vector<Stream> streams = MakeStreams();
  std::vector<int16_t> out(2 * size_t{kRate});
  uint32_t second = 0;
  for (auto _ : state) {
    std::memset(out.data(), 0, out.size() * 2);
    for (const Stream& stream : streams) {
      const size_t samples = size_t{kRate} * stream.channels;
      const int volume = static_cast<int>(SDL_MIX_MAXVOLUME * platform::VolumeToGain(stream.volume) + 0.5);
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                         reinterpret_cast<const Uint8*>(stream.samples.data() + second * samples), AUDIO_S16SYS,
                         static_cast<Uint32>(samples * 2), volume);
    }
    second = (second + 1) % kBufferSeconds;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetAudioCounter(state);
}
BENCHMARK(BM_SdlMixAudioFormat)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
