// The operations that change one layer in place: per-pixel rules, clipping and locking.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "graphics/layer.h"
#include "layer_test_layers.h"

namespace {

using OneOp = std::function<void(ILayer& layer, int32_t x, int32_t y, int32_t w, int32_t h)>;
// The lambda captures nothing, so the text passed in has to use the parameter names x, y, w and h
// as they stand, and further arguments must be constants.
#define OP1(call) [](ILayer& layer, int32_t x, int32_t y, int32_t w, int32_t h) { layer.call; }

// The low bits hold y * 256 + x, so positions stay distinct while x is below 256: (3, 2) gives
// 0x5A000203. A pixel moved to a wrong place shows up as a mismatch.
uint32_t Background(int32_t x, int32_t y) { return 0x5A000000u + static_cast<uint32_t>(y * 256 + x); }

struct PixelCase {
  const char* what;
  OneOp op;
  uint32_t d, expected;
};

// d: alpha 0x80, R 0x20, G 0x40, B 0x60.
constexpr uint32_t D = 0x80204060u;

TEST(OneLayerRules, EachOperationOnPixels) {
  // The expected values fix the rounding too. HalfBlendColor gives red 16 + 127 = 143 (0x8F).
  // White turns into gray 254 because the weights add up to 1023 and 1023 × 255 >> 10 is 254. In
  // the tint by alpha 64, red is T(191, 32) + T(64, 255) = 23 + 64 = 87 (0x57).
  const PixelCase cases[] = {
      {"HalfBlendColor", OP1(HalfBlendColor(x, y, w, h, 0x00FF8001u)), D, 0x808F6030u},
      {"HalfBlendColor 0 is HalfDarken", OP1(HalfBlendColor(x, y, w, h, 0)), D, 0x80102030u},
      {"HalfDarken", OP1(HalfDarken(x, y, w, h)), 0x80FFFFFFu, 0x807F7F7Fu},
      {"Invert", OP1(Invert(x, y, w, h)), D, 0x80DFBF9Fu},
      {"Grayscale of white gives 254", OP1(Grayscale(x, y, w, h)), 0xFFFFFFFFu, 0xFFFEFEFEu},
      {"Grayscale of green gives 149", OP1(Grayscale(x, y, w, h)), 0x8000FF00u, 0x80959595u},
      // (117 × 0x78 + 600 × 0x56 + 306 × 0x34) >> 10 = 79
      {"Grayscale weights", OP1(Grayscale(x, y, w, h)), 0x12345678u, 0x124F4F4Fu},
      {"Sepia of white", OP1(Sepia(x, y, w, h)), 0xFFFFFFFFu, 0xFFEFC790u},
      // y = 149: T(240, 149), T(200, 149), T(145, 149)
      {"Sepia of green", OP1(Sepia(x, y, w, h)), 0x8000FF00u, 0x808C7454u},
      {"ClearRect", OP1(ClearRect(x, y, w, h)), D, 0u},
      {"FillRect flag 0 sets the colour and keeps alpha", OP1(FillRect(x, y, w, h, 0x00FF0000u, 0)), D, 0x80FF0000u},
      {"FillRect flag 0 ignores the colour's top byte", OP1(FillRect(x, y, w, h, 0x11FF0000u, 0)), D, 0x80FF0000u},
      {"FillRect flag 1 with 0 makes transparent black", OP1(FillRect(x, y, w, h, 0, 1)), D, 0u},
      {"FillRect flag 1 writes the alpha", OP1(FillRect(x, y, w, h, 0x80FF0000u, 1)), 0xFF000000u, 0x80FF0000u},
      {"FillRect flag 7 writes the whole colour", OP1(FillRect(x, y, w, h, 0x01020304u, 7)), D, 0x01020304u},
      {"BlendColor alpha 0 does nothing", OP1(BlendColor(x, y, w, h, 0x00FF8001u)), D, D},
      {"BlendColor alpha 255 fills and keeps alpha", OP1(BlendColor(x, y, w, h, 0xFFFF8001u)), D, 0x80FF8001u},
      // T(191, c) + T(64, colour.c)
      {"BlendColor alpha 64 tints", OP1(BlendColor(x, y, w, h, 0x40FF8001u)), D, 0x80574F47u},
      {"BlendColor black darkens", OP1(BlendColor(x, y, w, h, 0x40000000u)), D, 0x80172F47u},
      {"SetAlphaRect uses the low byte", OP1(SetAlphaRect(x, y, w, h, 0x1234u)), D, 0x34204060u},
      {"HalveAlpha", OP1(HalveAlpha(x, y, w, h)), 0xFF204060u, 0x7F204060u},
  };
  for (const PixelCase& c : cases) {
    for (const Kind kind : {Kind::kBottomUp, Kind::kTopDown}) {
      SCOPED_TRACE(std::string(c.what) + ", " + KindName(kind));
      // 19 pixels on each of two rows at (2, 1) in a 23 × 4 layer.
      auto layer = MakeLayer(kind, 23, 4);
      // Two untouched columns remain on either side and one row above and below, so a write that
      // runs past an edge of the rectangle is caught.
      const auto inside = [](int32_t x, int32_t y) { return x >= 2 && x < 21 && y >= 1 && y < 3; };
      Fill(*layer, [&](int32_t x, int32_t y) { return inside(x, y) ? c.d : Background(x, y); });
      c.op(*layer, 2, 1, 19, 2);
      for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 23; ++x) {
          ASSERT_EQ(Get(*layer, x, y), inside(x, y) ? c.expected : Background(x, y)) << x << ", " << y;
        }
      }
      if (kind == Kind::kTopDown) {
        EXPECT_TRUE(static_cast<TopDownLayer&>(*layer).PaddingIntact());
      }
    }
  }
}

