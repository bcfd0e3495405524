// AVX2 row workers: the SSE2 forms of blit_rows.cpp (which explains the arithmetic) on eight
// pixels at a time, and Over with AVX-512 on sixteen. Compiled for the default processor and
// chosen at run time, so every function here carries its target.
#include "graphics/blit_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "graphics/blit_frame.h"

#define AVX2_FUNCTION __attribute__((target("avx2")))
#define AVX512_FUNCTION __attribute__((target("avx512f,avx512bw")))

namespace blit {
namespace {

AVX2_FUNCTION inline __m256i AlphaMask() { return _mm256_set1_epi32(static_cast<int32_t>(kAlpha)); }

// Whether every alpha byte of the pixels is 0, or every one is 255.
AVX2_FUNCTION inline bool AllClear(__m256i pixels) { return _mm256_testz_si256(pixels, AlphaMask()) != 0; }
AVX2_FUNCTION inline bool AllOpaque(__m256i pixels) { return _mm256_testc_si256(pixels, AlphaMask()) != 0; }
// Whether the alpha bytes are neither all 0 nor all 255.
AVX2_FUNCTION inline bool Mixed(__m256i pixels) { return _mm256_testnzc_si256(pixels, AlphaMask()) != 0; }

AVX2_FUNCTION inline __m256i Div255(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<int16_t>(0x8081))), 7);
}

AVX2_FUNCTION inline __m256i Multiply(__m256i b256, __m256i a257) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(b256, a257), 8);
}

// mix(k, p, q) with one shift instead of two: the first product's high byte is T(k, p) × 256 and
// the second product's is T(255 - k, q), so adding the first (low byte cleared) to the whole
// second and shifting once gives their sum, which fits 16 bits (checked for all k, p, q).
AVX2_FUNCTION inline __m256i Mix16(__m256i k257, __m256i p256, __m256i q256) {
  const __m256i high =
      _mm256_and_si256(_mm256_mulhi_epu16(p256, k257), _mm256_set1_epi16(static_cast<int16_t>(0xFF00)));
  const __m256i low = _mm256_mulhi_epu16(q256, _mm256_xor_si256(k257, _mm256_set1_epi16(-1)));
  return _mm256_srli_epi16(_mm256_add_epi16(high, low), 8);
}

// Unpacking works within 128-bit halves: "low" are pixels 0, 1, 4, 5 and "high" 2, 3, 6, 7,
// and packing puts them back in order.
AVX2_FUNCTION inline __m256i WidenLo(__m256i pixels) { return _mm256_unpacklo_epi8(_mm256_set1_epi8(1), pixels); }
AVX2_FUNCTION inline __m256i WidenHi(__m256i pixels) { return _mm256_unpackhi_epi8(_mm256_set1_epi8(1), pixels); }

// Byte `at` of each low (or high) pixel as 257 × byte in the three colour lanes of that pixel,
// and 0 in its alpha lane: mixing with factor 0 there, T(0, s.A) + T(255, d.A), keeps d.A.
AVX2_FUNCTION inline __m256i Spread(__m256i pixels, char at, bool high) {
  const char z = -128;  // shuffle control that writes 0
  const char a = static_cast<char>(at + (high ? 8 : 0)), b = static_cast<char>(a + 4);
  return _mm256_shuffle_epi8(pixels, _mm256_setr_epi8(a, a, a, a, a, a, z, z, b, b, b, b, b, b, z, z,  //
                                                      a, a, a, a, a, a, z, z, b, b, b, b, b, b, z, z));
}

// Colour mixed by each pixel's factor, alpha of d.
AVX2_FUNCTION inline __m256i Blend(__m256i s, __m256i d, __m256i klo, __m256i khi) {
  return _mm256_packus_epi16(Mix16(klo, WidenLo(s), WidenLo(d)), Mix16(khi, WidenHi(s), WidenHi(d)));
}

// Over in two steps: T(sa, 255 - da), which added to da gives the resulting alpha oa, and the
// factor k = floor(255 sa / oa); then the mix. The general rule already gives every special case
// (sa = 0: k = 0, oa = da; sa = 255 or da = 0: k = 255, oa = sa; da = 255: oa = 255, k = sa).
// The quotient is at most 255 and a non-integral one lies at least 1/255 from the next integer,
// far more than the rounding error of a single-precision division, so truncating the float
// quotient gives the integer one. Both alphas 0 divide 0 by 0 here: the quotient is not a
// number and converts to 0x80000000, whose low byte, the one k is taken from, is 0 as it should be.
AVX2_FUNCTION inline __m256i OverFactor(__m256i sa, __m256i d, __m256i& gain) {
  const __m256i da = _mm256_srli_epi32(d, 24);
  // Products of bytes fit the low 16 bits of each 32-bit lane; the high halves stay 0.
  gain = Div255(_mm256_mullo_epi16(sa, _mm256_xor_si256(da, _mm256_set1_epi32(255))));
  const __m256 numerator = _mm256_mul_ps(_mm256_cvtepi32_ps(sa), _mm256_set1_ps(255.0f));
  return _mm256_cvttps_epi32(_mm256_div_ps(numerator, _mm256_cvtepi32_ps(_mm256_add_epi32(da, gain))));
}

