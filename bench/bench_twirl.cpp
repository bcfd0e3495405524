// The twirl of a 1280 x 720 picture (the spiral command's effect) at strengths 180 and 30, against a
// plain loop that copies the same picture through an index map worked out beforehand for that
// strength (one gather per pixel, keeping the output's alpha as the twirl does): the least any
// twirl can cost once its map is known. Goal: at most 1.5 times. Both outputs are compared first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "effects/twirl.h"
#include "graphics/dib.h"
#include "support/comparisons.h"

namespace {

constexpr int32_t kWidth = twirl::kWidth;
constexpr int32_t kHeight = twirl::kHeight;
constexpr double kGoal = 1.5;

CDIB& Picture() {
  static CDIB* picture = [] {
    auto* made = new CDIB;
    made->Create(kWidth, kHeight);
    std::mt19937 random(7);
    for (int32_t y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(made->GetPixelAddress(0, y));
      for (int32_t x = 0; x < kWidth; ++x) row[x] = 0xFF000000u | (random() & 0x00FFFFFFu);
    }
    return made;
  }();
  return *picture;
}

// The map of the twirl at a strength: for each output pixel (top row first), the index of its
// source pixel in the same order.
std::vector<uint32_t> IndexMap(int32_t strength) {
  std::vector<uint32_t> map(static_cast<size_t>(kWidth) * kHeight);
  const int32_t k = 4 * strength;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const int32_t dx = x - twirl::kCentreX, dy = y - twirl::kCentreY;
      const twirl::Turn turn = twirl::TurnAt(k, std::abs(dx), std::abs(dy));  // the library's sine and cosine
      const int32_t fromX = std::clamp(twirl::kCentreX + ((dx * turn.c + dy * turn.s) >> 8), 0, kWidth - 1);
      const int32_t fromY = std::clamp(twirl::kCentreY + ((dy * turn.c - dx * turn.s) >> 8), 0, kHeight - 1);
      map[static_cast<size_t>(y) * kWidth + x] = static_cast<uint32_t>(fromY * kWidth + fromX);
    }
  }
  return map;
}

// The picture's pixels top row first, as the plain loop reads them.
std::vector<uint32_t> Rows(CDIB& layer) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    std::memcpy(&pixels[static_cast<size_t>(y) * kWidth], layer.GetPixelAddress(0, y), kWidth * 4);
  }
  return pixels;
}

void Gather(const std::vector<uint32_t>& source, const std::vector<uint32_t>& map, std::vector<uint32_t>& output) {
  const size_t count = map.size();
  for (size_t i = 0; i < count; ++i) output[i] = (output[i] & 0xFF000000u) | (source[map[i]] & 0x00FFFFFFu);
}

void BM_Twirl(benchmark::State& state) {
  const auto strength = static_cast<int32_t>(state.range(0));
  CDIB output;
  output.Create(kWidth, kHeight);
  twirl::Draw(&Picture(), &output, strength);
  // The same picture as the plain loop's, or the comparison means nothing.
  std::vector<uint32_t> plain(static_cast<size_t>(kWidth) * kHeight, 0);
  Gather(Rows(Picture()), IndexMap(strength), plain);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t twirled = *reinterpret_cast<const uint32_t*>(output.GetPixelAddress(x, y));
      if ((twirled & 0xFFFFFF) != (plain[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFF)) {
        state.SkipWithError(("the twirl differs from the map at " + std::to_string(x) + ", " + std::to_string(y)).c_str());
        return;
      }
    }
  }
  for (auto _ : state) {
    twirl::Draw(&Picture(), &output, strength);
    benchmark::ClobberMemory();
  }
}

void BM_IndexMapGather(benchmark::State& state) {
  const auto strength = static_cast<int32_t>(state.range(0));
  const std::vector<uint32_t> source = Rows(Picture());
  const std::vector<uint32_t> map = IndexMap(strength);
  std::vector<uint32_t> output(map.size(), 0);
  for (auto _ : state) {
    Gather(source, map, output);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Twirl)->ArgName("strength")->Arg(180)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexMapGather)->ArgName("strength")->Arg(180)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(
      argc, argv,
      {bench::RatioAtMost("BM_Twirl/strength:180", "BM_IndexMapGather/strength:180", kGoal),
       bench::RatioAtMost("BM_Twirl/strength:30", "BM_IndexMapGather/strength:30", kGoal)});
}