// The frame tests loop over this list, so a one-layer operation has to be entered here to be
// checked for empty rectangles and failed locks. The arguments must make it reach its lock.
// BlendColor appears twice because alpha 255 fills while 0x40 mixes.
std::vector<std::pair<const char*, OneOp>> AllOneLayerOps() {
  return {
      {"HalfBlendColor", OP1(HalfBlendColor(x, y, w, h, 0x00FF8001u))},
      {"HalfDarken", OP1(HalfDarken(x, y, w, h))},
      {"Invert", OP1(Invert(x, y, w, h))},
      {"Grayscale", OP1(Grayscale(x, y, w, h))},
      {"Sepia", OP1(Sepia(x, y, w, h))},
      {"ClearRect", OP1(ClearRect(x, y, w, h))},
      {"FillRect", OP1(FillRect(x, y, w, h, 0x12345678u, 1))},
      {"BlendColor", OP1(BlendColor(x, y, w, h, 0x40FF8001u))},
      {"BlendColor 255", OP1(BlendColor(x, y, w, h, 0xFFFF8001u))},
      {"SetAlphaRect", OP1(SetAlphaRect(x, y, w, h, 3))},
      {"HalveAlpha", OP1(HalveAlpha(x, y, w, h))},
  };
}

TEST(OneLayerFrame, EmptyOrOutsideRectanglesChangeNothingAndLockNothing) {
  struct Rect {
    int32_t x, y, w, h;
  };
  // In a 5 × 3 layer these are zero and negative sizes, then rectangles that begin just past the
  // right or bottom edge (x = 5, y = 3) or end exactly at the left or top one (-2 + 2 = 0, -4 + 4
  // = 0). The last has an x whose negation does not fit int32_t.
  const Rect rects[] = {{0, 0, 0, 2}, {0, 0, 2, 0},  {0, 0, -1, 2}, {5, 0, 2, 2},
                        {0, 3, 2, 2}, {-2, 0, 2, 2}, {0, -4, 2, 4}, {std::numeric_limits<int32_t>::min(), 0, 9, 1}};
  for (const auto& [name, op] : AllOneLayerOps()) {
    for (const Rect& r : rects) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(r.x) + ", " + std::to_string(r.y) + " size " +
                   std::to_string(r.w) + " x " + std::to_string(r.h));
      TopDownLayer layer(5, 3);
      Fill(layer, [](int32_t x, int32_t y) { return 0x80204060u + static_cast<uint32_t>(x + y); });
      const std::vector<uint32_t> before = Pixels(layer);
      op(layer, r.x, r.y, r.w, r.h);
      EXPECT_EQ(Pixels(layer), before);
      // The rectangle has to be found empty before the layer is locked.
      EXPECT_EQ(layer.locks, 0);
    }
  }
}

TEST(OneLayerFrame, RectanglesAreClippedToTheLayerAndLockedOnce) {
  struct Rect {
    int32_t x, y, w, h;
  };
  // In turn: cut to columns 0 and 1 and rows 0 and 1, cut to columns 3 and 4 and rows 1 and 2,
  // larger than the layer on all sides, and wholly inside.
  const Rect rects[] = {{-2, -1, 4, 3}, {3, 1, 9, 9}, {-5, -5, 50, 50}, {1, 1, 2, 1}};
  for (const Rect& r : rects) {
    for (const Kind kind : {Kind::kBottomUp, Kind::kTopDown}) {
      SCOPED_TRACE(std::to_string(r.x) + ", " + std::to_string(r.y) + " size " + std::to_string(r.w) + " x " +
                   std::to_string(r.h) + ", " + KindName(kind));
      auto layer = MakeLayer(kind, 5, 3);
      Fill(*layer, Background);
      layer->FillRect(r.x, r.y, r.w, r.h, 0x01020304u, 1);
      for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
          // Uses the rectangle as requested: the loops only visit pixels of the layer, and that
          // does the clipping here.
          const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
          ASSERT_EQ(Get(*layer, x, y), inside ? 0x01020304u : Background(x, y)) << x << ", " << y;
        }
      }
      if (kind == Kind::kTopDown) {
        auto& topDown = static_cast<TopDownLayer&>(*layer);
        EXPECT_TRUE(topDown.PaddingIntact());
        // One lock serves the whole rectangle, not one per row.
        EXPECT_EQ(topDown.locks, 1);
        EXPECT_EQ(topDown.held, 0);
      }
    }
  }
}

TEST(OneLayerFrame, AFailedLockDrawsNothing) {
  for (const auto& [name, op] : AllOneLayerOps()) {
    SCOPED_TRACE(name);
    TopDownLayer layer(5, 3);
    Fill(layer, Background);
    layer.failLock = true;
    op(layer, 0, 0, 5, 3);
    // The refused attempt is counted too, so an operation that returned before trying to lock
    // would fail here.
    EXPECT_EQ(layer.locks, 1);
    EXPECT_EQ(layer.held, 0);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 5; ++x) ASSERT_EQ(layer.At(x, y), Background(x, y));
    }
  }
}

TEST(OneLayerFrame, ClearEmptiesTheWholeLayer) {
  for (const Kind kind : {Kind::kBottomUp, Kind::kTopDown}) {
    auto layer = MakeLayer(kind, 4, 3);
    Fill(*layer, Background);
    layer->Clear();
    for (uint32_t pixel : Pixels(*layer)) EXPECT_EQ(pixel, 0u) << KindName(kind);
  }
  // With no columns there is nothing to clear, and Clear has to return before it locks.
  TopDownLayer empty(0, 3);
  empty.Clear();
  EXPECT_EQ(empty.locks, 0);
}

}  // namespace
