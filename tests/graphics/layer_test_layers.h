// Layers and helpers shared by the blitter tests: a top-down layer with padded rows that records
// its locks (the memory order a locked texture has), the per-pixel rules written out plainly,
// and pictures to run them on.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "graphics/layer.h"

class TopDownLayer : public ILayer {
 public:
  static constexpr uint32_t kPadding = 0xDEADBEEFu;

  TopDownLayer(int32_t width, int32_t height, std::string name = "layer", int32_t padding = 3)
      : name_(std::move(name)), padding_(padding) {
    Create(width, height);
  }

  void Create(int32_t width, int32_t height) override {
    ILayer::Create(width, height);
    rowPixels_ = width + padding_;
    pixels_.assign(static_cast<size_t>(rowPixels_) * height, kPadding);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) At(x, y) = 0;
    }
  }
  void Release() override { pixels_.clear(); }
  int GetType() override { return kTexture; }
  intptr_t GetOffset(int32_t x, int32_t y) override { return intptr_t{y} * GetPitch() + intptr_t{x} * 4; }
  intptr_t GetPitch() override { return intptr_t{rowPixels_} * 4; }
  uint8_t* GetBits() override { return pixels_.empty() ? nullptr : reinterpret_cast<uint8_t*>(pixels_.data()); }
  platform::DrawingContext* GetDC() override { return nullptr; }
  int Lock() override {
    if (log) log->push_back("lock " + name_);
    ++locks;
    if (failLock) return 1;
    ++held;
    return 0;
  }
  int Unlock() override {
    if (log) log->push_back("unlock " + name_);
    --held;
    return 0;
  }

  uint32_t& At(int32_t x, int32_t y) { return pixels_[static_cast<size_t>(y) * rowPixels_ + x]; }
  bool PaddingIntact() {
    for (int32_t y = 0; y < GetHeight(); ++y) {
      for (int32_t x = GetWidth(); x < rowPixels_; ++x) {
        if (At(x, y) != kPadding) return false;
      }
    }
    return true;
  }

  int locks = 0;  // Lock calls
  int held = 0;   // successful locks not yet unlocked
  bool failLock = false;
  std::vector<std::string>* log = nullptr;

 private:
  std::string name_;
  int32_t padding_;
  int32_t rowPixels_ = 0;
  std::vector<uint32_t> pixels_;
};

enum class Kind { kBottomUp, kTopDown };

inline const char* KindName(Kind kind) { return kind == Kind::kBottomUp ? "CDIB" : "top-down"; }

inline std::unique_ptr<ILayer> MakeLayer(Kind kind, int32_t width, int32_t height) {
  if (kind == Kind::kTopDown) return std::make_unique<TopDownLayer>(width, height);
  auto dib = std::make_unique<CDIB>();
  dib->Create(width, height);
  return dib;
}

inline uint32_t Get(ILayer& layer, int32_t x, int32_t y) {
  uint32_t pixel;
  std::memcpy(&pixel, layer.GetPixelAddress(x, y), 4);
  return pixel;
}

inline void Set(ILayer& layer, int32_t x, int32_t y, uint32_t pixel) {
  std::memcpy(layer.GetPixelAddress(x, y), &pixel, 4);
}

// All pixels, top row first.
inline std::vector<uint32_t> Pixels(ILayer& layer) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < layer.GetHeight(); ++y) {
    for (int32_t x = 0; x < layer.GetWidth(); ++x) out.push_back(Get(layer, x, y));
  }
  return out;
}

template <class F>
void Fill(ILayer& layer, F&& pixelAt) {
  for (int32_t y = 0; y < layer.GetHeight(); ++y) {
    for (int32_t x = 0; x < layer.GetWidth(); ++x) Set(layer, x, y, pixelAt(x, y));
  }
}

// Random pixels whose alpha is 0 or 255 about a third of the time each, so that both the blocks
// the vector forms skip or copy and the mixed ones occur.
inline uint32_t RandomPixel(std::mt19937& random) {
  const uint32_t colour = random() & 0x00FFFFFFu;
  const uint32_t pick = random() % 3;
  const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : random() & 0xFF;
  return alpha << 24 | colour;
}

// Pixels in runs of one kind of alpha, so that whole vector blocks share it too.
inline std::vector<uint32_t> RandomRun(std::mt19937& random, size_t count) {
  std::vector<uint32_t> out;
  while (out.size() < count) {
    const size_t run = 1 + random() % 24;
    const uint32_t pick = random() % 4;
    for (size_t i = 0; i < run && out.size() < count; ++i) {
      const uint32_t colour = random() & 0x00FFFFFFu;
      const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : pick == 2 ? random() & 0xFF : (random() & 0xFF) | 1;
      out.push_back(alpha << 24 | colour);
    }
  }
  return out;
}

// The rules, written out plainly from their definitions.
namespace rule {

inline uint32_t T(uint32_t a, uint32_t b) { return a * b / 255; }
inline uint32_t Mix(uint32_t k, uint32_t p, uint32_t q) { return T(k, p) + T(255 - k, q); }
inline uint32_t A(uint32_t p) { return p >> 24; }
inline uint32_t C(uint32_t p, int i) { return (p >> (8 * i)) & 0xFF; }  // 0 B, 1 G, 2 R
inline uint32_t Pixel(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Colour bytes mixed by k, alpha given.
inline uint32_t MixPixel(uint32_t k, uint32_t s, uint32_t d, uint32_t alpha) {
  return Pixel(alpha, Mix(k, C(s, 2), C(d, 2)), Mix(k, C(s, 1), C(d, 1)), Mix(k, C(s, 0), C(d, 0)));
}

inline uint32_t AlphaBlendWith(uint32_t a, uint32_t s, uint32_t d) {
  if (a == 0) return d;
  if (a == 255) return (d & 0xFF000000u) | (s & 0x00FFFFFFu);
  return MixPixel(a, s, d, A(d));
}

inline uint32_t AlphaBlend(uint32_t d, uint32_t s) { return AlphaBlendWith(A(s), s, d); }

inline uint32_t AlphaBlendOpacity(uint32_t d, uint32_t s, uint32_t o) { return AlphaBlendWith(T(o, A(s)), s, d); }

inline uint32_t OverOpacity(uint32_t d, uint32_t s, uint32_t o) {
  const uint32_t sa = A(s), da = A(d);
  if (sa == 0) return d;
  if (sa == 255 || da == 0) return s;
  if (da == 255) return MixPixel(sa, s, d, 255);
  const uint32_t oa = da + T(sa, 255 - da);
  const uint32_t k = o * sa / oa;
  return Pixel(oa, T(k, C(s, 2)) + T(o - k, C(d, 2)), T(k, C(s, 1)) + T(o - k, C(d, 1)),
               T(k, C(s, 0)) + T(o - k, C(d, 0)));
}

inline uint32_t Over(uint32_t d, uint32_t s) { return OverOpacity(d, s, 255); }

}  // namespace rule
