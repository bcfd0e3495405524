// The blitter on whole 1280 × 720 layers, in nanoseconds per frame, each against a baseline in
// the same run: Copy against memcpy of the same bytes, and AlphaBlend, AlphaBlendOpacity and Over
// against pixman's OVER of the same pictures (the source premultiplied for pixman beforehand; a
// solid mask for the opacity). Two kinds of source picture: "sprites", soft-edged discs on
// clear ground (runs of clear, opaque and edge pixels, as drawn characters and icons are), and
// "noise", where alpha is clear, opaque or anything at random pixel by pixel. The row workers
// of each instruction set are timed on the same frames too. Every round draws onto the same
// destination again.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "graphics/blit_rows.h"
#include "graphics/dib.h"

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
}

void BM_PixmanOver(benchmark::State& state, Operation operation, Picture picture) {
  Frames frames(picture, operation == kOver);
  PixmanFrames images(frames);
  pixman_image_t* mask = nullptr;
  if (operation == kAlphaBlendOpacity) {
    const pixman_color_t opacity{0, 0, 0, static_cast<uint16_t>(kOpacity * 257)};
    mask = pixman_image_create_solid_fill(&opacity);
  }
  const std::vector<uint8_t> pristine = Snapshot(images.dstBits.data());
  for (auto _ : state) {
    Restore(state, images.dstBits.data(), pristine);
    pixman_image_composite32(PIXMAN_OP_OVER, images.src, mask, images.dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  if (mask) pixman_image_unref(mask);
}

// The row workers of one instruction set over the same frame, row by row as the blitter runs them.
void BM_Rows(benchmark::State& state, Operation operation, blit::Isa isa) {
  if (!blit::IsaAvailable(isa)) {
    state.SkipWithError("instruction set not available");
    return;
  }
  const blit::RowWorkers& workers = blit::WorkersFor(isa);
  Frames frames(kSprites, operation == kOver);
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

BENCHMARK_CAPTURE(BM_Rows, AlphaBlend_scalar, kAlphaBlend, blit::Isa::kScalar)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, AlphaBlend_sse2, kAlphaBlend, blit::Isa::kSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, AlphaBlend_avx2, kAlphaBlend, blit::Isa::kAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, Over_scalar, kOver, blit::Isa::kScalar)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, Over_sse2, kOver, blit::Isa::kSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, Over_avx2, kOver, blit::Isa::kAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Rows, Over_avx512, kOver, blit::Isa::kAvx512)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
