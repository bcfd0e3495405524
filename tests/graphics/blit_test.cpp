// The operations that combine two layers: their per-pixel rules on single pixel pairs, on both
// row orders, and the frame around them: clipping, locking, empty rectangles, missing sources.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "graphics/layer.h"
#include "layer_test_layers.h"

namespace {

using TwoOp =
    std::function<void(ILayer& dst, int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy)>;
// As the lambda captures nothing, the call can only use the parameter names and constants. It may
// name src twice, which is how the CrossFade entries further down pass one layer as both sources.
#define OP(call) \
  [](ILayer& dst, int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy) { dst.call; }

// Background of the destination and source outside the pixels a case sets.
uint32_t DstBackground(int32_t x, int32_t y) { return 0x11000000u + static_cast<uint32_t>(y * 256 + x); }
// The top bytes 0x11 and 0x99 tell which layer a stray pixel came from and the low bits tell its
// position: (3, 1) is 0x11000103 in the destination and 0x99000103 in the source.
uint32_t SrcBackground(int32_t x, int32_t y) { return 0x99000000u + static_cast<uint32_t>(y * 256 + x); }

// A case runs on a row of 19 equal pairs (whole vector blocks and tails), at (2, 1) in a 23 × 3
// destination from (1, 1) in a 21 × 2 source; everything else must stay as it was.
constexpr int32_t kRun = 19;

struct PairCase {
  const char* what;
  TwoOp op;
  uint32_t d, s, expected;
};

// Each entry is the destination's row order followed by the source's. In the mixed pairs the rows
// of the two layers run in opposite directions.
const Kind kKinds[][2] = {{Kind::kBottomUp, Kind::kBottomUp},
                          {Kind::kTopDown, Kind::kTopDown},
                          {Kind::kBottomUp, Kind::kTopDown},
                          {Kind::kTopDown, Kind::kBottomUp}};

// Draws one case and compares the whole destination, not just the run. A failed ASSERT_EQ returns
// from this function only, so the caller goes on with the remaining cases and row orders.
void RunPairCase(const PairCase& c, Kind dstKind, Kind srcKind) {
  SCOPED_TRACE(std::string(c.what) + ", " + KindName(dstKind) + " from " + KindName(srcKind));
  auto dst = MakeLayer(dstKind, 23, 3);
  auto src = MakeLayer(srcKind, 21, 2);
  // Columns 0, 1, 21 and 22 and rows 0 and 2 keep the background, which puts a guard on each side
  // of the run.
  Fill(*dst, [&](int32_t x, int32_t y) { return y == 1 && x >= 2 && x < 2 + kRun ? c.d : DstBackground(x, y); });
  Fill(*src, [&](int32_t x, int32_t y) { return y == 1 && x >= 1 && x < 1 + kRun ? c.s : SrcBackground(x, y); });
  const std::vector<uint32_t> srcBefore = Pixels(*src);
  // The run starts at column 2 in the destination but at column 1 in the source, so mixing up the
  // two offsets would pull background into the result.
  c.op(*dst, 2, 1, kRun, 1, src.get(), 1, 1);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 23; ++x) {
      const bool inside = y == 1 && x >= 2 && x < 2 + kRun;
      ASSERT_EQ(Get(*dst, x, y), inside ? c.expected : DstBackground(x, y)) << "at " << x << ", " << y;
    }
  }
  EXPECT_EQ(Pixels(*src), srcBefore);
  // The cast is unchecked and relies on MakeLayer returning a TopDownLayer for kTopDown.
  if (dstKind == Kind::kTopDown) {
    EXPECT_TRUE(static_cast<TopDownLayer&>(*dst).PaddingIntact());
  }
}

// d: alpha 0x80, R 0x20, G 0x40, B 0x60; s: alpha 0x40, R 0xC0, G 0x80, B 0x10.
constexpr uint32_t D = 0x80204060u;
// Each byte differs from the one in the same place in D, so a copied channel can be told from a
// kept one.
constexpr uint32_t S = 0x40C08010u;

