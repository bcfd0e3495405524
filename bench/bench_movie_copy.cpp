// The copy of one decoded 1280 × 720 movie picture into a sprite layer, by copy mode, against
// memcpy of the same bytes in the same run. A 30 fps movie leaves 33.3 ms per picture; the copy
// is to take under a quarter of it (8.3 ms), and mode 0 (the common, opaque one) should be close
// to the memory's own speed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "media/video_render.h"
#include "support/comparisons.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr size_t kBytes = size_t{kWidth} * kHeight * 4;
// A quarter of a 30 fps movie's time per picture.
constexpr double kCopyLimitSeconds = 1.0 / 30.0 / 4.0;

std::vector<uint8_t> Picture() {
  std::vector<uint8_t> pixels(kBytes);
  std::mt19937 random(7);
  for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(random());
  return pixels;
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<uint8_t> source = Picture();
  std::vector<uint8_t> destination(kBytes);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), kBytes);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

void BM_CopyFrame(benchmark::State& state) {
  const std::vector<uint8_t> source = Picture();
  std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(0));
  layer->Create(0, 0, kWidth, kHeight, CSprite::kNoPriority);
  const platform::MovieFrame frame{source.data(), kWidth, kHeight, kWidth * 4, 0};
  const auto mode = static_cast<CVideoRender::CopyMode>(state.range(0));
  for (auto _ : state) {
    CVideoRender::CopyFrame(frame, *layer, mode, 0x80102030);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_CopyFrame)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(
      argc, argv,
      {bench::EngineAtMost("BM_CopyFrame/mode:0", "BM_Memcpy", {}, kCopyLimitSeconds),
       bench::EngineAtMost("BM_CopyFrame/mode:1", "BM_Memcpy", {}, kCopyLimitSeconds),
       bench::EngineAtMost("BM_CopyFrame/mode:2", "BM_Memcpy", {}, kCopyLimitSeconds)});
}
