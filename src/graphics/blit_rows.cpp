// Plain and SSE2 row workers, and the choice among the instruction sets.
//
// The vector forms rest on exact integer identities, so they need no look-ups:
// - T(k, p) = floor(k p / 255) = ((256 p + 1) × 257 k) >> 24 for all bytes k and p. Both factors
//   fit 16 bits, and they are what unpacking a byte next to 1 (256 p + 1) or next to itself
//   (257 k) gives, so one high-half multiply and a shift make each product.
// - floor(x / 255) = (x × 0x8081) >> 23 for every 16-bit x: a high-half multiply and a shift.
// - mix(k, p, q) = T(k, p) + T(255 - k, q) gives q for k = 0 and p for k = 255, so the special
//   cases of the rules (leave alone, copy) fall out of the general formula and the vector forms
//   only skip or copy whole blocks for speed, not for correctness.
#include "graphics/blit_rows.h"

#include "graphics/blit_frame.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#endif

namespace blit {

void AlphaBlendRowScalar(uint32_t* dst, const uint32_t* src, int32_t n) {
  const uint8_t* table = ILayer::MultiplyTable();
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t s = src[i];
    const uint32_t a = s >> 24;
    if (a == 0) continue;
    const uint32_t d = dst[i];
    if (a == 255) {
      dst[i] = (d & kAlpha) | (s & kColour);
    } else {
      dst[i] = (d & kAlpha) | MixColour(table + a * 256, table + (255 - a) * 256, s, d);
    }
  }
}

void AlphaBlendOpacityRowScalar(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t opacity) {
  const uint8_t* table = ILayer::MultiplyTable();
  const uint8_t* byOpacity = table + opacity * 256;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t s = src[i];
    const uint32_t a = byOpacity[s >> 24];
    if (a == 0) continue;
    const uint32_t d = dst[i];
    if (a == 255) {
      dst[i] = (d & kAlpha) | (s & kColour);
    } else {
      dst[i] = (d & kAlpha) | MixColour(table + a * 256, table + (255 - a) * 256, s, d);
    }
  }
}

void OverRowScalar(uint32_t* dst, const uint32_t* src, int32_t n) {
  const uint8_t* table = ILayer::MultiplyTable();
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t s = src[i];
    const uint32_t sa = s >> 24;
    if (sa == 0) continue;
    const uint32_t d = dst[i];
    const uint32_t da = d >> 24;
    if (sa == 255 || da == 0) {
      dst[i] = s;
    } else if (da == 255) {
      dst[i] = kAlpha | MixColour(table + sa * 256, table + (255 - sa) * 256, s, d);
    } else {
      const uint32_t oa = da + table[sa * 256 + (255 - da)];
      const uint32_t k = 255 * sa / oa;
      dst[i] = (oa << 24) | MixColour(table + k * 256, table + (255 - k) * 256, s, d);
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

inline __m128i AlphaMask() { return _mm_set1_epi32(static_cast<int32_t>(kAlpha)); }

inline bool All(__m128i mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }

// floor(x / 255) in each 16-bit lane.
inline __m128i Div255(__m128i x) {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<int16_t>(0x8081))), 7);
}

// T(a, b) per 16-bit lane from 256 b + 1 and 257 a.
inline __m128i Multiply(__m128i b256, __m128i a257) { return _mm_srli_epi16(_mm_mulhi_epu16(b256, a257), 8); }

// mix(k, p, q) per 16-bit lane from 257 k, 256 p + 1 and 256 q + 1 (257 (255 - k) is 257 k
// with all 16 bits flipped).
inline __m128i Mix16(__m128i k257, __m128i p256, __m128i q256) {
  return _mm_add_epi16(Multiply(p256, k257), Multiply(q256, _mm_xor_si128(k257, _mm_set1_epi16(-1))));
}

// The bytes of the first or last two of four pixels as 256 b + 1 in 16-bit lanes.
inline __m128i WidenLo(__m128i pixels) { return _mm_unpacklo_epi8(_mm_set1_epi8(1), pixels); }
inline __m128i WidenHi(__m128i pixels) { return _mm_unpackhi_epi8(_mm_set1_epi8(1), pixels); }

// Lane 3 of each pixel (its alpha) in all four of its lanes.
inline __m128i SpreadLane3(__m128i lanes) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Colour mixed by each pixel's own factor (given as 257 k for the low and high pixel pairs),
// alpha of d.
inline __m128i BlendKeepAlpha(__m128i s, __m128i d, __m128i klo, __m128i khi) {
  const __m128i mixed = _mm_packus_epi16(Mix16(klo, WidenLo(s), WidenLo(d)), Mix16(khi, WidenHi(s), WidenHi(d)));
  return _mm_or_si128(_mm_andnot_si128(AlphaMask(), mixed), _mm_and_si128(d, AlphaMask()));
}

}  // namespace

void AlphaBlendRowSse2(uint32_t* dst, const uint32_t* src, int32_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = AlphaMask();
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i sa = _mm_and_si128(s, alpha);
    if (All(_mm_cmpeq_epi32(sa, zero))) continue;
    __m128i* out = reinterpret_cast<__m128i*>(dst + i);
    const __m128i d = _mm_loadu_si128(out);
    if (All(_mm_cmpeq_epi32(sa, alpha))) {
      _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(alpha, s), _mm_and_si128(d, alpha)));
      continue;
    }
    const __m128i klo = SpreadLane3(_mm_unpacklo_epi8(s, s));
    const __m128i khi = SpreadLane3(_mm_unpackhi_epi8(s, s));
    _mm_storeu_si128(out, BlendKeepAlpha(s, d, klo, khi));
  }
  AlphaBlendRowScalar(dst + i, src + i, n - i);
}