TEST(TwoLayerRules, EachOperationOnPixelPairs) {
  // T(k, p) is k × p / 255 rounded down, and mix(k, p, q) is T(k, p) + T(255 - k, q). Each product
  // is truncated on its own, so a result can fall below the exact blend: in "Over between", red is
  // T(102, 192) + T(153, 32) = 76 + 19 = 95 (0x5F), where the unrounded sum is 96. In "OverOpacity
  // 200 between" the weights 80 and 120 add up to the opacity instead of 255, so the colour
  // darkens while the alpha stays that of Over.
  const PairCase cases[] = {
      {"Copy flag 1 copies the whole pixel", OP(Copy(x, y, w, h, src, sx, sy, 1)), D, S, S},
      {"Copy flag 0 keeps the destination alpha", OP(Copy(x, y, w, h, src, sx, sy, 0)), D, S, 0x80C08010u},
      {"Copy flag 2 keeps the destination alpha", OP(Copy(x, y, w, h, src, sx, sy, 2)), D, S, 0x80C08010u},

      {"AlphaBlend alpha 0 leaves it", OP(AlphaBlend(x, y, w, h, src, sx, sy)), D, 0x00C08010u, D},
      {"AlphaBlend alpha 255 copies the colour", OP(AlphaBlend(x, y, w, h, src, sx, sy)), D, 0xFFC08010u, 0x80C08010u},
      // mix(64, s, d): R T(64,192)+T(191,32) = 48+23, G 32+47, B 4+71
      {"AlphaBlend alpha 64 mixes", OP(AlphaBlend(x, y, w, h, src, sx, sy)), D, S, 0x80474F4Bu},

      {"TransparentCopy alpha 0 leaves it", OP(TransparentCopy(x, y, w, h, src, sx, sy)), D, 0x00C08010u, D},
      {"TransparentCopy alpha 1 copies", OP(TransparentCopy(x, y, w, h, src, sx, sy)), D, 0x01C08010u, 0x01C08010u},
      {"CopyAlpha", OP(CopyAlpha(x, y, w, h, src, sx, sy)), D, S, 0x40204060u},

      {"BlendOpacity 0 does nothing", OP(BlendOpacity(x, y, w, h, src, sx, sy, 0, 1)), D, S, D},
      {"BlendOpacity -5 does nothing", OP(BlendOpacity(x, y, w, h, src, sx, sy, -5, 1)), D, S, D},
      {"BlendOpacity 255 copies whole pixels even with flag 0", OP(BlendOpacity(x, y, w, h, src, sx, sy, 255, 0)), D, S,
       S},
      {"BlendOpacity 300 copies whole pixels", OP(BlendOpacity(x, y, w, h, src, sx, sy, 300, 0)), D, S, S},
      {"BlendOpacity 100 flag 0 keeps alpha", OP(BlendOpacity(x, y, w, h, src, sx, sy, 100, 0)), D, S, 0x805E5840u},
      // alpha mix(100, 0x40, 0x80) = 25 + 77 = 0x66
      {"BlendOpacity 100 flag 1 mixes alpha", OP(BlendOpacity(x, y, w, h, src, sx, sy, 100, 1)), D, S, 0x665E5840u},

      {"AlphaBlendOpacity 0 does nothing", OP(AlphaBlendOpacity(x, y, w, h, src, sx, sy, 0)), D, S, D},
      {"AlphaBlendOpacity 255 is AlphaBlend", OP(AlphaBlendOpacity(x, y, w, h, src, sx, sy, 255)), D, S, 0x80474F4Bu},
      {"AlphaBlendOpacity 1000 is AlphaBlend", OP(AlphaBlendOpacity(x, y, w, h, src, sx, sy, 1000)), D, S, 0x80474F4Bu},
      // a = T(128, 255) = 128
      {"AlphaBlendOpacity 128 of an opaque source", OP(AlphaBlendOpacity(x, y, w, h, src, sx, sy, 128)), D, 0xFFC08010u,
       0x806F5F37u},
      // a = T(128, 64) = 32
      {"AlphaBlendOpacity 128 of alpha 64", OP(AlphaBlendOpacity(x, y, w, h, src, sx, sy, 128)), D, S, 0x80334755u},
      // a = T(128, 1) = 0
      {"AlphaBlendOpacity scaled to 0 leaves it", OP(AlphaBlendOpacity(x, y, w, h, src, sx, sy, 128)), D, 0x01C08010u,
       D},

      {"ColorKeyCopy key colour leaves it (key alpha ignored)", OP(ColorKeyCopy(x, y, w, h, src, sx, sy, 0x12C08010u)),
       D, S, D},
      {"ColorKeyCopy other colour copies it", OP(ColorKeyCopy(x, y, w, h, src, sx, sy, 0x00C08011u)), D, S,
       0x80C08010u},
      {"ColorKeyBlend key colour leaves it", OP(ColorKeyBlend(x, y, w, h, src, sx, sy, 0xFFC08010u)), D, S, D},
      {"ColorKeyBlend other colour blends", OP(ColorKeyBlend(x, y, w, h, src, sx, sy, 0)), D, S, 0x80474F4Bu},
      {"AlphaFromColorKey key colour", OP(AlphaFromColorKey(x, y, w, h, src, sx, sy, 0xC08010u, 0x7F010203u)), D, S,
       0x7F010203u},
      {"AlphaFromColorKey other colour", OP(AlphaFromColorKey(x, y, w, h, src, sx, sy, 0xC08011u, 0x7F010203u)), D, S,
       0u},

      {"Over source alpha 0 leaves it", OP(Over(x, y, w, h, src, sx, sy)), D, 0x00C08010u, D},
      {"Over source alpha 255 copies", OP(Over(x, y, w, h, src, sx, sy)), D, 0xFFC08010u, 0xFFC08010u},
      {"Over a transparent destination copies", OP(Over(x, y, w, h, src, sx, sy)), 0x00204060u, S, S},
      {"Over an opaque destination stays opaque", OP(Over(x, y, w, h, src, sx, sy)), 0xFF204060u, S, 0xFF474F4Bu},
      // oa = 128 + T(64, 127) = 159, k = 255 * 64 / 159 = 102
      {"Over between", OP(Over(x, y, w, h, src, sx, sy)), D, S, 0x9F5F593Fu},
      // oa = 254 + T(1, 1) = 254, k = 255 / 254 = 1: the colour loses T(254, c) against c
      {"Over source 1 onto destination 254", OP(Over(x, y, w, h, src, sx, sy)), 0xFE204060u, 0x01C08010u, 0xFE1F3F5Fu},
      // oa = 1 + T(254, 254) = 254, k = 255
      {"Over source 254 onto destination 1", OP(Over(x, y, w, h, src, sx, sy)), 0x01204060u, 0xFEC08010u, 0xFEC08010u},

      {"OverOpacity on an opaque destination ignores the opacity", OP(OverOpacity(x, y, w, h, src, sx, sy, 10)),
       0xFF204060u, S, 0xFF474F4Bu},
      {"OverOpacity on a transparent destination copies", OP(OverOpacity(x, y, w, h, src, sx, sy, 10)), 0x00204060u, S,
       S},
      // k = 200 * 64 / 159 = 80; c = T(80, s) + T(120, d)
      {"OverOpacity 200 between", OP(OverOpacity(x, y, w, h, src, sx, sy, 200)), D, S, 0x9F4B4632u},
      {"OverOpacity 300 is Over", OP(OverOpacity(x, y, w, h, src, sx, sy, 300)), D, S, 0x9F5F593Fu},
      {"OverOpacity -10 weighs both colours by 0", OP(OverOpacity(x, y, w, h, src, sx, sy, -10)), D, S, 0x9F000000u},

      {"AlphaToGray", OP(AlphaToGray(x, y, w, h, src, sx, sy)), D, S, 0xFF404040u},
      {"CopyInverted keeps the destination alpha", OP(CopyInverted(x, y, w, h, src, sx, sy)), D, S, 0x803F7FEFu},

      {"ScaleAlpha negative does nothing", OP(ScaleAlpha(x, y, w, h, src, sx, sy, -0.5f)), D, S, D},
      {"ScaleAlpha not a number does nothing",
       OP(ScaleAlpha(x, y, w, h, src, sx, sy, std::numeric_limits<float>::quiet_NaN())), D, S, D},
      {"ScaleAlpha 1.0 is CopyAlpha", OP(ScaleAlpha(x, y, w, h, src, sx, sy, 1.0f)), D, 0xFFC08010u, 0xFF204060u},
      {"ScaleAlpha 0.5 of 65 truncates to 32", OP(ScaleAlpha(x, y, w, h, src, sx, sy, 0.5f)), D, 0x41C08010u,
       0x20204060u},
      // 180 × 0.65f in single precision is 116.99999, truncated to 116
      {"ScaleAlpha is single precision", OP(ScaleAlpha(x, y, w, h, src, sx, sy, 0.65f)), D, 0xB4C08010u, 0x74204060u},
      {"ScaleAlpha 0 clears the alpha", OP(ScaleAlpha(x, y, w, h, src, sx, sy, 0.0f)), D, S, 0x00204060u},

      {"CopyAlphaOpacity -1 does nothing", OP(CopyAlphaOpacity(x, y, w, h, src, sx, sy, -1)), D, S, D},
      {"CopyAlphaOpacity 0 clears the alpha", OP(CopyAlphaOpacity(x, y, w, h, src, sx, sy, 0)), D, S, 0x00204060u},
      {"CopyAlphaOpacity 255 is CopyAlpha", OP(CopyAlphaOpacity(x, y, w, h, src, sx, sy, 255)), D, S, 0x40204060u},
      {"CopyAlphaOpacity 128: T(128, 64) = 32", OP(CopyAlphaOpacity(x, y, w, h, src, sx, sy, 128)), D, S, 0x20204060u},

      {"AddAlpha", OP(AddAlpha(x, y, w, h, src, sx, sy)), D, S, 0xC0204060u},
      {"AddAlpha caps at 255", OP(AddAlpha(x, y, w, h, src, sx, sy)), D, 0x80C08010u, 0xFF204060u},
      {"MultiplyAlpha: T(128, 64) = 32", OP(MultiplyAlpha(x, y, w, h, src, sx, sy)), D, S, 0x20204060u},
      {"MultiplyAlpha leaves alpha 0", OP(MultiplyAlpha(x, y, w, h, src, sx, sy)), 0x00204060u, 0xFFC08010u,
       0x00204060u},
      {"AddAlphaOpacity -1 does nothing", OP(AddAlphaOpacity(x, y, w, h, src, sx, sy, -1)), D, S, D},
      {"AddAlphaOpacity 100: 128 + T(100, 64)", OP(AddAlphaOpacity(x, y, w, h, src, sx, sy, 100)), D, S, 0x99204060u},
      {"AddAlphaOpacity 255 is AddAlpha", OP(AddAlphaOpacity(x, y, w, h, src, sx, sy, 255)), D, 0x80C08010u,
       0xFF204060u},
  };
  for (const PairCase& c : cases) {
    for (const auto& kinds : kKinds) RunPairCase(c, kinds[0], kinds[1]);
  }
}