// The mix keeps d.A in the alpha byte; the gain lifts it to oa.
AVX2_FUNCTION inline __m256i OverMix(__m256i s, __m256i d, __m256i k, __m256i gain) {
  return _mm256_add_epi32(Blend(s, d, Spread(k, 0, false), Spread(k, 0, true)), _mm256_slli_epi32(gain, 24));
}

}  // namespace

AVX2_FUNCTION void AlphaBlendRowAvx2(uint32_t* dst, const uint32_t* src, int32_t n) {
  const __m256i alpha = AlphaMask();
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (AllClear(s)) continue;
    __m256i* out = reinterpret_cast<__m256i*>(dst + i);
    const __m256i d = _mm256_loadu_si256(out);
    if (AllOpaque(s)) {
      _mm256_storeu_si256(out, _mm256_or_si256(_mm256_andnot_si256(alpha, s), _mm256_and_si256(d, alpha)));
      continue;
    }
    _mm256_storeu_si256(out, Blend(s, d, Spread(s, 3, false), Spread(s, 3, true)));
  }
  AlphaBlendRowSse2(dst + i, src + i, n - i);
}

AVX2_FUNCTION void AlphaBlendOpacityRowAvx2(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t opacity) {
  const __m256i o256 = _mm256_set1_epi16(static_cast<int16_t>(opacity * 256 + 1));
  const __m256i by257 = _mm256_set1_epi16(257);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (AllClear(s)) continue;
    __m256i* out = reinterpret_cast<__m256i*>(dst + i);
    const __m256i d = _mm256_loadu_si256(out);
    // a = T(o, s.A), then 257 a
    const __m256i klo = _mm256_mullo_epi16(Multiply(o256, Spread(s, 3, false)), by257);
    const __m256i khi = _mm256_mullo_epi16(Multiply(o256, Spread(s, 3, true)), by257);
    _mm256_storeu_si256(out, Blend(s, d, klo, khi));
  }
  AlphaBlendOpacityRowSse2(dst + i, src + i, n - i, opacity);
}

// All four bytes mixed by the one level: its factor 257 level in every lane.
AVX2_FUNCTION void CrossFadeRowAvx2(uint32_t* dst, const uint32_t* src, const uint32_t* from, int32_t n,
                                    uint32_t level) {
  const __m256i k = _mm256_set1_epi16(static_cast<int16_t>(257 * level));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    const __m256i either = _mm256_or_si256(s, f);
    __m256i* out = reinterpret_cast<__m256i*>(dst + i);
    if (_mm256_testz_si256(either, either)) {
      _mm256_storeu_si256(out, _mm256_setzero_si256());
      continue;
    }
    _mm256_storeu_si256(out, _mm256_packus_epi16(Mix16(k, WidenLo(s), WidenLo(f)), Mix16(k, WidenHi(s), WidenHi(f))));
  }
  CrossFadeRowScalar(dst + i, src + i, from + i, n - i, level);
}

AVX2_FUNCTION void OverRowAvx2(uint32_t* dst, const uint32_t* src, int32_t n) {
  int32_t i = 0;
  // Sixteen pixels a round, as two independent halves whose long dependency chains (the
  // division above all) the processor can overlap.
  for (; i + 16 <= n; i += 16) {
    const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
    __m256i* out = reinterpret_cast<__m256i*>(dst + i);
    // One test first: the whole-block shortcuts need the first eight alphas all 0 or all 255.
    if (!Mixed(s0)) {
      if (AllClear(_mm256_or_si256(s0, s1))) continue;
      if (AllOpaque(_mm256_and_si256(s0, s1))) {
        _mm256_storeu_si256(out, s0);
        _mm256_storeu_si256(out + 1, s1);
        continue;
      }
    }
    const __m256i d0 = _mm256_loadu_si256(out);
    const __m256i d1 = _mm256_loadu_si256(out + 1);
    if (AllOpaque(d0) && AllOpaque(d1)) {
      // Onto opaque pixels: oa = 255 (no gain) and k = sa, no division.
      _mm256_storeu_si256(out, Blend(s0, d0, Spread(s0, 3, false), Spread(s0, 3, true)));
      _mm256_storeu_si256(out + 1, Blend(s1, d1, Spread(s1, 3, false), Spread(s1, 3, true)));
      continue;
    }
    __m256i gain0, gain1;
    const __m256i k0 = OverFactor(_mm256_srli_epi32(s0, 24), d0, gain0);
    const __m256i k1 = OverFactor(_mm256_srli_epi32(s1, 24), d1, gain1);
    _mm256_storeu_si256(out, OverMix(s0, d0, k0, gain0));
    _mm256_storeu_si256(out + 1, OverMix(s1, d1, k1, gain1));
  }
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i* out = reinterpret_cast<__m256i*>(dst + i);
    const __m256i d = _mm256_loadu_si256(out);
    __m256i gain;
    const __m256i k = OverFactor(_mm256_srli_epi32(s, 24), d, gain);
    _mm256_storeu_si256(out, OverMix(s, d, k, gain));
  }
  OverRowSse2(dst + i, src + i, n - i);
}

