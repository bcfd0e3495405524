// The twirl of the screen picture: the table of turns against the C library's,
// every pixel of the screen written once from a turned point inside the picture, strength 0 as a
// plain copy, chosen points against the rule written out here, and layers smaller or larger than
// the screen.
#include "effects/twirl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/dib.h"

namespace {

uint32_t Pixel(ILayer& layer, int32_t x, int32_t y) {
  uint32_t pixel;
  std::memcpy(&pixel, layer.GetPixelAddress(x, y), 4);
  return pixel;
}

void SetPixel(ILayer& layer, int32_t x, int32_t y, uint32_t pixel) {
  std::memcpy(layer.GetPixelAddress(x, y), &pixel, 4);
}

// A picture whose colour names its place: x in the low 11 bits, y in the next 10 (alpha 0xFF).
uint32_t Place(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(y) << 11 | static_cast<uint32_t>(x); }

void FillPlaces(CDIB& layer) {
  for (int32_t y = 0; y < layer.GetHeight(); ++y) {
    for (int32_t x = 0; x < layer.GetWidth(); ++x) SetPixel(layer, x, y, Place(x, y));
  }
}

// The rule, written out for one pixel: the place its colour comes from.
std::pair<int32_t, int32_t> TurnedPlace(int32_t strength, int32_t x, int32_t y) {
  const int32_t dx = x - 640, dy = y - 360;
  const double angle = 4.0 * strength / (std::sqrt(double(dx) * dx + double(dy) * dy) + 0.000001);
  const auto s = static_cast<int32_t>(std::sin(angle) * 256), c = static_cast<int32_t>(std::cos(angle) * 256);
  return {std::clamp(640 + ((dx * c + dy * s) >> 8), 0, 1279), std::clamp(360 + ((dy * c - dx * s) >> 8), 0, 719)};
}

// The table's turns against the C library's for every distance of the quarter (its mirrored half
// included), at every strength the spiral command runs through and some beyond, either way round.
TEST(Twirl, QuarterTurnsEqualTheLibrarysForEveryDistance) {
  std::vector<uint32_t> fast(twirl::kTurnTableSize), plain(twirl::kTurnTableSize);
  std::vector<int32_t> strengths;
  for (int32_t strength = 1; strength <= 180; ++strength) strengths.push_back(strength);
  for (const int32_t strength : {-1, -30, -180, 500, 1024, 1025}) strengths.push_back(strength);
  for (const int32_t strength : strengths) {
    const int32_t k = 4 * strength;
    twirl::QuarterTurns(k, fast.data());
    twirl::QuarterTurnsScalar(k, plain.data());
    for (int32_t qy = 0; qy <= 360; ++qy) {
      for (int32_t qx = 0; qx <= 640; ++qx) {
        const size_t at = static_cast<size_t>(qy) * twirl::kTurnStride + qx;
        const double angle = k / (std::sqrt(double(qx) * qx + double(qy) * qy) + 0.000001);
        const auto s = static_cast<int32_t>(std::sin(angle) * 256), c = static_cast<int32_t>(std::cos(angle) * 256);
        const twirl::Turn turn = twirl::Unpack(fast[at]);
        ASSERT_TRUE(turn.s == s && turn.c == c) << "strength " << strength << " at " << qx << ", " << qy;
        ASSERT_EQ(fast[at], plain[at]) << "strength " << strength << " at " << qx << ", " << qy;
      }
    }
  }
}

// Rows worked out eight pixels at a time against pixel by pixel, on a picture stored either way up
// and an output narrower than the screen (a tail of single pixels).
TEST(Twirl, RowsWorkedOutEightAtATimeEqualThePlainRows) {
  std::vector<uint32_t> turns(twirl::kTurnTableSize);
  std::vector<uint32_t> picture(1280 * 720);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u);
  for (const int32_t strength : {30, 180}) {
    twirl::QuarterTurns(4 * strength, turns.data());
    for (const int32_t dy : {-360, -1, 0, 5, 359}) {
      const uint32_t* row = &turns[static_cast<size_t>(dy < 0 ? -dy : dy) * twirl::kTurnStride];
      for (const bool upsideDown : {false, true}) {
        for (const int32_t width : {1280, 1277}) {
          std::vector<uint32_t> fast(1280, 0x40ABCDEFu), plain(1280, 0x40ABCDEFu);
          const uint32_t* first = upsideDown ? &picture[719 * 1280] : &picture[0];
          const intptr_t pitch = upsideDown ? -1280 : 1280;
          twirl::TwirlRow({row, dy, width, 1279, 719, first, pitch, fast.data()});
          twirl::TwirlRowScalar({row, dy, width, 1279, 719, first, pitch, plain.data()});
          ASSERT_EQ(fast, plain) << strength << " " << dy << " " << upsideDown << " " << width;
        }
      }
    }
  }
}

