// The sound mixer's share of one core in real time: one second of 16 stereo and 4 mono 16-bit
// 44,100 Hz looping streams at a spread of volumes and pans, mixed by the sound device in pull
// mode, against a plain mixer doing the same work: each stream's left and right gains from its
// volume and pan (hundredths of a decibel, the pan taken from the far channel), the streams added
// into a 32-bit stereo accumulator a block at a time in loops the compiler vectorises, and the
// sum saturated to 16 bits. Both are built with the same options. Before timing, five seconds of
// each are compared sample for sample (the rings wrap after four). The counter
// cpu_per_audio_second is seconds of CPU per second of audio (0.01 = 1% of one core); the goal
// is the device at most 1.5 times the plain mixer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/sound_device.h"
#include "support/comparisons.h"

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

// The device with one buffer per stream, each playing in a loop; null (and *error) when a buffer
// cannot be made.
std::unique_ptr<platform::ISoundDevice> MakeDevice(const std::vector<Stream>& streams,
                                                   std::vector<std::unique_ptr<platform::ISoundBuffer>>* buffers,
                                                   std::string* error) {
  auto device = platform::CreateSoundDevice(false);
  for (const Stream& stream : streams) {
    platform::WaveFormat format;
    format.channels = stream.channels;
    format.blockAlign = static_cast<uint16_t>(2 * stream.channels);
    format.avgBytesPerSec = kRate * format.blockAlign;
    std::unique_ptr<platform::ISoundBuffer> buffer;
    const uint32_t bytes = static_cast<uint32_t>(stream.samples.size() * 2);
    if (device->CreateBuffer(format, bytes, &buffer) != platform::kSoundOk) {
      *error = "CreateBuffer failed";
      return nullptr;
    }
    void* part1 = nullptr;
    uint32_t bytes1 = 0;
    buffer->Lock(0, bytes, &part1, &bytes1, nullptr, nullptr);
    std::memcpy(part1, stream.samples.data(), bytes1);
    buffer->Unlock(part1, bytes1, nullptr, 0);
    buffer->SetVolume(stream.volume);
    buffer->SetPan(stream.pan);
    buffer->Play(true);
    buffers->push_back(std::move(buffer));
  }
  return device;
}

// An attenuation in hundredths of a decibel as a 16.16 gain: 10^(v/2000), silent at -10000.
int32_t Gain(int32_t hundredths) {
  if (hundredths <= -10000) return 0;
  if (hundredths >= 0) return 1 << 16;
  return static_cast<int32_t>(std::lround(std::pow(10.0, hundredths / 2000.0) * 65536.0));
}

// The plain mixer: all streams loop over rings of the same length, so one position serves all.
class PlainMixer {
 public:
  explicit PlainMixer(const std::vector<Stream>& streams) : streams_(streams) {
    for (const Stream& stream : streams) {
      left_.push_back(Gain(stream.volume - std::max(stream.pan, 0)));
      right_.push_back(Gain(stream.volume + std::min(stream.pan, 0)));
    }
  }

  void Mix(int16_t* out, uint32_t frames) {
    while (frames > 0) {
      const uint32_t n = std::min({frames, kBlockFrames, kRingFrames - position_});
      std::fill_n(acc_, 2 * n, 0);
      for (size_t k = 0; k < streams_.size(); ++k) {
        const int16_t* src = streams_[k].samples.data() + size_t{position_} * streams_[k].channels;
        if (streams_[k].channels == 2) {
          AddStereo(src, n, left_[k], right_[k]);
        } else {
          AddMono(src, n, left_[k], right_[k]);
        }
      }
      for (size_t i = 0; i < 2 * size_t{n}; ++i) out[i] = static_cast<int16_t>(std::clamp(acc_[i], -32768, 32767));
      out += 2 * size_t{n};
      frames -= n;
      position_ = (position_ + n) % kRingFrames;
    }
  }

 private:
  static constexpr uint32_t kBlockFrames = 1024;
  static constexpr uint32_t kRingFrames = kRate * kBufferSeconds;

  static int32_t Scale(int32_t sample, int32_t gain) { return (sample * gain + 32768) >> 16; }

  void AddStereo(const int16_t* __restrict src, size_t frames, int32_t left, int32_t right) {
    int32_t* __restrict acc = acc_;
    for (size_t i = 0; i < frames; ++i) {
      acc[2 * i] += Scale(src[2 * i], left);
      acc[2 * i + 1] += Scale(src[2 * i + 1], right);
    }
  }

  void AddMono(const int16_t* __restrict src, size_t frames, int32_t left, int32_t right) {
    int32_t* __restrict acc = acc_;
    for (size_t i = 0; i < frames; ++i) {
      acc[2 * i] += Scale(src[i], left);
      acc[2 * i + 1] += Scale(src[i], right);
    }
  }

  const std::vector<Stream>& streams_;
  std::vector<int32_t> left_, right_;
  uint32_t position_ = 0;
  int32_t acc_[2 * kBlockFrames];
};

// Five seconds of the device against five of the plain mixer, each from its start; empty when
// every sample agrees.
std::string CompareOutputs(const std::vector<Stream>& streams) {
  constexpr uint32_t kSeconds = kBufferSeconds + 1;
  std::vector<std::unique_ptr<platform::ISoundBuffer>> buffers;
  std::string error;
  auto device = MakeDevice(streams, &buffers, &error);
  if (!device) return error;
  PlainMixer plain(streams);
  std::vector<int16_t> fromDevice(2 * size_t{kRate}), fromPlain(2 * size_t{kRate});
  for (uint32_t second = 0; second < kSeconds; ++second) {
    device->Mix(fromDevice.data(), kRate);
    plain.Mix(fromPlain.data(), kRate);
    const auto differ = std::mismatch(fromDevice.begin(), fromDevice.end(), fromPlain.begin());
    if (differ.first != fromDevice.end()) {
      return "the outputs differ at second " + std::to_string(second) + ", sample " +
             std::to_string(differ.first - fromDevice.begin()) + ": " + std::to_string(*differ.first) + " against " +
             std::to_string(*differ.second);
    }
  }
  return {};
}

void BM_Mixer(benchmark::State& state) {
  const std::vector<Stream> streams = MakeStreams();
  const std::string differ = CompareOutputs(streams);
  if (!differ.empty()) {
    state.SkipWithError(differ.c_str());
    return;
  }
  std::vector<std::unique_ptr<platform::ISoundBuffer>> buffers;
  std::string error;
  auto device = MakeDevice(streams, &buffers, &error);
  if (!device) {
    state.SkipWithError(error.c_str());
    return;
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

void BM_PlainMixer(benchmark::State& state) {
  const std::vector<Stream> streams = MakeStreams();
  PlainMixer plain(streams);
  std::vector<int16_t> out(2 * size_t{kRate});
  for (auto _ : state) {
    plain.Mix(out.data(), kRate);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetAudioCounter(state);
}
BENCHMARK(BM_PlainMixer)->Unit(benchmark::kMillisecond);

constexpr double kGoal = 1.5;

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(argc, argv, {bench::RatioAtMost("BM_Mixer", "BM_PlainMixer", kGoal)});
}