// CrossFade reads its second source at the destination's own position, not the source's.
TEST(TwoLayerRules, CrossFadeMixesTheSourceWithTheSecondSource) {
  // Between the two ends, level is the share of the source out of 255 and the rest comes from the
  // second source; the destination's old pixels take no part in the mix.
  struct Case {
    const char* what;
    int32_t level;
    uint32_t expected;
  };
  constexpr uint32_t B = 0x10FF0080u;
  // At level 100 the alpha is T(100, 64) + T(155, 16) = 25 + 9 = 34 (0x22) and red is T(100, 192)
  // + T(155, 255) = 75 + 155 = 230 (0xE6). Level 0 keeps the destination as it was; it does not
  // copy the second source.
  const Case cases[] = {
      {"level 0 leaves the destination", 0, D},
      {"level -3 leaves the destination", -3, D},
      {"level 255 copies the source", 255, S},
      {"level 999 copies the source", 999, S},
      // all four bytes: mix(100, s, b)
      {"level 100 mixes all four bytes", 100, 0x22E63253u},
  };
  for (const Case& c : cases) {
    for (const auto& kinds : kKinds) {
      SCOPED_TRACE(std::string(c.what) + ", " + KindName(kinds[0]));
      auto dst = MakeLayer(kinds[0], 6, 4);
      auto src = MakeLayer(kinds[1], 5, 5);
      auto second = MakeLayer(kinds[1], 6, 4);
      Fill(*dst, [](int32_t x, int32_t y) { return x >= 2 && x < 5 && y >= 1 && y < 3 ? D : DstBackground(x, y); });
      Fill(*src, [](int32_t x, int32_t y) { return x < 3 && y >= 2 && y < 4 ? S : SrcBackground(x, y); });
      // The second source holds B only where the destination's rectangle lies. Read at the
      // source's corner (0, 2) instead, it would supply 0xAAAAAAAA and spoil the mix.
      Fill(*second, [](int32_t x, int32_t y) { return x >= 2 && x < 5 && y >= 1 && y < 3 ? B : 0xAAAAAAAAu; });
      dst->CrossFade(2, 1, 3, 2, src.get(), 0, 2, c.level, second.get());
      for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
          const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
          ASSERT_EQ(Get(*dst, x, y), inside ? c.expected : DstBackground(x, y)) << x << ", " << y;
        }
      }
    }
  }
}

