// Decoding of 1280 x 720 ".akb" pictures into a memory bitmap, in bytes of decoded pixels per
// second, against two baselines measured in the same run: the engine's plain LZSS expansion of
// the same compressed stream into a flat buffer, and memcpy of the decoded pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/akb_writer.h"
#include "frame/lzss.h"
#include "graphics/akb.h"
#include "graphics/dib.h"
#include "support/comparisons.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
// The braces make the product size_t from its first factor: 1280 * 720 * 4 = 3,686,400 bytes, four
// to a pixel.
constexpr size_t kPixelBytes = size_t{kWidth} * kHeight * 4;

// Smooth gradients with a little sensor-like noise: most bytes differ from their neighbours.
Bytes PhotoLike() {
  // The fixed seed gives the same noise in every run, so the compressed stream and its ratio stay
  // comparable between runs.
  std::mt19937 random(21);
  Bytes pixels(kPixelBytes);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
      // The remainder 0 to 6 is made signed before 3 is taken off, giving -3 to 3.
      const int noise = static_cast<int>(random() % 7) - 3;
      // The casts wrap modulo 256. Near the bottom right corner x / 6 + y / 9 reaches 213 + 79 =
      // 292, stored as 36 before noise, so the gradient has a jump there.
      p[0] = static_cast<uint8_t>(x / 6 + y / 9 + noise);
      p[1] = static_cast<uint8_t>((x * y) / 4000 + noise);
      p[2] = static_cast<uint8_t>(255 - y / 3 + noise);
      p[3] = 255;
    }
  }
  return pixels;
}

// Flat areas and hard edges, as window parts and drawn backgrounds have.
Bytes Flat() {
  Bytes pixels(kPixelBytes);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
      // The picture is a grid of 8 x 8 cells, numbered 0 to 63 row by row: x = 500, y = 200 lies
      // in cell 2 * 8 + 3 = 19, whose first byte is 19 * 37 = 703, stored as 191. The factors are
      // odd, so no two cells share a colour.
      const int cell = (y / 90) * 8 + x / 160;
      const bool border = x % 160 < 4 || y % 90 < 4;
      p[0] = border ? 0 : static_cast<uint8_t>(cell * 37);
      p[1] = border ? 0 : static_cast<uint8_t>(cell * 91);
      p[2] = border ? 0 : static_cast<uint8_t>(cell * 13);
      p[3] = 255;
    }
  }
  return pixels;
}

// A picture in both forms: the pixels the decoder has to give back and the file built from them.
struct Sample {
  Bytes pixels;
  Bytes file;
};

// The first call builds both samples, whichever is asked for, and later calls return the same
// objects. Callers fetch theirs before the timed loop, which keeps the building out of the
// measurement.
const Sample& GetSample(bool photo) {
  static const auto make = [](Bytes pixels) {
    AkbPicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.pixels = pixels.data();
    picture.right = kWidth;
    picture.bottom = kHeight;
    // The picture only points into the pixels, so the file has to be built before they are moved
    // into the sample.
    Bytes file = BuildAkb(picture);
    return Sample{std::move(pixels), std::move(file)};
  };
  static const Sample photoSample = make(PhotoLike());
  static const Sample flatSample = make(Flat());
  return photo ? photoSample : flatSample;
}

enum Kind { kFlat, kPhoto };

void Report(benchmark::State& state, const Sample& sample) {
  // Every benchmark counts decoded bytes, not compressed ones, so their rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixelBytes));
  state.counters["ratio"] = static_cast<double>(sample.file.size()) / static_cast<double>(kPixelBytes);
}

void BM_AkbDecode(benchmark::State& state, Kind kind) {
  const Sample& sample = GetSample(kind == kPhoto);
  CDIB layer;
  layer.Create(kWidth, kHeight);
  CAkb akb(sample.file.data(), sample.file.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(akb.Decode(&layer, 0, 0, nullptr, 0));
    benchmark::ClobberMemory();
  }
  // Checks what the last pass left in the bitmap, outside the timing. It goes row by row through
  // GetPixelAddress, so it does not depend on the order of the bitmap's rows in memory.
  for (int32_t y = 0; y < kHeight; ++y) {
    if (std::memcmp(layer.GetPixelAddress(0, y), &sample.pixels[static_cast<size_t>(y) * kWidth * 4], kWidth * 4) !=
        0) {
      state.SkipWithError("the decoder gave other pixels");
      break;
    }
  }
  Report(state, sample);
}

void BM_LzssDecodeFlat(benchmark::State& state, Kind kind) {
  const Sample& sample = GetSample(kind == kPhoto);
  Bytes out(kPixelBytes);
  for (auto _ : state) {
    // Expansion starts just past the header, on the same file BM_AkbDecode reads.
    benchmark::DoNotOptimize(LzssDecode(sample.file.data(), static_cast<uint32_t>(sample.file.size()),
                                        static_cast<uint32_t>(CAkb::kHeaderSize), out.data(), 0,
                                        static_cast<uint32_t>(out.size())));
    benchmark::ClobberMemory();
  }
  Report(state, sample);
}

void BM_Memcpy(benchmark::State& state, Kind kind) {
  const Sample& sample = GetSample(kind == kPhoto);
  Bytes out(kPixelBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), sample.pixels.data(), out.size());
    benchmark::ClobberMemory();
  }
  Report(state, sample);
}

// The second argument becomes part of the benchmark's name, as in "BM_AkbDecode/photo"; main looks
// the results up by these names, so both places change together.
BENCHMARK_CAPTURE(BM_AkbDecode, photo, kPhoto);
BENCHMARK_CAPTURE(BM_LzssDecodeFlat, photo, kPhoto);
BENCHMARK_CAPTURE(BM_Memcpy, photo, kPhoto);
BENCHMARK_CAPTURE(BM_AkbDecode, flat, kFlat);
BENCHMARK_CAPTURE(BM_LzssDecodeFlat, flat, kFlat);
BENCHMARK_CAPTURE(BM_Memcpy, flat, kFlat);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(argc, argv,
                                   {bench::ForInformation("BM_AkbDecode/photo", "BM_LzssDecodeFlat/photo"),
                                    bench::ForInformation("BM_AkbDecode/photo", "BM_Memcpy/photo"),
                                    bench::ForInformation("BM_AkbDecode/flat", "BM_LzssDecodeFlat/flat"),
                                    bench::ForInformation("BM_AkbDecode/flat", "BM_Memcpy/flat")});
}
