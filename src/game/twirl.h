// The twirl of the screen picture around its centre: each pixel at offset (dx, dy) from the centre
// takes its colour from the point turned by the angle k / distance, so that the middle turns most.
// The turn of a pixel depends only on its distance, so one sine and cosine serve the four pixels
// (+-dx, +-dy); on a processor with AVX2 they are worked out four distances at a time, and the
// turned points eight pixels at a time.
#pragma once
#include <cstdint>

#include "graphics/layer.h"

namespace twirl {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kCentreX = kWidth / 2;
constexpr int32_t kCentreY = kHeight / 2;

// The turn at a distance: sine and cosine of the angle, times 256, truncated toward zero.
struct Turn {
  int32_t s;
  int32_t c;
};

// The turn of the pixels at offsets (+-qx, +-qy) for k = 4 x strength: the angle is
// k / (distance + 0.000001) radians.
Turn TurnAt(int32_t k, int32_t qx, int32_t qy);

// TurnAt for qx = 0 .. count - 1 at one qy, into sines[qx] and cosines[qx]; the same numbers,
// faster where it can be.
void TurnsOfRow(int32_t k, int32_t qy, int32_t count, int32_t* sines, int32_t* cosines);
// The same without the vector form (for the tests' comparison).
void TurnsOfRowScalar(int32_t k, int32_t qy, int32_t count, int32_t* sines, int32_t* cosines);

// Draws the source twirled by the strength into the output: strength 0 copies it unchanged; any
// other takes, for each pixel of the 1280 x 720 screen, the blue, green and red bytes of its turned
// point (clamped to the screen) and keeps the output's alpha. Only pixels inside both layers are
// read and written; a layer cannot be twirled onto itself.
void Draw(ILayer* source, ILayer* output, int32_t strength);

// One row of the output (offset dy from the centre, `width` pixels from x 0), from the turns of its
// distance: each pixel's turned point, clamped to (0..right, 0..bottom), read from `first` (the
// source's row 0) with rows `pitch` pixels apart.
struct RowJob {
  const int32_t* sines;
  const int32_t* cosines;
  int32_t dy;
  int32_t width;
  int32_t right;
  int32_t bottom;
  const uint32_t* first;
  intptr_t pitch;
  uint32_t* out;
};
void TwirlRow(const RowJob& job);
// The row's pixels from x `from` on, one by one.
void TwirlRowScalar(const RowJob& job, int32_t from = 0);

}  // namespace twirl