// Larger rectangles on random pictures, every combination of row orders, against the rules.
TEST(TwoLayerRules, RectanglesOnRandomPicturesInEitherRowOrder) {
  struct Case {
    const char* what;
    TwoOp op;
    std::function<uint32_t(uint32_t d, uint32_t s)> rule;
  };
  const Case cases[] = {
      {"Copy", OP(Copy(x, y, w, h, src, sx, sy, 1)), [](uint32_t, uint32_t s) { return s; }},
      {"AlphaBlend", OP(AlphaBlend(x, y, w, h, src, sx, sy)), rule::AlphaBlend},
      {"AlphaBlendOpacity 77", OP(AlphaBlendOpacity(x, y, w, h, src, sx, sy, 77)),
       [](uint32_t d, uint32_t s) { return rule::AlphaBlendOpacity(d, s, 77); }},
      {"Over", OP(Over(x, y, w, h, src, sx, sy)), rule::Over},
      {"OverOpacity 150", OP(OverOpacity(x, y, w, h, src, sx, sy, 150)),
       [](uint32_t d, uint32_t s) { return rule::OverOpacity(d, s, 150); }},
  };
  // One seeded generator feeds all the pictures, so a failing pixel comes back on the next run,
  // but adding or moving a case changes the pictures of the cases after it.
  std::mt19937 random(5);
  for (const Case& c : cases) {
    for (const auto& kinds : kKinds) {
      SCOPED_TRACE(std::string(c.what) + ", " + KindName(kinds[0]) + " from " + KindName(kinds[1]));
      auto dst = MakeLayer(kinds[0], 40, 9);
      auto src = MakeLayer(kinds[1], 37, 11);
      Fill(*dst, [&](int32_t, int32_t) { return RandomPixel(random); });
      Fill(*src, [&](int32_t, int32_t) { return RandomPixel(random); });
      const std::vector<uint32_t> before = Pixels(*dst);
      // The source block spans columns 1 to 33 and rows 4 to 9, and both rectangles lie inside
      // their layers, so nothing is clipped. A width of 33 leaves a remainder after blocks of 4, 8
      // or 16 pixels.
      c.op(*dst, 3, 2, 33, 6, src.get(), 1, 4);
      for (int32_t y = 0; y < 9; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
          // Pixels gives the picture row by row, 40 pixels each, in the same coordinates as Get
          // whatever the row order.
          const uint32_t d = before[static_cast<size_t>(y) * 40 + x];
          const bool inside = x >= 3 && x < 36 && y >= 2 && y < 8;
          // The source of (x, y) is (1 + x - 3, 4 + y - 2), which is (x - 2, y + 2).
          ASSERT_EQ(Get(*dst, x, y), inside ? c.rule(d, Get(*src, x - 2, y + 2)) : d) << x << ", " << y;
        }
      }
    }
  }
}

