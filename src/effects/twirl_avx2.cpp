// The twirl's vector forms, compiled for the default processor and chosen at run time.
//
// The turns eight distances at a time, in single precision: the angle from the reciprocal square
// root and one Newton step, reduced by a two-part pi to [-pi/2, pi/2] (so that only the sign of
// sine and cosine depends on the multiple taken off), and near-minimax polynomials there. That is
// far from the double-precision sine and cosine the turn is defined by, but only the truncation of
// 256 times them counts: where the single-precision value lies further from a whole number than its
// error can reach, both truncate alike; the few that lie nearer are worked out again exactly.
//
// The pixels eight at a time: the turned point from one 16-bit multiply-add per coordinate, the
// colours read one by one, the output's alpha blended back in.
#include <climits>
#include <cstdint>

#include "effects/twirl.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define AVX2_FUNCTION __attribute__((target("avx2")))
#define AVX2_FMA_FUNCTION __attribute__((target("avx2,fma")))

namespace twirl {
namespace {

// The error of 256 x the single-precision sine or cosine against the double-precision one is at
// most kErrorPerRadian x |angle| + kErrorBase. The reciprocal square root instruction is good to
// 1.5 x 2^-12, so after one Newton step the reciprocal distance is off by at most 2.0 x 10^-7 and
// its roundings (below 10^-7); the angle rounds twice more and leaves out the square of
// 10^-6 / distance: below 4.1 x 10^-7 of itself in all. The reduction rounds twice (below
// 1.2 x 10^-7), the polynomials are good to 3 x 10^-8 and round to about 1.5 x 10^-7. The margins
// lie well above those sums (the largest errors seen, at strengths -200 to 1024, are under a third
// of them).
constexpr float kErrorPerRadian = 256 * 6.0e-7f;
constexpr float kErrorBase = 256 * 5.0e-7f;
// Beyond this (strength 1024) the turns are worked out one by one; the game never goes near it.
constexpr int32_t kLargestFilteredK = 4096;

// pi in two parts: the float nearest it and the float nearest the rest.
constexpr float kPi1 = 3.14159274101257324f;
constexpr float kPi2 = -8.74227800037e-8f;
constexpr float kOneOverPi = 0.318309886183790671538f;
// Added to a number below 2^22 in size, rounds it to a whole number held in the low bits.
constexpr float kRoundingMagic = 12582912.0f;  // 1.5 x 2^23

// 256 x sine = 256x + x^3 S(x^2) and 256 x cosine = 256 - 128x^2 + x^4 C(x^2) on [-pi/2, pi/2],
// fitted to Chebyshev nodes (highest power first).
constexpr float kSine[4] = {256 * 2.634756391811781e-6f, 256 * -1.9822739488631103e-4f, 256 * 8.333242135096938e-3f,
                            256 * -1.6666665963821187e-1f};
constexpr float kCosine[4] = {256 * -2.654606580541278e-7f, 256 * 2.478608243994947e-5f,
                              256 * -1.3888812551246983e-3f, 256 * 4.166666607830638e-2f};

bool HasAvx2() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

bool HasFma() {
  static const bool available = __builtin_cpu_supports("fma");
  return available;
}

AVX2_FMA_FUNCTION inline __m256 Polynomial(const float (&c)[4], __m256 z) {
  __m256 p = _mm256_fmadd_ps(_mm256_set1_ps(c[0]), z, _mm256_set1_ps(c[1]));
  p = _mm256_fmadd_ps(p, z, _mm256_set1_ps(c[2]));
  return _mm256_fmadd_ps(p, z, _mm256_set1_ps(c[3]));
}

// The packed turns of eight distances, and the lanes that must be worked out again.
struct TurnVector {
  __m256i packed;
  int unsettled;
};

// `squares` holds the distances squared (whole numbers below 2^24, so exact). A lane of square 0
// (the centre) comes out as not a number and so unsettled.
AVX2_FMA_FUNCTION inline TurnVector TurnsOf(__m256 k, __m256 squares) {
  // Newton's step r += r (1/2 - n r^2 / 2), written so that only the small correction rounds.
  const __m256 r0 = _mm256_rsqrt_ps(squares);
  const __m256 halfSquares = _mm256_mul_ps(_mm256_set1_ps(0.5f), squares);
  const __m256 r =
      _mm256_fmadd_ps(r0, _mm256_fnmadd_ps(_mm256_mul_ps(halfSquares, r0), r0, _mm256_set1_ps(0.5f)), r0);
  // k / (d + e) = k r / (1 + e r), near enough k r - k e r^2.
  const __m256 angle =
      _mm256_fnmadd_ps(_mm256_mul_ps(_mm256_mul_ps(k, _mm256_set1_ps(0.000001f)), r), r, _mm256_mul_ps(k, r));
  const __m256 magic = _mm256_set1_ps(kRoundingMagic);
  const __m256 rounded = _mm256_fmadd_ps(angle, _mm256_set1_ps(kOneOverPi), magic);
  const __m256 multiple = _mm256_sub_ps(rounded, magic);
  __m256 x = _mm256_fnmadd_ps(multiple, _mm256_set1_ps(kPi1), angle);
  x = _mm256_fnmadd_ps(multiple, _mm256_set1_ps(kPi2), x);
  const __m256 z = _mm256_mul_ps(x, x);
  // An odd multiple of pi taken off turns both signs: the multiple's lowest bit lies at the bottom
  // of the rounded sum.
  const __m256 sign = _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_castps_si256(rounded), 31));
  const __m256 sine = _mm256_xor_ps(
      _mm256_fmadd_ps(_mm256_mul_ps(x, z), Polynomial(kSine, z), _mm256_mul_ps(x, _mm256_set1_ps(256.0f))), sign);
  const __m256 cosine = _mm256_xor_ps(_mm256_fmadd_ps(_mm256_mul_ps(z, z), Polynomial(kCosine, z),
                                                      _mm256_fnmadd_ps(_mm256_set1_ps(128.0f), z, _mm256_set1_ps(256.0f))),
                                      sign);
  // Settled where both lie further from a whole number than the margin (a comparison with not a
  // number fails).
  const __m256 absolute = _mm256_set1_ps(-0.0f);
  const __m256 margin =
      _mm256_fmadd_ps(_mm256_andnot_ps(absolute, angle), _mm256_set1_ps(kErrorPerRadian), _mm256_set1_ps(kErrorBase));
  const __m256 sineOff = _mm256_andnot_ps(absolute, _mm256_sub_ps(sine, _mm256_round_ps(sine, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)));
  const __m256 cosineOff =
      _mm256_andnot_ps(absolute, _mm256_sub_ps(cosine, _mm256_round_ps(cosine, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)));
  const int unsettled = _mm256_movemask_ps(_mm256_cmp_ps(_mm256_min_ps(sineOff, cosineOff), margin, _CMP_NGE_UQ));
  const __m256i packed =
      _mm256_blend_epi16(_mm256_cvttps_epi32(cosine), _mm256_slli_epi32(_mm256_cvttps_epi32(sine), 16), 0xAA);
  return TurnVector{packed, unsettled};
}

