// The twirl of the screen picture around its centre: each pixel at offset (dx, dy) from the centre
// takes its colour from the point turned by the angle k / distance, so that the middle turns most.
// The turn of a pixel depends only on its distance, so one sine and cosine serve the four pixels
// (+-dx, +-dy), and those of (qx, qy) serve (qy, qx) as well. The turns of the quarter screen are
// worked out first into a table; the pixels are then drawn row by row in the output's memory order,
// on a processor with AVX2 eight at a time.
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

// A turn as the pixel pass reads it: the cosine in the low 16 bits, the sine in the high 16 bits,
// so that one 16-bit multiply-add gives dx*C + dy*S.
uint32_t Pack(Turn turn);
Turn Unpack(uint32_t packed);

// The table of the quarter screen's turns: qx 0..640 along a row, qy 0..360 down; rows
// kTurnStride entries apart (whole vectors of eight).
constexpr int32_t kTurnColumns = kCentreX + 1;
constexpr int32_t kTurnRows = kCentreY + 1;
constexpr int32_t kTurnStride = (kTurnColumns + 7) / 8 * 8;
constexpr int32_t kTurnTableSize = kTurnRows * kTurnStride;

// Fills table[qy * kTurnStride + qx] with Pack(TurnAt(k, qx, qy)) for the whole quarter; the same
// numbers as TurnAt, faster where it can be.
void QuarterTurns(int32_t k, uint32_t* table);
// The same without the vector form (for the tests' comparison).
void QuarterTurnsScalar(int32_t k, uint32_t* table);

// Draws the source twirled by the strength into the output: strength 0 copies it unchanged; any
// other takes, for each pixel of the 1280 x 720 screen, the blue, green and red bytes of its turned
// point (clamped to the screen) and keeps the output's alpha. Only pixels inside both layers are
// read and written; a layer cannot be twirled onto itself.
void Draw(ILayer* source, ILayer* output, int32_t strength);

// One row of the output (offset dy from the centre, `width` pixels from x 0), from the packed turns
// of its |dy| (indexed by |dx|): each pixel's turned point, clamped to (0..right, 0..bottom), read
// from `first` (the source's row 0) with rows `pitch` pixels apart.
struct RowJob {
  const uint32_t* turns;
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
