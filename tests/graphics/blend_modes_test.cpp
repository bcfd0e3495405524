// The blend modes: each mode's value on byte pairs at their edges, and the shared frame (opacity
// guard, alpha scaled by the opacity, mix into the destination, alpha kept).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "graphics/dib.h"
#include "graphics/layer.h"
#include "layer_test_layers.h"

namespace {

using ModeOp = void (ILayer::*)(int32_t, int32_t, int32_t, int32_t, ILayer*, int32_t, int32_t, int32_t);

struct Rgb {
  uint32_t r, g, b;
};

uint32_t Pixel(uint32_t alpha, Rgb c) { return rule::Pixel(alpha, c.r, c.g, c.b); }

// Runs the mode over a 9 × 2 rectangle of equal pixels (vector widths and a tail), both row
// orders, and returns one result pixel after checking that all agree.
uint32_t RunMode(ModeOp mode, uint32_t d, uint32_t s, int32_t opacity, Kind kind) {
  auto dst = MakeLayer(kind, 9, 2);
  auto src = MakeLayer(kind, 9, 2);
  Fill(*dst, [&](int32_t, int32_t) { return d; });
  Fill(*src, [&](int32_t, int32_t) { return s; });
  ((*dst).*mode)(0, 0, 9, 2, src.get(), 0, 0, opacity);
  const uint32_t first = Get(*dst, 0, 0);
  for (uint32_t pixel : Pixels(*dst)) EXPECT_EQ(pixel, first);
  return first;
}

// With source alpha 255 and opacity 255 the factor is 255, so each colour byte becomes the
// mode's value r exactly: T(255, r) + T(0, d) = r.
TEST(BlendModes, ValueOfEachModeOnBytePairs) {
  struct Case {
    const char* what;
    ModeOp mode;
    Rgb s, d, r;
  };
  const Case cases[] = {
      {"Multiply", &ILayer::Multiply, {255, 128, 1}, {77, 255, 254}, {77, 128, 0}},
      {"Difference is d - s clamped, not |d - s|", &ILayer::Difference, {200, 100, 0}, {100, 200, 255}, {0, 100, 255}},
      {"Screen", &ILayer::Screen, {0, 255, 128}, {77, 3, 128}, {77, 255, 192}},
      // d < 128: 2sd/255; d >= 128: 2(s + d - sd/255) - 255
      {"Overlay either side of the destination's middle",
       &ILayer::Overlay,
       {200, 200, 255},
       {127, 128, 255},
       {199, 201, 255}},
      {"ColorDodge s = 255, in range, capped", &ILayer::ColorDodge, {255, 128, 200}, {0, 100, 100}, {255, 200, 255}},
      {"ColorDodge s = 0 keeps d", &ILayer::ColorDodge, {0, 0, 0}, {0, 77, 255}, {0, 77, 255}},
      {"ColorBurn s = 0, in range, floored at 0", &ILayer::ColorBurn, {0, 255, 100}, {255, 100, 100}, {0, 100, 0}},
      // 255 - floor(255 × 55 / 200) = 255 - 70
      {"ColorBurn partly", &ILayer::ColorBurn, {200, 1, 255}, {200, 254, 0}, {185, 0, 0}},
      {"Darken", &ILayer::Darken, {10, 200, 7}, {20, 100, 7}, {10, 100, 7}},
      {"Lighten", &ILayer::Lighten, {10, 200, 7}, {20, 100, 7}, {20, 200, 7}},
      // e = (255 - s) / 128 below 128, 128 / s from 128; r = (d / 255)^e × 255 truncated
      {"SoftLight at d = 100", &ILayer::SoftLight, {0, 128, 255}, {100, 100, 100}, {39, 100, 159}},
      {"SoftLight near the ends", &ILayer::SoftLight, {0, 200, 255}, {254, 1, 1}, {253, 7, 15}},
      {"SoftLight of black and white", &ILayer::SoftLight, {0, 255, 127}, {0, 0, 255}, {0, 0, 255}},
      // decided by the source this time; the largest values stay within the cap
      {"HardLight either side of the source's middle, at the cap",
       &ILayer::HardLight,
       {127, 128, 255},
       {255, 0, 255},
       {254, 1, 255}},
      {"HardLight of black", &ILayer::HardLight, {0, 0, 128}, {0, 255, 255}, {0, 0, 255}},
      {"Exclusion", &ILayer::Exclusion, {255, 128, 0}, {255, 128, 200}, {0, 128, 200}},
  };
  for (const Case& c : cases) {
    for (const Kind kind : {Kind::kBottomUp, Kind::kTopDown}) {
      SCOPED_TRACE(std::string(c.what) + ", " + KindName(kind));
      EXPECT_EQ(RunMode(c.mode, Pixel(0x33, c.d), Pixel(255, c.s), 255, kind), Pixel(0x33, c.r));
    }
  }
}

TEST(BlendModes, OpacityAndSourceAlphaScaleTheMix) {
  struct Case {
    const char* what;
    ModeOp mode;
    uint32_t sAlpha;
    int32_t opacity;
    Rgb s, d, expected;
  };
  const Case cases[] = {
      {"opacity 0 does nothing", &ILayer::Multiply, 255, 0, {255, 128, 1}, {77, 255, 254}, {77, 255, 254}},
      {"negative opacity does nothing", &ILayer::Screen, 255, -4, {255, 128, 1}, {77, 255, 254}, {77, 255, 254}},
      {"T(1, 254) = 0 leaves the pixel", &ILayer::Difference, 254, 1, {200, 100, 0}, {100, 200, 255}, {100, 200, 255}},
      {"source alpha 0 leaves the pixel", &ILayer::Darken, 0, 255, {0, 0, 0}, {100, 200, 255}, {100, 200, 255}},
      // a = T(200, 128) = 100; c = mix(100, r, d) with r = (77, 128, 0)
      {"a = T(200, 128) mixes the value in",
       &ILayer::Multiply,
       128,
       200,
       {255, 128, 1},
       {77, 255, 254},
       {76, 205, 154}},
      // a = T(255, 64) = 64; r = (0, 100, 255)
      {"a = source alpha at full opacity",
       &ILayer::Difference,
       64,
       255,
       {200, 100, 0},
       {100, 200, 255},
       {74, 174, 255}},
      {"opacity 300 counts as 255", &ILayer::Difference, 64, 300, {200, 100, 0}, {100, 200, 255}, {74, 174, 255}},
  };
  for (const Case& c : cases) {
    for (const Kind kind : {Kind::kBottomUp, Kind::kTopDown}) {
      SCOPED_TRACE(std::string(c.what) + ", " + KindName(kind));
      EXPECT_EQ(RunMode(c.mode, Pixel(0x9C, c.d), Pixel(c.sAlpha, c.s), c.opacity, kind), Pixel(0x9C, c.expected));
    }
  }
}

}  // namespace