// Runs of key-coloured source pixels between blended ones, whatever their alpha.
TEST(TwoLayerRules, ColorKeyBlendLeavesExactlyTheKeyPixels) {
  constexpr uint32_t kKey = 0x00123456u;
  std::mt19937 random(9);
  for (const auto& kinds : kKinds) {
    SCOPED_TRACE(std::string(KindName(kinds[0])) + " from " + KindName(kinds[1]));
    auto dst = MakeLayer(kinds[0], 37, 3);
    auto src = MakeLayer(kinds[1], 37, 3);
    Fill(*dst, [&](int32_t, int32_t) { return RandomPixel(random); });
    // Row 0 has the key in columns 0 to 10 and 22 to 32, row 1 in 11 to 21 and 33 to 36. The
    // switches at columns 11, 22 and 33 fall inside blocks of 4, 8 or 16 pixels. The random alpha
    // is kept on key pixels.
    Fill(*src, [&](int32_t x, int32_t y) {
      const uint32_t pixel = RandomPixel(random);
      return (x / 11 + y) % 2 == 0 ? (pixel & 0xFF000000u) | kKey : pixel;
    });
    const std::vector<uint32_t> before = Pixels(*dst);
    // The key is passed with alpha 0xAA, which the comparison has to ignore just as it ignores the
    // alpha of the source pixels.
    dst->ColorKeyBlend(0, 0, 37, 3, src.get(), 0, 0, 0xAA000000u | kKey);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 37; ++x) {
        const uint32_t d = before[static_cast<size_t>(y) * 37 + x], s = Get(*src, x, y);
        // Decides by the source pixel itself and not by the stripe, so a random pixel that happens
        // to equal the key gets the right expectation too.
        ASSERT_EQ(Get(*dst, x, y), (s & 0x00FFFFFFu) == kKey ? d : rule::AlphaBlend(d, s)) << x << ", " << y;
      }
    }
  }
}

// A whole-width copy between layers of the same width and row order is one block; between
// layers of different widths or orders it goes row by row. Both put each row in its place.
TEST(TwoLayerRules, CopyPlacesEveryRow) {
  for (const auto& kinds : kKinds) {
    // Width 7 equals the destination's; 9 forces the row-by-row way even when the row orders
    // agree.
    for (const int32_t srcWidth : {7, 9}) {
      SCOPED_TRACE(std::string(KindName(kinds[0])) + " from " + KindName(kinds[1]) + ", width " +
                   std::to_string(srcWidth));
      auto dst = MakeLayer(kinds[0], 7, 6);
      auto src = MakeLayer(kinds[1], srcWidth, 6);
      // The top byte is the row plus 1 and the low byte the column, so no source pixel is 0 and a
      // misplaced row is noticed: (3, 2) is 0x03000003.
      Fill(*src,
           [](int32_t x, int32_t y) { return 0x01000000u * static_cast<uint32_t>(y + 1) + static_cast<uint32_t>(x); });
      dst->Copy(0, 1, 7, 4, src.get(), 0, 2, 1);
      for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
          // Destination row y takes source row y + 1, as the copy goes from row 2 to row 1. The
          // destination was never filled, so the 0 expected in rows 0 and 5 relies on a new layer
          // starting out as zeros.
          ASSERT_EQ(Get(*dst, x, y), y >= 1 && y < 5 ? Get(*src, x, y + 1) : 0u) << x << ", " << y;
        }
      }
    }
  }
}

// Every two-layer operation, called so that it would change the destination.
struct NamedOp {
  const char* name;
  TwoOp op;
};

