// The blitter on whole 1280 × 720 layers, in nanoseconds per frame, each against a baseline in
// the same run: Copy against memcpy of the same bytes, and AlphaBlend, AlphaBlendOpacity and Over
// against pixman's OVER of the same pictures (the source premultiplied for pixman beforehand; a
// solid mask for the opacity). Two kinds of source picture: "sprites", soft-edged discs on
// clear ground (runs of clear, opaque and edge pixels, as drawn characters and icons are), and
// "noise", where alpha is clear, opaque or anything at random pixel by pixel. The row workers
// of each instruction set are timed on the same frames too; the goal is that the SSE2 workers
// are at least as fast as pixman, which on x86-64 composites OVER with SSE2 code (its SSSE3 and
// AVX2 code, where it has any, is turned off with PIXMAN_DISABLE: the program restarts itself
// with it set). Every round draws onto the same destination again.
//
// The pictures must agree: after timing, each result of the blitter and of the SSE2 workers is
// compared with pixman's, both premultiplied (pixman's form), channel by channel (counter
// max_difference). Each side rounds its 8-bit products its own way: pixman's input is rounded once
// when premultiplied, again by the opacity's mask and by OVER itself; the engine rounds in its
// products and its result is rounded once more when premultiplied for the comparison. So up to
// kTolerance apart counts as the same; a wrong channel, alpha or weight is far more.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/blit_rows.h"
#include "graphics/dib.h"
#include "support/comparisons.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr size_t kBytes = size_t{kWidth} * kHeight * 4;

enum Picture { kSprites, kNoise };

uint32_t SpriteAlpha(int32_t x, int32_t y, int32_t shift) {
  // Discs of radius 56 with a 20-pixel edge, one in each 160-pixel cell.
  const double dx = (x + shift) % 160 - 80.0, dy = (y + shift) % 160 - 80.0;
  const double r = std::sqrt(dx * dx + dy * dy);
  if (r <= 56) return 255;
  if (r >= 76) return 0;
  return static_cast<uint32_t>(255 * (76 - r) / 20);
}

void FillPicture(CDIB& layer, Picture picture, uint32_t seed, int32_t shift) {
  std::mt19937 random(seed);
  for (int32_t y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(layer.GetPixelAddress(0, y));
    for (int32_t x = 0; x < kWidth; ++x) {
      uint32_t alpha;
      if (picture == kSprites) {
        alpha = SpriteAlpha(x, y, shift);
      } else {
        const uint32_t pick = random() % 3;
        alpha = pick == 0 ? 0 : pick == 1 ? 255 : random() & 0xFF;
      }
      row[x] = alpha << 24 | (random() & 0x00FFFFFFu);
    }
  }
}

void FillOpaque(CDIB& layer, uint32_t seed) {
  std::mt19937 random(seed);
  for (int32_t y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(layer.GetPixelAddress(0, y));
    for (int32_t x = 0; x < kWidth; ++x) row[x] = 0xFF000000u | (random() & 0x00FFFFFFu);
  }
}

// pixman wants premultiplied colour.
std::vector<uint32_t> Premultiplied(CDIB& layer) {
  std::vector<uint32_t> out(size_t{kWidth} * kHeight);
  const auto* bits = reinterpret_cast<const uint32_t*>(layer.GetBits());
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t p = bits[i], a = p >> 24;
    uint32_t q = a << 24;
    for (int shift = 0; shift < 24; shift += 8) q |= (((p >> shift) & 0xFF) * a + 127) / 255 << shift;
    out[i] = q;
  }
  return out;
}

// Source and destination layers (the destination opaque, or with its own alpha for Over).
struct Frames {
  CDIB src, dst;
  Frames(Picture picture, bool dstAlpha) {
    src.Create(kWidth, kHeight);
    dst.Create(kWidth, kHeight);
    FillPicture(src, picture, 1, 0);
    if (dstAlpha) {
      FillPicture(dst, picture, 2, 53);
    } else {
      FillOpaque(dst, 2);
    }
  }
};

// The same pictures as pixman images.
struct PixmanFrames {
  std::vector<uint32_t> srcBits, dstBits;
  pixman_image_t* src;
  pixman_image_t* dst;
  explicit PixmanFrames(Frames& frames) : srcBits(Premultiplied(frames.src)), dstBits(Premultiplied(frames.dst)) {
    src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, srcBits.data(), kWidth * 4);
    dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dstBits.data(), kWidth * 4);
  }
  ~PixmanFrames() {
    pixman_image_unref(src);
    pixman_image_unref(dst);
  }
};

constexpr int32_t kOpacity = 160;

