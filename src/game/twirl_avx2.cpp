// The twirl's vector forms. The turns four distances at a time: sine and cosine in double
// precision, from the angle reduced by a three-part pi / 2 and the minimax polynomials of Cephes on
// [-pi/4, pi/4], which agree with the C library to an ulp or two (the tests compare every
// distance); truncated times 256 as the scalar form. The turned points eight pixels at a time.
// Compiled for the default processor and chosen at run time.
#include <climits>
#include <cstdint>

#include "game/twirl.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define AVX2_FUNCTION __attribute__((target("avx2")))

namespace twirl {
namespace {

// pi / 2 in three parts, each short enough that its product with the quadrant number is exact.
constexpr double kHalfPi1 = 1.57079625129699707031e+00;
constexpr double kHalfPi2 = 7.54978941586159635335e-08;
constexpr double kHalfPi3 = 5.39030285815811905290e-15;
constexpr double kTwoOverPi = 0.636619772367581343076;

constexpr double kSin[6] = {1.58962301576546568060e-10,  -2.50507477628578072866e-8, 2.75573136213857245213e-6,
                            -1.98412698295895385996e-4, 8.33333333332211858878e-3,  -1.66666666666666307295e-1};
constexpr double kCos[6] = {-1.13585365213876817300e-11, 2.08757008419747316778e-9, -2.75573141792967388112e-7,
                            2.48015872888517045348e-5,   -1.38888888888730564116e-3, 4.16666666666665929218e-2};

bool HasAvx2() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

AVX2_FUNCTION inline __m256d Poly(__m256d z, const double* c) {
  __m256d r = _mm256_set1_pd(c[0]);
  for (int i = 1; i < 6; ++i) r = _mm256_add_pd(_mm256_mul_pd(r, z), _mm256_set1_pd(c[i]));
  return r;
}

AVX2_FUNCTION void SinCos(__m256d a, __m256d* sine, __m256d* cosine) {
  const __m256d q =
      _mm256_round_pd(_mm256_mul_pd(a, _mm256_set1_pd(kTwoOverPi)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  __m256d x = _mm256_sub_pd(a, _mm256_mul_pd(q, _mm256_set1_pd(kHalfPi1)));
  x = _mm256_sub_pd(x, _mm256_mul_pd(q, _mm256_set1_pd(kHalfPi2)));
  x = _mm256_sub_pd(x, _mm256_mul_pd(q, _mm256_set1_pd(kHalfPi3)));
  const __m256d z = _mm256_mul_pd(x, x);
  const __m256d s = _mm256_add_pd(x, _mm256_mul_pd(_mm256_mul_pd(x, z), Poly(z, kSin)));
  const __m256d c = _mm256_add_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(_mm256_set1_pd(0.5), z)),
                                  _mm256_mul_pd(_mm256_mul_pd(z, z), Poly(z, kCos)));
  // The quadrant (q mod 4): odd ones swap sine and cosine; sine is negative in quadrants 2 and 3,
  // cosine in 1 and 2.
  const __m256i quadrant = _mm256_cvtepi32_epi64(_mm_and_si128(_mm256_cvtpd_epi32(q), _mm_set1_epi32(3)));
  const __m256i one = _mm256_set1_epi64x(1), two = _mm256_set1_epi64x(2);
  const __m256d swap = _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(quadrant, one), one));
  const __m256i sineNegative = _mm256_cmpeq_epi64(_mm256_and_si256(quadrant, two), two);
  const __m256i cosineNegative = _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_add_epi64(quadrant, one), two), two);
  const __m256d signBit = _mm256_set1_pd(-0.0);
  *sine = _mm256_xor_pd(_mm256_blendv_pd(s, c, swap), _mm256_and_pd(_mm256_castsi256_pd(sineNegative), signBit));
  *cosine = _mm256_xor_pd(_mm256_blendv_pd(c, s, swap), _mm256_and_pd(_mm256_castsi256_pd(cosineNegative), signBit));
}