std::vector<NamedOp> AllTwoLayerOps() {
  return {
      {"Copy 1", OP(Copy(x, y, w, h, src, sx, sy, 1))},
      {"Copy 0", OP(Copy(x, y, w, h, src, sx, sy, 0))},
      {"AlphaBlend", OP(AlphaBlend(x, y, w, h, src, sx, sy))},
      {"TransparentCopy", OP(TransparentCopy(x, y, w, h, src, sx, sy))},
      {"CopyAlpha", OP(CopyAlpha(x, y, w, h, src, sx, sy))},
      {"BlendOpacity", OP(BlendOpacity(x, y, w, h, src, sx, sy, 100, 1))},
      {"BlendOpacity 255", OP(BlendOpacity(x, y, w, h, src, sx, sy, 255, 1))},
      {"AlphaBlendOpacity", OP(AlphaBlendOpacity(x, y, w, h, src, sx, sy, 100))},
      {"AlphaBlendOpacity 255", OP(AlphaBlendOpacity(x, y, w, h, src, sx, sy, 255))},
      {"Multiply", OP(Multiply(x, y, w, h, src, sx, sy, 255))},
      {"Difference", OP(Difference(x, y, w, h, src, sx, sy, 255))},
      {"Screen", OP(Screen(x, y, w, h, src, sx, sy, 255))},
      {"Overlay", OP(Overlay(x, y, w, h, src, sx, sy, 255))},
      {"ColorDodge", OP(ColorDodge(x, y, w, h, src, sx, sy, 255))},
      {"ColorBurn", OP(ColorBurn(x, y, w, h, src, sx, sy, 255))},
      {"Darken", OP(Darken(x, y, w, h, src, sx, sy, 255))},
      {"Lighten", OP(Lighten(x, y, w, h, src, sx, sy, 255))},
      {"SoftLight", OP(SoftLight(x, y, w, h, src, sx, sy, 255))},
      {"HardLight", OP(HardLight(x, y, w, h, src, sx, sy, 255))},
      {"Exclusion", OP(Exclusion(x, y, w, h, src, sx, sy, 255))},
      {"ScaleAlpha", OP(ScaleAlpha(x, y, w, h, src, sx, sy, 0.5f))},
      {"ScaleAlpha 1", OP(ScaleAlpha(x, y, w, h, src, sx, sy, 1.0f))},
      {"CopyAlphaOpacity", OP(CopyAlphaOpacity(x, y, w, h, src, sx, sy, 100))},
      {"CopyAlphaOpacity 255", OP(CopyAlphaOpacity(x, y, w, h, src, sx, sy, 255))},
      {"AddAlpha", OP(AddAlpha(x, y, w, h, src, sx, sy))},
      {"MultiplyAlpha", OP(MultiplyAlpha(x, y, w, h, src, sx, sy))},
      {"AddAlphaOpacity", OP(AddAlphaOpacity(x, y, w, h, src, sx, sy, 100))},
      {"AddAlphaOpacity 255", OP(AddAlphaOpacity(x, y, w, h, src, sx, sy, 255))},
      {"ColorKeyCopy", OP(ColorKeyCopy(x, y, w, h, src, sx, sy, 1))},
      {"ColorKeyBlend", OP(ColorKeyBlend(x, y, w, h, src, sx, sy, 1))},
      {"AlphaFromColorKey", OP(AlphaFromColorKey(x, y, w, h, src, sx, sy, 1, 0x12345678u))},
      {"Over", OP(Over(x, y, w, h, src, sx, sy))},
      {"OverOpacity", OP(OverOpacity(x, y, w, h, src, sx, sy, 100))},
      {"AlphaToGray", OP(AlphaToGray(x, y, w, h, src, sx, sy))},
      {"CopyInverted", OP(CopyInverted(x, y, w, h, src, sx, sy))},
      {"CrossFade", OP(CrossFade(x, y, w, h, src, sx, sy, 100, src))},
      {"CrossFade 255", OP(CrossFade(x, y, w, h, src, sx, sy, 255, src))},
  };
}

// Pictures on which every operation above changes every pixel.
void FillForChange(TopDownLayer& dst, TopDownLayer& src) {
  // The largest offset is 5 + 3 = 8 in a 6 × 4 destination and 4 × 3 + 4 = 16 in a 5 × 5 source,
  // so only the blue byte varies and the alphas stay 0x80 and 0xC0. Both are partial, which avoids
  // the alpha values at which a rule would leave the destination alone.
  Fill(dst, [](int32_t x, int32_t y) { return 0x80204060u + static_cast<uint32_t>(x + y); });
  Fill(src, [](int32_t x, int32_t y) { return 0xC0C08010u + static_cast<uint32_t>(x * 3 + y); });
}

TEST(TwoLayerFrame, EmptyOrOutsideRectanglesChangeNothingAndLockNothing) {
  struct Rect {
    int32_t x, y, w, h, sx, sy;
  };
  // The first four have a zero or negative size. The next two start just past the right and bottom
  // edges of the 6 × 4 destination, and two more end exactly at its left and top edges. Then it is
  // the source rectangle that misses, starting at 5 in a 5 × 5 layer or ending at or before 0 (-2
  // + 2 = 0, -9 + 2 = -7). The last lies so far left that adding its width still leaves it
  // negative.
  const Rect rects[] = {
      {0, 0, 0, 3, 0, 0},
      {0, 0, 3, 0, 0, 0},
      {0, 0, -2, 3, 0, 0},
      {0, 0, 3, -1, 0, 0},
      {6, 0, 2, 2, 0, 0},
      {0, 4, 2, 2, 0, 0},
      {-3, 0, 3, 2, 0, 0},
      {0, -5, 2, 5, 0, 0},
      {0, 0, 2, 2, 5, 0},
      {0, 0, 2, 2, 0, 5},
      {0, 0, 2, 2, -2, 0},
      {2, 0, 2, 2, 0, -9},
      {std::numeric_limits<int32_t>::min(), 0, 5, 2, 0, 0},
  };
  for (const NamedOp& named : AllTwoLayerOps()) {
    for (const Rect& r : rects) {
      SCOPED_TRACE(std::string(named.name) + " at " + std::to_string(r.x) + ", " + std::to_string(r.y) + " size " +
                   std::to_string(r.w) + " x " + std::to_string(r.h) + " from " + std::to_string(r.sx) + ", " +
                   std::to_string(r.sy));
      TopDownLayer dst(6, 4, "dst"), src(5, 5, "src");
      FillForChange(dst, src);
      const std::vector<uint32_t> before = Pixels(dst);
      named.op(dst, r.x, r.y, r.w, r.h, &src, r.sx, r.sy);
      EXPECT_EQ(Pixels(dst), before);
      // Both counters stay at 0, so clipping has to be settled before either layer is locked.
      EXPECT_EQ(dst.locks, 0);
      EXPECT_EQ(src.locks, 0);
    }
  }
}

