// LZSS expansion of archive members, in bytes of output per second, against a plain ring decoder
// and against copying the output with memcpy, on text-like and picture-like data of a few MB
// compressed by the archive tool's encoder.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/lzss_encoder.h"
#include "common/sample_data.h"
#include "frame/lzss.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The algorithm as plainly as it is stated: a 4096-byte ring, one byte at a time.
uint32_t RingDecode(const uint8_t* source, uint32_t sourceSize, uint8_t* destination, uint32_t destinationSize) {
  uint8_t ring[4096] = {};
  uint32_t r = 4078;
  uint32_t flags = 0;
  uint32_t s = 0;
  uint32_t w = 0;
  while (s < sourceSize && w < destinationSize) {
    flags >>= 1;
    if ((flags & 0x100) == 0) flags = source[s++] | 0xFF00u;
    if (flags & 1) {
      if (s >= sourceSize) break;
      destination[w++] = ring[r] = source[s++];
      r = (r + 1) & 0xFFF;
    } else {
      if (s + 2 > sourceSize) break;
      const uint32_t position = source[s] | ((source[s + 1] & 0xF0u) << 4);
      const uint32_t length = (source[s + 1] & 0x0Fu) + 3;
      s += 2;
      for (uint32_t k = 0; k < length && w < destinationSize; ++k) {
        destination[w++] = ring[r] = ring[(position + k) & 0xFFF];
        r = (r + 1) & 0xFFF;
      }
    }
  }
  return w;
}

struct Sample {
  Bytes plain;
  Bytes stream;
};

const Sample& GetSample(bool picture) {
  static const auto make = [](Bytes plain) {
    Sample sample{std::move(plain), {}};
    sample.stream = LzssEncode(sample.plain.data(), sample.plain.size());
    return sample;
  };
  static const Sample text = make(TextLike(4 << 20, 11));
  static const Sample pictures = make(PictureLike(1024, 1024, 12));
  return picture ? pictures : text;
}

enum Kind { kText, kPicture };

void Report(benchmark::State& state, const Sample& sample) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.plain.size()));
  state.counters["ratio"] = static_cast<double>(sample.stream.size()) / static_cast<double>(sample.plain.size());
}

void BM_LzssDecode(benchmark::State& state, Kind kind) {
  const Sample& sample = GetSample(kind == kPicture);
  Bytes out(sample.plain.size());
  for (auto _ : state) {
    const uint32_t written = LzssDecode(sample.stream.data(), static_cast<uint32_t>(sample.stream.size()), 0,
                                        out.data(), 0, static_cast<uint32_t>(out.size()));
    benchmark::DoNotOptimize(written);
    benchmark::ClobberMemory();
  }
  if (out != sample.plain) state.SkipWithError("LzssDecode gave other bytes");
  Report(state, sample);
}

void BM_RingReference(benchmark::State& state, Kind kind) {
  const Sample& sample = GetSample(kind == kPicture);
  Bytes out(sample.plain.size());
  for (auto _ : state) {
    const uint32_t written = RingDecode(sample.stream.data(), static_cast<uint32_t>(sample.stream.size()), out.data(),
                                        static_cast<uint32_t>(out.size()));
    benchmark::DoNotOptimize(written);
    benchmark::ClobberMemory();
  }
  if (out != sample.plain) state.SkipWithError("the reference gave other bytes");
  Report(state, sample);
}

void BM_Memcpy(benchmark::State& state, Kind kind) {
  const Sample& sample = GetSample(kind == kPicture);
  Bytes out(sample.plain.size());
  for (auto _ : state) {
    std::memcpy(out.data(), sample.plain.data(), out.size());
    benchmark::ClobberMemory();
  }
  Report(state, sample);
}

BENCHMARK_CAPTURE(BM_LzssDecode, text, kText);
BENCHMARK_CAPTURE(BM_RingReference, text, kText);
BENCHMARK_CAPTURE(BM_Memcpy, text, kText);
BENCHMARK_CAPTURE(BM_LzssDecode, picture, kPicture);
BENCHMARK_CAPTURE(BM_RingReference, picture, kPicture);
BENCHMARK_CAPTURE(BM_Memcpy, picture, kPicture);

}  // namespace

BENCHMARK_MAIN();