TEST(Twirl, EveryPixelComesFromItsTurnedPlaceAndKeepsItsAlpha) {
  CDIB source, output;
  source.Create(1280, 720);
  output.Create(1280, 720);
  FillPlaces(source);
  for (const int32_t strength : {180, 30, -30}) {
    SCOPED_TRACE("strength " + std::to_string(strength));
    // A colour no place has, so that a pixel left unwritten shows.
    output.FillRect(0, 0, 1280, 720, 0x40FFFFFFu, 1);
    twirl::Draw(&source, &output, strength);
    for (int32_t y = 0; y < 720; ++y) {
      for (int32_t x = 0; x < 1280; ++x) {
        const auto [fromX, fromY] = TurnedPlace(strength, x, y);
        ASSERT_EQ(Pixel(output, x, y), 0x40000000u | (Place(fromX, fromY) & 0x00FFFFFFu)) << x << ", " << y;
      }
    }
  }
  // Chosen points: the centre and near it (turned most), the corners (clamped), far out.
  output.FillRect(0, 0, 1280, 720, 0xFF000000u, 1);
  twirl::Draw(&source, &output, 180);
  EXPECT_EQ(Pixel(output, 0, 0), Place(TurnedPlace(180, 0, 0).first, TurnedPlace(180, 0, 0).second));
  EXPECT_NE(Pixel(output, 650, 360), Place(650, 360)) << "near the centre the picture turns";
}

TEST(Twirl, StrengthZeroIsAPlainCopy) {
  CDIB source, output;
  source.Create(1280, 720);
  output.Create(1280, 720);
  FillPlaces(source);
  output.FillRect(0, 0, 1280, 720, 0x12345678u, 1);
  twirl::Draw(&source, &output, 0);
  for (int32_t y = 0; y < 720; y += 7) {
    for (int32_t x = 0; x < 1280; x += 5) ASSERT_EQ(Pixel(output, x, y), Place(x, y)) << x << ", " << y;
  }
}

// Layers other than the screen's size: only their own pixels are written and read; a larger
// output keeps what lies beyond the screen.
TEST(Twirl, StaysInsideLayersOfOtherSizes) {
  CDIB source, small, large;
  source.Create(1280, 720);
  FillPlaces(source);
  small.Create(300, 200);
  small.FillRect(0, 0, 300, 200, 0x40FFFFFFu, 1);
  twirl::Draw(&source, &small, 180);
  EXPECT_EQ(Pixel(small, 0, 0), 0x40000000u | (Place(TurnedPlace(180, 0, 0).first, TurnedPlace(180, 0, 0).second) & 0xFFFFFF));
  EXPECT_EQ(Pixel(small, 299, 199),
            0x40000000u | (Place(TurnedPlace(180, 299, 199).first, TurnedPlace(180, 299, 199).second) & 0xFFFFFF));
  large.Create(1300, 740);
  large.FillRect(0, 0, 1300, 740, 0x40FFFFFFu, 1);
  twirl::Draw(&source, &large, 180);
  EXPECT_EQ(Pixel(large, 1290, 10), 0x40FFFFFFu);
  EXPECT_EQ(Pixel(large, 10, 730), 0x40FFFFFFu);
  // A smaller source: the turned points are clamped to it.
  CDIB tiny;
  tiny.Create(2, 2);
  FillPlaces(tiny);
  CDIB output;
  output.Create(1280, 720);
  twirl::Draw(&tiny, &output, 30);
  for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {640, 360}, {1279, 719}}) {
    const uint32_t colour = Pixel(output, x, y) & 0x00FFFFFFu;
    EXPECT_TRUE(colour == (Place(0, 0) & 0xFFFFFF) || colour == (Place(1, 0) & 0xFFFFFF) ||
                colour == (Place(0, 1) & 0xFFFFFF) || colour == (Place(1, 1) & 0xFFFFFF))
        << x << ", " << y;
  }
}

}  // namespace