TEST(TwoLayerFrame, EveryOperationLocksDestinationThenSourceAndUnlocksInReverse) {
  for (const NamedOp& named : AllTwoLayerOps()) {
    SCOPED_TRACE(named.name);
    std::vector<std::string> log;
    TopDownLayer dst(6, 4, "dst"), src(5, 5, "src");
    // Both layers write to one log, which is what makes their order relative to each other
    // visible.
    dst.log = src.log = &log;
    FillForChange(dst, src);
    const std::vector<uint32_t> before = Pixels(dst);
    named.op(dst, 1, 1, 3, 2, &src, 0, 0);
    // Without this check an operation that locked and unlocked in the right order but drew nothing
    // would pass.
    EXPECT_NE(Pixels(dst), before);  // it did draw
    // An operation given the same layer twice (CrossFade's two sources here) locks it once.
    EXPECT_EQ(log, (std::vector<std::string>{"lock dst", "lock src", "unlock src", "unlock dst"}));
  }
}

TEST(TwoLayerFrame, CrossFadeLocksTheSecondSourceLast) {
  std::vector<std::string> log;
  TopDownLayer dst(4, 4, "dst"), src(4, 4, "src"), second(4, 4, "second");
  dst.log = src.log = second.log = &log;
  // Three different layers are needed here: with src passed twice, a third lock would not appear
  // in the log.
  dst.CrossFade(0, 0, 2, 2, &src, 1, 1, 128, &second);
  EXPECT_EQ(log, (std::vector<std::string>{"lock dst", "lock src", "lock second", "unlock second", "unlock src",
                                           "unlock dst"}));
}