AVX2_FMA_FUNCTION void Turns(int32_t k, int32_t qy, int32_t from, uint32_t* row) {
  const __m256 kk = _mm256_set1_ps(static_cast<float>(k));
  const __m256 qx = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(from)), _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7));
  // The squares step on by 16 qx + 64 from one vector to the next.
  __m256 squares = _mm256_fmadd_ps(qx, qx, _mm256_set1_ps(static_cast<float>(qy * qy)));
  __m256 step = _mm256_fmadd_ps(_mm256_set1_ps(16.0f), qx, _mm256_set1_ps(64.0f));
  for (int32_t x = from; x < kTurnStride; x += 8) {
    const TurnVector turns = TurnsOf(kk, squares);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), turns.packed);
    for (int unsettled = turns.unsettled; unsettled != 0; unsettled &= unsettled - 1) {
      const int lane = __builtin_ctz(static_cast<unsigned>(unsettled));
      row[x + lane] = Pack(TurnAt(k, x + lane, qy));
    }
    squares = _mm256_add_ps(squares, step);
    step = _mm256_add_ps(step, _mm256_set1_ps(128.0f));
  }
}

// What every block of a row needs, held apart from the job: stores to the output could otherwise
// be taken to change the job, and each of these would be read again after every block.
struct RowSetup {
  const int* first;
  uint32_t* out;
  __m256i right;
  __m256i bottom;
  __m256i pitch;
};