AVX2_FUNCTION void Turns(int32_t k, int32_t qy, int32_t first, int32_t count, int32_t* sines, int32_t* cosines) {
  const __m256d kk = _mm256_set1_pd(k);
  const __m256d yy = _mm256_set1_pd(static_cast<double>(qy) * qy);
  const __m256d tiny = _mm256_set1_pd(0.000001);
  const __m256d scale = _mm256_set1_pd(256.0);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const double qx = first + i;
    const __m256d x = _mm256_set_pd(qx + 3, qx + 2, qx + 1, qx);
    const __m256d distance = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x, x), yy));
    __m256d sine, cosine;
    SinCos(_mm256_div_pd(kk, _mm256_add_pd(distance, tiny)), &sine, &cosine);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sines + i), _mm256_cvttpd_epi32(_mm256_mul_pd(sine, scale)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cosines + i), _mm256_cvttpd_epi32(_mm256_mul_pd(cosine, scale)));
  }
  for (; i < count; ++i) {
    const Turn turn = TurnAt(k, first + i, qy);
    sines[i] = turn.s;
    cosines[i] = turn.c;
  }
}

AVX2_FUNCTION void Row(const RowJob& job) {
  const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i centreX = _mm256_set1_epi32(kCentreX), centreY = _mm256_set1_epi32(kCentreY);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i right = _mm256_set1_epi32(job.right), bottom = _mm256_set1_epi32(job.bottom);
  const __m256i dy = _mm256_set1_epi32(job.dy);
  const __m256i pitch = _mm256_set1_epi32(static_cast<int32_t>(job.pitch));
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  alignas(32) int32_t places[kWidth];  // each pixel's turned point, as an offset from the source's row 0
  int32_t x = 0;
  // Blocks of eight never straddle the centre column (640 is a multiple of 8): left of it the
  // distances fall, right of it they rise.
  for (; x + 8 <= job.width; x += 8) {
    __m256i s, c;
    if (x >= kCentreX) {
      s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(job.sines + (x - kCentreX)));
      c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(job.cosines + (x - kCentreX)));
    } else {
      const int32_t nearest = kCentreX - (x + 7);
      s = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(job.sines + nearest)), reverse);
      c = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(job.cosines + nearest)),
                                      reverse);
    }
    const __m256i dx = _mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(x), steps), centreX);
    __m256i fromX = _mm256_add_epi32(
        centreX, _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(dx, c), _mm256_mullo_epi32(dy, s)), 8));
    __m256i fromY = _mm256_add_epi32(
        centreY, _mm256_srai_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(dy, c), _mm256_mullo_epi32(dx, s)), 8));
    fromX = _mm256_min_epi32(_mm256_max_epi32(fromX, zero), right);
    fromY = _mm256_min_epi32(_mm256_max_epi32(fromY, zero), bottom);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(places + x),
                        _mm256_add_epi32(_mm256_mullo_epi32(fromY, pitch), fromX));
  }
  // The reads one by one: the processor's gather instruction is slower than plain loads on many
  // processors (and on those with the gather data-sampling mitigation, much slower).
  for (int32_t i = 0; i < x; ++i) {
    job.out[i] = (job.out[i] & 0xFF000000u) | (job.first[places[i]] & 0x00FFFFFFu);
  }
  // The tail (an output narrower than the screen), pixel by pixel.
  TwirlRowScalar(job, x);
}

}  // namespace

bool TurnsOfRowAvx2(int32_t k, int32_t qy, int32_t first, int32_t count, int32_t* sines, int32_t* cosines) {
  if (!HasAvx2()) return false;
  Turns(k, qy, first, count, sines, cosines);
  return true;
}

bool TwirlRowAvx2(const RowJob& job) {
  // The gather takes 32-bit offsets: a source whose rows lie further apart is read pixel by pixel.
  if (!HasAvx2() || job.pitch > INT32_MAX / kHeight || job.pitch < -(INT32_MAX / kHeight)) return false;
  Row(job);
  return true;
}

}  // namespace twirl

#else

namespace twirl {
bool TurnsOfRowAvx2(int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*) { return false; }
bool TwirlRowAvx2(const RowJob&) { return false; }
}  // namespace twirl

#endif