TEST(TwoLayerFrame, AFailedLockLeavesNothingLockedAndDrawsNothing) {
  struct Case {
    const char* what;
    bool failDst, failSrc, failSecond;
    std::vector<std::string> log;
  };
  // The expected logs contain the refused attempt but no unlock for it. When the second source
  // fails, the two locks already taken are given back in reverse, src before dst.
  const Case cases[] = {
      {"destination fails", true, false, false, {"lock dst"}},
      {"source fails", false, true, false, {"lock dst", "lock src", "unlock dst"}},
      {"second source fails", false, false, true, {"lock dst", "lock src", "lock second", "unlock src", "unlock dst"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log;
    TopDownLayer dst(4, 4, "dst"), src(4, 4, "src"), second(4, 4, "second");
    FillForChange(dst, src);
    // The log is attached and the failures are set after the pictures are filled, so the
    // preparation neither fails nor leaves entries.
    dst.log = src.log = second.log = &log;
    dst.failLock = c.failDst;
    src.failLock = c.failSrc;
    second.failLock = c.failSecond;
    const std::vector<uint32_t> before = Pixels(dst);
    dst.CrossFade(0, 0, 2, 2, &src, 1, 1, 128, &second);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(dst.held + src.held + second.held, 0);
    EXPECT_EQ(Pixels(dst), before);
  }
  // The same for an operation with one source.
  for (const NamedOp& named : AllTwoLayerOps()) {
    SCOPED_TRACE(named.name);
    TopDownLayer dst(6, 4, "dst"), src(5, 5, "src");
    FillForChange(dst, src);
    src.failLock = true;
    const std::vector<uint32_t> before = Pixels(dst);
    named.op(dst, 1, 1, 3, 2, &src, 0, 0);
    EXPECT_EQ(Pixels(dst), before);
    // The destination is locked before the source is tried, hence one lock, and it must be
    // released again after the source refuses.
    EXPECT_EQ(dst.locks, 1);
    EXPECT_EQ(dst.held, 0);
    EXPECT_EQ(src.held, 0);
  }
}

TEST(TwoLayerFrame, AMissingSourceDoesNothing) {
  for (const NamedOp& named : AllTwoLayerOps()) {
    SCOPED_TRACE(named.name);
    TopDownLayer dst(6, 4, "dst"), unused(5, 5, "src");
    FillForChange(dst, unused);
    const std::vector<uint32_t> before = Pixels(dst);
    named.op(dst, 1, 1, 3, 2, nullptr, 0, 0);
    EXPECT_EQ(Pixels(dst), before);
    // The missing source has to be noticed before the destination is locked. The CrossFade entries
    // get null for both sources, since their call names src twice.
    EXPECT_EQ(dst.locks, 0);
  }
  TopDownLayer dst(4, 4, "dst"), src(4, 4, "src");
  FillForChange(dst, src);
  const std::vector<uint32_t> before = Pixels(dst);
  // Only the second source is missing. The first one is there, yet it must not be locked either.
  dst.CrossFade(0, 0, 2, 2, &src, 0, 0, 100, nullptr);
  EXPECT_EQ(Pixels(dst), before);
  EXPECT_EQ(dst.locks + src.locks, 0);
}

// Clipping: a pixel (px, py) of the requested rectangle is drawn when it lies in the
// destination and its source pixel (sx + px - x, sy + py - y) lies in the source.
TEST(TwoLayerFrame, RectanglesAreClippedToBothLayers) {
  struct Case {
    const char* what;
    int32_t x, y, w, h, sx, sy;
  };
  // With the negative source corner, the source column is -2 + px - 1, which reaches 0 at px = 3:
  // destination columns 3 and 4 get source columns 0 and 1, and rows 2 and 3 get rows 0 and 1.
  // When both are cut on the left, destination columns 1 to 3 get source columns 0 to 2. The huge
  // size is cut to columns 2 to 5 and rows 1 to 3.
  const Case cases[] = {
      {"inside", 1, 1, 3, 2, 1, 0},
      {"past the right and bottom of the destination", 4, 2, 5, 5, 0, 0},
      {"left of and above the destination", -2, -1, 4, 3, 0, 0},
      {"source corner negative", 1, 1, 4, 3, -2, -1},
      {"past the right and bottom of the source", 0, 0, 6, 4, 3, 2},
      {"both cut on the left, the source more", -1, 0, 5, 3, -2, 0},
      {"huge size", 2, 1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 1, 1},
      {"all of the destination from a smaller source", 0, 0, 6, 5, 0, 0},
  };
  // The two layers differ in width and in height, so a bound taken from the wrong layer gives a
  // different rectangle.
  constexpr int32_t kDw = 6, kDh = 5, kSw = 5, kSh = 4;
  for (const Case& c : cases) {
    for (const auto& kinds : kKinds) {
      SCOPED_TRACE(std::string(c.what) + ", " + KindName(kinds[0]) + " from " + KindName(kinds[1]));
      auto dst = MakeLayer(kinds[0], kDw, kDh);
      auto src = MakeLayer(kinds[1], kSw, kSh);
      Fill(*dst, DstBackground);
      Fill(*src, SrcBackground);
      // Flag 1 brings over the whole source pixel, so each result tells the source position it
      // came from.
      dst->Copy(c.x, c.y, c.w, c.h, src.get(), c.sx, c.sy, 1);
      for (int32_t py = 0; py < kDh; ++py) {
        for (int32_t px = 0; px < kDw; ++px) {
          const int64_t qx = int64_t{c.sx} + px - c.x, qy = int64_t{c.sy} + py - c.y;
          // The sums are taken in 64 bits because the huge case adds 2 to the largest int32_t.
          const bool drawn = px >= c.x && int64_t{px} < int64_t{c.x} + c.w && py >= c.y &&
                             int64_t{py} < int64_t{c.y} + c.h && qx >= 0 && qx < kSw && qy >= 0 && qy < kSh;
          const uint32_t expected =
              drawn ? SrcBackground(static_cast<int32_t>(qx), static_cast<int32_t>(qy)) : DstBackground(px, py);
          ASSERT_EQ(Get(*dst, px, py), expected) << px << ", " << py;
        }
      }
      if (kinds[0] == Kind::kTopDown) {
        EXPECT_TRUE(static_cast<TopDownLayer&>(*dst).PaddingIntact());
      }
    }
  }
}

// The second source of CrossFade, read at the destination's position, cuts the rectangle too.
TEST(TwoLayerFrame, CrossFadeIsClippedToTheSecondSource) {
  TopDownLayer dst(6, 4, "dst"), src(6, 4, "src"), second(3, 2, "second");
  Fill(dst, DstBackground);
  Fill(src, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
  Fill(second, [](int32_t, int32_t) { return 0u; });
  // Asks for columns 1 to 5 and rows 0 to 3. The second source is read from (1, 0), not from its
  // corner, so only its columns 1 and 2 and its rows 0 and 1 are used.
  dst.CrossFade(1, 0, 5, 4, &src, 0, 0, 128, &second);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      // mix(128, 255, 0) = 128 in every byte
      const bool drawn = x >= 1 && x < 3 && y < 2;
      ASSERT_EQ(Get(dst, x, y), drawn ? 0x80808080u : DstBackground(x, y)) << x << ", " << y;
    }
  }
  EXPECT_TRUE(second.PaddingIntact());
}

}  // namespace