void BM_LayerCopy(benchmark::State& state) {
  Frames frames(kSprites, false);
  for (auto _ : state) {
    frames.dst.Copy(0, 0, kWidth, kHeight, &frames.src, 0, 0, 1);
    benchmark::ClobberMemory();
  }
  if (std::memcmp(frames.dst.GetBits(), frames.src.GetBits(), kBytes) != 0) state.SkipWithError("Copy differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_Memcpy(benchmark::State& state) {
  Frames frames(kSprites, false);
  for (auto _ : state) {
    std::memcpy(frames.dst.GetBits(), frames.src.GetBits(), kBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

enum Operation { kAlphaBlend, kAlphaBlendOpacity, kOver };

// Every round starts from the same destination (Over's result depends on what it draws onto),
// restored outside the timing.
void Restore(benchmark::State& state, void* dst, const std::vector<uint8_t>& pristine) {
  state.PauseTiming();
  std::memcpy(dst, pristine.data(), pristine.size());
  state.ResumeTiming();
}

std::vector<uint8_t> Snapshot(const void* bits) {
  const auto* bytes = static_cast<const uint8_t*>(bits);
  return std::vector<uint8_t>(bytes, bytes + kBytes);
}

constexpr int kTolerance = 4;

uint32_t Premultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  uint32_t q = a << 24;
  for (int shift = 0; shift < 24; shift += 8) q |= (((p >> shift) & 0xFF) * a + 127) / 255 << shift;
  return q;
}

void PixmanComposite(PixmanFrames& images, Operation operation) {
  pixman_image_t* mask = nullptr;
  if (operation == kAlphaBlendOpacity) {
    const pixman_color_t opacity{0, 0, 0, static_cast<uint16_t>(kOpacity * 257)};
    mask = pixman_image_create_solid_fill(&opacity);
  }
  pixman_image_composite32(PIXMAN_OP_OVER, images.src, mask, images.dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  if (mask) pixman_image_unref(mask);
}

// The largest difference of a channel between the engine's result and pixman's on the same
// frames, both premultiplied. AlphaBlend keeps the destination's alpha; onto an opaque
// destination that is pixman's alpha too.
int DifferenceFromPixman(const CDIB& result, Operation operation, Picture picture) {
  Frames frames(picture, operation == kOver);
  PixmanFrames images(frames);
  PixmanComposite(images, operation);
  const auto* engine = reinterpret_cast<const uint32_t*>(const_cast<CDIB&>(result).GetBits());
  int largest = 0;
  for (size_t i = 0; i < images.dstBits.size(); ++i) {
    const uint32_t e = Premultiply(engine[i]), p = images.dstBits[i];
    for (int shift = 0; shift < 32; shift += 8) {
      const int difference = std::abs(static_cast<int>((e >> shift) & 0xFF) - static_cast<int>((p >> shift) & 0xFF));
      largest = std::max(largest, difference);
    }
  }
  return largest;
}

void CheckAgainstPixman(benchmark::State& state, const CDIB& result, Operation operation, Picture picture) {
  const int difference = DifferenceFromPixman(result, operation, picture);
  state.counters["max_difference"] = difference;
  if (difference > kTolerance) {
    const std::string error = "the picture differs from pixman's by " + std::to_string(difference);
    state.SkipWithError(error.c_str());
  }
}

void BM_Layer(benchmark::State& state, Operation operation, Picture picture) {
  Frames frames(picture, operation == kOver);
  const std::vector<uint8_t> pristine = Snapshot(frames.dst.GetBits());
  for (auto _ : state) {
    Restore(state, frames.dst.GetBits(), pristine);
    if (operation == kAlphaBlend) frames.dst.AlphaBlend(0, 0, kWidth, kHeight, &frames.src, 0, 0);
    if (operation == kAlphaBlendOpacity)
      frames.dst.AlphaBlendOpacity(0, 0, kWidth, kHeight, &frames.src, 0, 0, kOpacity);
    if (operation == kOver) frames.dst.Over(0, 0, kWidth, kHeight, &frames.src, 0, 0);
    benchmark::ClobberMemory();
  }
  CheckAgainstPixman(state, frames.dst, operation, picture);
}

void BM_PixmanOver(benchmark::State& state, Operation operation, Picture picture) {
  Frames frames(picture, operation == kOver);
  PixmanFrames images(frames);
  const std::vector<uint8_t> pristine = Snapshot(images.dstBits.data());
  for (auto _ : state) {
    Restore(state, images.dstBits.data(), pristine);
    PixmanComposite(images, operation);
    benchmark::ClobberMemory();
  }
}

// The row workers of one instruction set over the same frame, row by row as the blitter runs them.
void BM_Rows(benchmark::State& state, Operation operation, Picture picture, blit::Isa isa) {
  if (!blit::IsaAvailable(isa)) {
    state.SkipWithError("instruction set not available");
    return;
  }
  const blit::RowWorkers& workers = blit::WorkersFor(isa);
  Frames frames(picture, operation == kOver);
  const std::vector<uint8_t> pristine = Snapshot(frames.dst.GetBits());
  for (auto _ : state) {
    Restore(state, frames.dst.GetBits(), pristine);
    for (int32_t y = 0; y < kHeight; ++y) {
      auto* d = reinterpret_cast<uint32_t*>(frames.dst.GetPixelAddress(0, y));
      const auto* s = reinterpret_cast<const uint32_t*>(frames.src.GetPixelAddress(0, y));
      if (operation == kAlphaBlend) workers.alphaBlend(d, s, kWidth);
      if (operation == kAlphaBlendOpacity) workers.alphaBlendOpacity(d, s, kWidth, kOpacity);
      if (operation == kOver) workers.over(d, s, kWidth);
    }
    benchmark::ClobberMemory();
  }
  CheckAgainstPixman(state, frames.dst, operation, picture);
}

BENCHMARK(BM_LayerCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_Layer, AlphaBlend_sprites, kAlphaBlend, kSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PixmanOver, AlphaBlend_sprites, kAlphaBlend, kSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Layer, AlphaBlend_noise, kAlphaBlend, kNoise)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PixmanOver, AlphaBlend_noise, kAlphaBlend, kNoise)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_Layer, AlphaBlendOpacity_sprites, kAlphaBlendOpacity, kSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PixmanOver, AlphaBlendOpacity_sprites, kAlphaBlendOpacity, kSprites)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Layer, AlphaBlendOpacity_noise, kAlphaBlendOpacity, kNoise)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PixmanOver, AlphaBlendOpacity_noise, kAlphaBlendOpacity, kNoise)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_Layer, Over_sprites, kOver, kSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PixmanOver, Over_sprites, kOver, kSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Layer, Over_noise, kOver, kNoise)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PixmanOver, Over_noise, kOver, kNoise)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_Rows, AlphaBlend_sprites_sse2, kAlphaBlend, kSprites, blit::Isa::kSse2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, AlphaBlend_noise_sse2, kAlphaBlend, kNoise, blit::Isa::kSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, AlphaBlendOpacity_sprites_sse2, kAlphaBlendOpacity, kSprites, blit::Isa::kSse2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, AlphaBlendOpacity_noise_sse2, kAlphaBlendOpacity, kNoise, blit::Isa::kSse2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, Over_sprites_sse2, kOver, kSprites, blit::Isa::kSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, Over_noise_sse2, kOver, kNoise, blit::Isa::kSse2)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_Rows, AlphaBlend_sprites_scalar, kAlphaBlend, kSprites, blit::Isa::kScalar)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, AlphaBlend_sprites_avx2, kAlphaBlend, kSprites, blit::Isa::kAvx2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, Over_sprites_scalar, kOver, kSprites, blit::Isa::kScalar)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, Over_sprites_avx2, kOver, kSprites, blit::Isa::kAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, Over_sprites_avx512, kOver, kSprites, blit::Isa::kAvx512)->Unit(benchmark::kMicrosecond);