// Over on sixteen pixels at a time with AVX-512 (F and BW): the AVX2 form above in registers
// twice as wide, which halves the instructions per pixel, the division included.
namespace {

// The zero-masked forms with every lane selected: the plain ones of this compiler's headers
// start from an undefined register and draw a maybe-uninitialized warning.
constexpr __mmask16 kAll = 0xFFFF;

AVX512_FUNCTION inline __m512i Div255(__m512i x) {
  return _mm512_srli_epi16(_mm512_mulhi_epu16(x, _mm512_set1_epi16(static_cast<int16_t>(0x8081))), 7);
}

AVX512_FUNCTION inline __m512i Mix16(__m512i k257, __m512i p256, __m512i q256) {
  const __m512i high =
      _mm512_and_si512(_mm512_mulhi_epu16(p256, k257), _mm512_set1_epi16(static_cast<int16_t>(0xFF00)));
  const __m512i low = _mm512_mulhi_epu16(q256, _mm512_xor_si512(k257, _mm512_set1_epi16(-1)));
  return _mm512_srli_epi16(_mm512_add_epi16(high, low), 8);
}

// Unpacking works within 128-bit quarters: "low" are pixels 0, 1, 4, 5, 8, 9, 12, 13.
AVX512_FUNCTION inline __m512i WidenLo(__m512i pixels) { return _mm512_unpacklo_epi8(_mm512_set1_epi8(1), pixels); }
AVX512_FUNCTION inline __m512i WidenHi(__m512i pixels) { return _mm512_unpackhi_epi8(_mm512_set1_epi8(1), pixels); }

AVX512_FUNCTION inline __m512i Spread(__m512i pixels, char at, bool high) {
  const char z = -128;
  const char a = static_cast<char>(at + (high ? 8 : 0)), b = static_cast<char>(a + 4);
  return _mm512_shuffle_epi8(
      pixels, _mm512_maskz_broadcast_i32x4(kAll, _mm_setr_epi8(a, a, a, a, a, a, z, z, b, b, b, b, b, b, z, z)));
}

AVX512_FUNCTION inline __m512i Blend(__m512i s, __m512i d, __m512i klo, __m512i khi) {
  return _mm512_packus_epi16(Mix16(klo, WidenLo(s), WidenLo(d)), Mix16(khi, WidenHi(s), WidenHi(d)));
}

}  // namespace

AVX512_FUNCTION void OverRowAvx512(uint32_t* dst, const uint32_t* src, int32_t n) {
  const __m512i alpha = _mm512_set1_epi32(static_cast<int32_t>(kAlpha));
  const __m512i byte = _mm512_set1_epi32(255);
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i s = _mm512_loadu_si512(src + i);
    if (_mm512_test_epi32_mask(s, alpha) == 0) continue;
    const __m512i sa = _mm512_maskz_srli_epi32(kAll, s, 24);
    if (_mm512_cmpneq_epi32_mask(sa, byte) == 0) {
      _mm512_storeu_si512(dst + i, s);
      continue;
    }
    const __m512i d = _mm512_loadu_si512(dst + i);
    const __m512i da = _mm512_maskz_srli_epi32(kAll, d, 24);
    if (_mm512_cmpneq_epi32_mask(da, byte) == 0) {
      _mm512_storeu_si512(dst + i, Blend(s, d, Spread(s, 3, false), Spread(s, 3, true)));
      continue;
    }
    // As OverFactor and OverMix above.
    const __m512i gain = Div255(_mm512_mullo_epi16(sa, _mm512_xor_si512(da, byte)));
    const __m512 numerator = _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(kAll, sa), _mm512_set1_ps(255.0f));
    const __m512i k = _mm512_maskz_cvttps_epi32(
        kAll, _mm512_div_ps(numerator, _mm512_maskz_cvtepi32_ps(kAll, _mm512_add_epi32(da, gain))));
    const __m512i mixed = Blend(s, d, Spread(k, 0, false), Spread(k, 0, true));
    _mm512_storeu_si512(dst + i, _mm512_add_epi32(mixed, _mm512_maskz_slli_epi32(kAll, gain, 24)));
  }
  OverRowAvx2(dst + i, src + i, n - i);
}

}  // namespace blit

#endif