// Eight pixels of a row from x on, from their packed turns and offsets (see Row).
AVX2_FUNCTION inline void EightPixels(const RowSetup& row, int32_t x, __m256i turns, __m256i acrossPair,
                                      __m256i downPair) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i fromX = _mm256_add_epi32(_mm256_set1_epi32(kCentreX), _mm256_srai_epi32(_mm256_madd_epi16(acrossPair, turns), 8));
  __m256i fromY = _mm256_add_epi32(_mm256_set1_epi32(kCentreY), _mm256_srai_epi32(_mm256_madd_epi16(downPair, turns), 8));
  fromX = _mm256_min_epi32(_mm256_max_epi32(fromX, zero), row.right);
  fromY = _mm256_min_epi32(_mm256_max_epi32(fromY, zero), row.bottom);
  // The reads one by one: the processor's gather instruction is no faster than plain loads on
  // some processors, much slower on others (those with the gather data-sampling mitigation).
  alignas(32) int32_t places[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(places), _mm256_add_epi32(_mm256_mullo_epi32(fromY, row.pitch), fromX));
  // Put together in registers: eight small stores read back as one vector cannot be forwarded.
  const int* first = row.first;
  const __m256i colour = _mm256_setr_epi32(first[places[0]], first[places[1]], first[places[2]], first[places[3]],
                                           first[places[4]], first[places[5]], first[places[6]], first[places[7]]);
  auto* out = reinterpret_cast<__m256i*>(row.out + x);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  _mm256_storeu_si256(out, _mm256_blendv_epi8(colour, _mm256_loadu_si256(out), alpha));
}

AVX2_FUNCTION void Row(const RowJob& job) {
  const RowSetup row{reinterpret_cast<const int*>(job.first), job.out, _mm256_set1_epi32(job.right),
                     _mm256_set1_epi32(job.bottom), _mm256_set1_epi32(static_cast<int32_t>(job.pitch))};
  const uint32_t* turns = job.turns;
  const int32_t width = job.width;
  const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i centreX = _mm256_set1_epi32(kCentreX);
  // Each pixel's offsets as 16-bit pairs against the packed (cosine, sine): (dx, dy) gives
  // dx*C + dy*S, (dy, -dx) gives dy*C - dx*S. Stepped 16 bits at a time, so no carry crosses.
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i acrossPair = _mm256_blend_epi16(_mm256_sub_epi32(lanes, centreX), _mm256_set1_epi32(job.dy * 65536), 0xAA);
  __m256i downPair = _mm256_blend_epi16(_mm256_set1_epi32(job.dy), _mm256_slli_epi32(_mm256_sub_epi32(centreX, lanes), 16), 0xAA);
  const __m256i acrossStep = _mm256_set1_epi32(8), downStep = _mm256_set1_epi32(-8 * 65536);
  // Blocks of eight never straddle the centre column (640 is a multiple of 8): left of it the
  // distances fall, right of it they rise.
  int32_t x = 0;
  for (; x + 8 <= width && x < kCentreX; x += 8) {
    const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(turns + (kCentreX - 7 - x)));
    EightPixels(row, x, _mm256_permutevar8x32_epi32(left, reverse), acrossPair, downPair);
    acrossPair = _mm256_add_epi16(acrossPair, acrossStep);
    downPair = _mm256_add_epi16(downPair, downStep);
  }
  for (; x + 8 <= width; x += 8) {
    EightPixels(row, x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(turns + (x - kCentreX))), acrossPair, downPair);
    acrossPair = _mm256_add_epi16(acrossPair, acrossStep);
    downPair = _mm256_add_epi16(downPair, downStep);
  }
  // The tail (an output narrower than the screen), pixel by pixel.
  TwirlRowScalar(job, x);
}

}  // namespace

bool TurnsFromAvx2(int32_t k, int32_t qy, int32_t from, uint32_t* row) {
  if (!HasAvx2() || !HasFma() || k > kLargestFilteredK || k < -kLargestFilteredK) return false;
  Turns(k, qy, from, row);
  return true;
}

bool TwirlRowAvx2(const RowJob& job) {
  // The points are 32-bit offsets: a source whose rows lie further apart is read pixel by pixel.
  if (!HasAvx2() || job.pitch > INT32_MAX / kHeight || job.pitch < -(INT32_MAX / kHeight)) return false;
  Row(job);
  return true;
}

}  // namespace twirl

#else

namespace twirl {
bool TurnsFromAvx2(int32_t, int32_t, int32_t, uint32_t*) { return false; }
bool TwirlRowAvx2(const RowJob&) { return false; }
}  // namespace twirl

#endif