// pixman's instruction sets above SSE2 (0.42 has SSSE3 code; later versions AVX2), named as its
// PIXMAN_DISABLE reads them.
constexpr const char* kPixmanAboveSse2 = "ssse3 avx2";

}  // namespace

int main(int argc, char** argv) {
  // pixman picks its code when it is loaded, so the setting must be in place before the start.
  if (!std::getenv("PIXMAN_DISABLE")) {
    setenv("PIXMAN_DISABLE", kPixmanAboveSse2, 1);
    execv("/proc/self/exe", argv);
    std::perror("bench_layers: cannot restart with PIXMAN_DISABLE set");
    return 1;
  }
  std::vector<bench::Comparison> comparisons{bench::ForInformation("BM_LayerCopy", "BM_Memcpy")};
  for (const char* operation : {"AlphaBlend", "AlphaBlendOpacity", "Over"}) {
    for (const char* picture : {"sprites", "noise"}) {
      const std::string pixman = std::string("BM_PixmanOver/") + operation + "_" + picture;
      comparisons.push_back(
          bench::RatioAtMost(std::string("BM_Rows/") + operation + "_" + picture + "_sse2", pixman, 1.0));
      comparisons.push_back(bench::ForInformation(std::string("BM_Layer/") + operation + "_" + picture, pixman));
    }
  }
  return bench::RunWithComparisons(argc, argv, comparisons);
}