void AlphaBlendOpacityRowSse2(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t opacity) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = AlphaMask();
  const __m128i o257 = _mm_set1_epi16(static_cast<int16_t>(opacity * 257));
  const __m128i by257 = _mm_set1_epi16(257);
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (All(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), zero))) continue;
    __m128i* out = reinterpret_cast<__m128i*>(dst + i);
    const __m128i d = _mm_loadu_si128(out);
    // a = T(o, s.A), then 257 a
    const __m128i klo = _mm_mullo_epi16(Multiply(SpreadLane3(WidenLo(s)), o257), by257);
    const __m128i khi = _mm_mullo_epi16(Multiply(SpreadLane3(WidenHi(s)), o257), by257);
    _mm_storeu_si128(out, BlendKeepAlpha(s, d, klo, khi));
  }
  AlphaBlendOpacityRowScalar(dst + i, src + i, n - i, opacity);
}

// Over without branches: with oa = da + T(sa, 255 - da) and k = floor(255 sa / oa), the
// general rule already gives every special case (sa = 0: k = 0, oa = da; sa = 255 or da = 0:
// k = 255, oa = sa; da = 255: oa = 255, k = sa), provided oa = 0 (both alphas 0) divides by 1
// instead. The quotient is at most 255 and a non-integral one lies at least 1/255 from the
// next integer, far more than the rounding error of a single-precision division, so
// truncating the float quotient gives the integer one.
void OverRowSse2(uint32_t* dst, const uint32_t* src, int32_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i byte = _mm_set1_epi32(255);
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i sa = _mm_srli_epi32(s, 24);
    if (All(_mm_cmpeq_epi32(sa, zero))) continue;
    __m128i* out = reinterpret_cast<__m128i*>(dst + i);
    if (All(_mm_cmpeq_epi32(sa, byte))) {
      _mm_storeu_si128(out, s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(out);
    const __m128i da = _mm_srli_epi32(d, 24);
    // Products of bytes fit the low 16 bits of each 32-bit lane; the high halves stay 0.
    const __m128i oa = _mm_add_epi32(da, Div255(_mm_mullo_epi16(sa, _mm_xor_si128(da, byte))));
    const __m128i divisor = _mm_max_epi16(oa, _mm_set1_epi32(1));
    const __m128i numerator = _mm_sub_epi32(_mm_slli_epi32(sa, 8), sa);
    const __m128i k = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(numerator), _mm_cvtepi32_ps(divisor)));
    // k in every byte of its pixel, then 257 k in every lane
    const __m128i k2 = _mm_or_si128(k, _mm_slli_epi32(k, 8));
    const __m128i k4 = _mm_or_si128(k2, _mm_slli_epi32(k2, 16));
    const __m128i mixed = _mm_packus_epi16(Mix16(_mm_unpacklo_epi8(k4, k4), WidenLo(s), WidenLo(d)),
                                           Mix16(_mm_unpackhi_epi8(k4, k4), WidenHi(s), WidenHi(d)));
    _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(AlphaMask(), mixed), _mm_slli_epi32(oa, 24)));
  }
  OverRowScalar(dst + i, src + i, n - i);
}

#endif

namespace {

const RowWorkers kScalar{AlphaBlendRowScalar, AlphaBlendOpacityRowScalar, OverRowScalar};
#if defined(__x86_64__) || defined(__i386__)
const RowWorkers kSse2{AlphaBlendRowSse2, AlphaBlendOpacityRowSse2, OverRowSse2};
const RowWorkers kAvx2{AlphaBlendRowAvx2, AlphaBlendOpacityRowAvx2, OverRowAvx2};
const RowWorkers kAvx512{AlphaBlendRowAvx2, AlphaBlendOpacityRowAvx2, OverRowAvx512};
#endif

}  // namespace

bool IsaAvailable(Isa isa) {
  switch (isa) {
    case Isa::kScalar:
      return true;
#if defined(__x86_64__) || defined(__i386__)
    case Isa::kSse2:
      return __builtin_cpu_supports("sse2");
    case Isa::kAvx2:
      return __builtin_cpu_supports("avx2");
    case Isa::kAvx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
    default:
      return false;
#endif
  }
  return false;
}

const RowWorkers& WorkersFor(Isa isa) {
#if defined(__x86_64__) || defined(__i386__)
  if (isa == Isa::kAvx512) return kAvx512;
  if (isa == Isa::kAvx2) return kAvx2;
  if (isa == Isa::kSse2) return kSse2;
#endif
  (void)isa;
  return kScalar;
}

const RowWorkers& Workers() {
  static const RowWorkers& chosen = IsaAvailable(Isa::kAvx512) ? WorkersFor(Isa::kAvx512)
                                    : IsaAvailable(Isa::kAvx2) ? WorkersFor(Isa::kAvx2)
                                    : IsaAvailable(Isa::kSse2) ? WorkersFor(Isa::kSse2)
                                                               : WorkersFor(Isa::kScalar);
  return chosen;
}

}  // namespace blit
