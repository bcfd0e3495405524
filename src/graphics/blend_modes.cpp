// The blend modes: each computes a value r from the source and destination colour bytes, which
// is then mixed into the destination by the source alpha scaled by the opacity.
#include <algorithm>
#include <array>
#include <cmath>

#include "graphics/blit_frame.h"
#include "graphics/layer.h"

namespace {

using blit::kAlpha;
using blit::TableRow;

// The product of two bytes is at most 65025, and the truncated division brings it back into
// 0..255. A white source gives d and a black one 0; s = 128, d = 100 gives 50.
uint32_t MultiplyValue(uint32_t s, uint32_t d) { return s * d / 255; }

// One-sided: s = 50, d = 80 gives 30, but s = 80, d = 50 gives 0. The test must come before the
// subtraction, which would wrap in unsigned arithmetic.
uint32_t DifferenceValue(uint32_t s, uint32_t d) { return d > s ? d - s : 0; }

// Multiplies the inverted bytes and inverts the product, so a black source gives d. For s = d =
// 100: 155 * 155 / 255 = 94, and r = 161.
uint32_t ScreenValue(uint32_t s, uint32_t d) { return 255 - (255 - s) * (255 - d) / 255; }

// Multiply below the middle, screen above it, with the side decided by `by`.
uint32_t LightMix(uint32_t s, uint32_t d, uint32_t by) {
  // Both sides stay within 0..255: s + d - s * d / 255 never passes 255, and with `by` at 128 or
  // more the upper side is at least 2 * 128 - 255 = 1, so it cannot wrap.
  return by < 128 ? 2 * s * d / 255 : 2 * (s + d - s * d / 255) - 255;
}

// The destination picks the side: s = 200, d = 100 multiplies, 2 * 200 * 100 / 255 = 156.
uint32_t OverlayValue(uint32_t s, uint32_t d) { return LightMix(s, d, d); }

uint32_t ColorDodgeValue(uint32_t s, uint32_t d) {
  // The test for 255 avoids a division by zero and gives white even over a black destination. The
  // cap is needed for bright pairs: s = 200, d = 100 gives 25500 / 55 = 463, cut to 255.
  return s == 255 ? 255 : std::min<uint32_t>(255 * d / (255 - s), 255);
}

uint32_t ColorBurnValue(uint32_t s, uint32_t d) {
  // Guards the division below; a black source gives 0 even over white.
  if (s == 0) return 0;
  const uint32_t burnt = 255 * (255 - d) / s;
  // Compared before subtracting, since 255 - burnt would wrap for larger values. For s = 128, d =
  // 200: burnt = 14025 / 128 = 109, and r = 146.
  return burnt >= 255 ? 0 : 255 - burnt;
}

// Decided for each colour byte separately, so the result may take its blue from one picture and
// its red from the other.
uint32_t DarkenValue(uint32_t s, uint32_t d) { return std::min(s, d); }

uint32_t LightenValue(uint32_t s, uint32_t d) { return std::max(s, d); }

// The power is costly, and its result depends on the two bytes only: computed once per pair.
uint32_t SoftLightValue(uint32_t s, uint32_t d) {
  static const std::array<uint8_t, 65536> table = [] {
    std::array<uint8_t, 65536> t{};
    for (uint32_t source = 0; source < 256; ++source) {
      // The exponent falls from about 1.99 at source 0 to 1 at 127 and 128, then to about 0.5 at
      // 255. On a base in 0..1, an exponent above 1 darkens and one below 1 lightens.
      const float exponent =
          source < 128 ? static_cast<float>(255 - source) * 0.0078125f : 128.0f / static_cast<float>(source);
      for (uint32_t dest = 0; dest < 256; ++dest) {
        const float base = static_cast<float>(dest) / 255.0f;
        const float power = static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
        // Truncated, not rounded: source 0 over dest 128 gives about 64.6, stored as 64.
        t[source * 256 + dest] = static_cast<uint8_t>(static_cast<int32_t>(power * 255.0f));
      }
    }
    return t;
  }();
  return table[s * 256 + d];
}

// The source picks the side here: s = 200, d = 100 screens, 2 * (300 - 78) - 255 = 189, where
// Overlay gives 156.
uint32_t HardLightValue(uint32_t s, uint32_t d) { return std::min<uint32_t>(LightMix(s, d, s), 255); }

// A black source gives d, a white one 255 - d.
uint32_t ExclusionValue(uint32_t s, uint32_t d) { return s + d - 2 * s * d / 255; }

// Value must return 0..255, because its result indexes a 256-byte row of the multiply table. The
// destination's alpha is kept whatever the mode.
template <uint32_t (*Value)(uint32_t, uint32_t)>
void BlendMode(ILayer* dst, int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
               int32_t opacity) {
  if (opacity <= 0) return;
  const uint8_t* byOpacity = TableRow(blit::ClampLevel(opacity));
  blit::Blit(dst, x, y, w, h, src, sx, sy, [=](uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      // Source alpha 128 at opacity 128 gives a = 16384 / 255 = 64.
      const uint32_t a = byOpacity[s[i] >> 24];
      if (a == 0) continue;
      const uint8_t* ta = TableRow(a);
      const uint8_t* tinv = TableRow(255 - a);
      uint32_t out = d[i] & kAlpha;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t dc = blit::Byte(d[i], shift);
        const uint32_t r = Value(blit::Byte(s[i], shift), dc);
        // The two shares add up to at most 255, so no carry reaches the next byte. With a = 64, r
        // = 200, dc = 100: 50 + 74 = 124. Both products are truncated, so even r equal to dc can
        // come out one lower.
        out |= static_cast<uint32_t>(ta[r] + tinv[dc]) << shift;
      }
      d[i] = out;
    }
  });
}

}  // namespace

void ILayer::Multiply(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                      int32_t opacity) {
  BlendMode<MultiplyValue>(this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::Difference(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                        int32_t opacity) {
  BlendMode<DifferenceValue>(this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::Screen(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy, int32_t opacity) {
  BlendMode<ScreenValue>(this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::Overlay(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy, int32_t opacity) {
  BlendMode<OverlayValue>(this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::ColorDodge(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                        int32_t opacity) {
  BlendMode<ColorDodgeValue>(this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::ColorBurn(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                       int32_t opacity) {
  BlendMode<ColorBurnValue>(this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::Darken(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy, int32_t opacity) {
  BlendMode<DarkenValue>(this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::Lighten(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy, int32_t opacity) {
  BlendMode<LightenValue>(this, x, y, w, h, src, sx, sy, opacity);
}

// The first pixel that needs the value table builds it, while both layers are locked.
void ILayer::SoftLight(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                       int32_t opacity) {
  BlendMode<SoftLightValue>(this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::HardLight(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                       int32_t opacity) {
  BlendMode<HardLightValue>(this, x, y, w, h, src, sx, sy, opacity);
}

void ILayer::Exclusion(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                       int32_t opacity) {
  BlendMode<ExclusionValue>(this, x, y, w, h, src, sx, sy, opacity);
}
