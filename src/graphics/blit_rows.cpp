// Plain and SSE2 row workers, and the choice among the instruction sets.
//
// The vector forms rest on exact integer identities:
// - T(k, p) = floor(k p / 255) = ((256 k + 1) × 257 p) >> 24 for all bytes k and p (and with k
//   and p swapped). Both factors fit 16 bits, and they are what unpacking a byte next to 1
//   (256 k + 1) or next to itself (257 p) gives, so one high-half multiply and a shift make each
//   product.
// - T(k, p) = (256 p × (257 k + 1)) >> 24 for k <= 254 and every byte p: with p already in the
//   high byte of a lane, one high-half multiply gives the product (the opacity's).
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

void CrossFadeRowScalar(uint32_t* dst, const uint32_t* src, const uint32_t* from, int32_t n, uint32_t level) {
  const uint8_t* tk = ILayer::MultiplyTable() + level * 256;
  const uint8_t* tinv = ILayer::MultiplyTable() + (255 - level) * 256;
  for (int32_t i = 0; i < n; ++i) {
    // Both pictures clear there (most of a character's wide picture): the mix is clear too.
    if ((src[i] | from[i]) == 0) {
      dst[i] = 0;
      continue;
    }
    dst[i] = static_cast<uint32_t>(tk[src[i] >> 24] + tinv[from[i] >> 24]) << 24 | MixColour(tk, tinv, src[i], from[i]);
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
inline bool AllClear(__m128i alphas) { return All(_mm_cmpeq_epi32(alphas, _mm_setzero_si128())); }
inline bool AllOpaque(__m128i alphas) { return All(_mm_cmpeq_epi32(alphas, AlphaMask())); }

// The factors of the first or last two of four pixels as 256 k + 1 in the three colour lanes of
// each pixel and 1 (k = 0) in its alpha lane: mixing with factor 0 there, T(0, s.A) + T(255, d.A),
// keeps d.A, so no mask is needed afterwards.
struct Factors {
  __m128i lo, hi;
};

// From each pixel's factor in its alpha byte (the other bytes 0).
inline Factors FactorsOfAlpha(__m128i alphas) {
  const __m128i one = _mm_set1_epi8(1);
  const __m128i lo = _mm_unpacklo_epi8(one, alphas), hi = _mm_unpackhi_epi8(one, alphas);
  return {_mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, _MM_SHUFFLE(0, 3, 3, 3)), _MM_SHUFFLE(0, 3, 3, 3)),
          _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, _MM_SHUFFLE(0, 3, 3, 3)), _MM_SHUFFLE(0, 3, 3, 3))};
}

// From each pixel's factor in its three colour bytes (the alpha byte 0).
inline Factors FactorsOfColour(__m128i factors) {
  const __m128i one = _mm_set1_epi8(1);
  return {_mm_unpacklo_epi8(one, factors), _mm_unpackhi_epi8(one, factors)};
}

// mix(k, p, q) per 16-bit lane from 256 k + 1 and the bytes p and q as 257 p and 257 q (a byte
// unpacked next to itself). 256 (255 - k) + 1 is 256 k + 1 with the high byte flipped. The first
// product's high byte is T(k, p) and the second's T(255 - k, q), so the first with its low byte
// cleared plus the whole second, shifted once, is their sum (it fits 16 bits).
inline __m128i Mix16(__m128i k256, __m128i p257, __m128i q257) {
  const __m128i highByte = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
  const __m128i high = _mm_and_si128(_mm_mulhi_epu16(p257, k256), highByte);
  const __m128i low = _mm_mulhi_epu16(q257, _mm_xor_si128(k256, highByte));
  return _mm_srli_epi16(_mm_add_epi16(high, low), 8);
}

// Colour mixed by each pixel's factor, alpha of d.
inline __m128i Blend(__m128i s, __m128i d, Factors k) {
  return _mm_packus_epi16(Mix16(k.lo, _mm_unpacklo_epi8(s, s), _mm_unpacklo_epi8(d, d)),
                          Mix16(k.hi, _mm_unpackhi_epi8(s, s), _mm_unpackhi_epi8(d, d)));
}

// Colour of s, alpha of d.
inline __m128i CopyColour(__m128i s, __m128i d) {
  return _mm_or_si128(_mm_andnot_si128(AlphaMask(), s), _mm_and_si128(d, AlphaMask()));
}

// Blocks of four pixels are tested two at a time: a run of clear or opaque pixels costs one test
// per eight pixels, a block that needs the arithmetic pays for no test of its own, and the edges
// of drawn shapes, where the arithmetic is needed, take in few clear or opaque pixels with them.
constexpr int32_t kGroupPixels = 8;

void AlphaBlendBlocks(uint32_t* dst, const uint32_t* src, int32_t n) {
  for (int32_t i = 0; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i sa = _mm_and_si128(s, AlphaMask());
    if (AllClear(sa)) continue;
    __m128i* out = reinterpret_cast<__m128i*>(dst + i);
    const __m128i d = _mm_loadu_si128(out);
    if (AllOpaque(sa)) {
      _mm_storeu_si128(out, CopyColour(s, d));
      continue;
    }
    _mm_storeu_si128(out, Blend(s, d, FactorsOfAlpha(sa)));
  }
}

// T(o, a) in the alpha byte of each pixel, the rest 0, from sa = s.A × 2^24: for o <= 254,
// T(o, a) = (256 a × (257 o + 1)) >> 24, and 257 o + 1 fits 16 bits.
inline __m128i FadeAlphas(__m128i sa, __m128i o257) { return _mm_and_si128(_mm_mulhi_epu16(sa, o257), AlphaMask()); }

void AlphaBlendOpacityBlocks(uint32_t* dst, const uint32_t* src, int32_t n, __m128i o257) {
  for (int32_t i = 0; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i sa = _mm_and_si128(s, AlphaMask());
    if (AllClear(sa)) continue;
    __m128i* out = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(out, Blend(s, _mm_loadu_si128(out), FactorsOfAlpha(FadeAlphas(sa, o257))));
  }
}

// Over's factor and gain for every pair of alphas, indexed s.A × 256 + d.A: k in the three colour
// bytes and gain in the alpha byte, with gain = T(sa, 255 - da) (the resulting alpha is
// da + gain) and k = floor(255 sa / (da + gain)), 0 when both alphas are 0. The special cases of
// the rule fall out of the general formula (sa = 0: k = 0, gain = 0; sa = 255 or da = 0: k = 255,
// alpha sa; da = 255: k = sa, gain 0). Looking the pair up with plain integer loads leaves the
// vector units to the mix, and spares a division, which SSE2 has only in single precision and
// slowly; the entry's layout is the one the mix and the alpha take without rearranging.
struct OverFactorTable {
  uint32_t entries[256 * 256];
  OverFactorTable() {
    for (uint32_t sa = 0; sa < 256; ++sa) {
      for (uint32_t da = 0; da < 256; ++da) {
        const uint32_t gain = sa * (255 - da) / 255, oa = da + gain;
        const uint32_t k = oa == 0 ? 0 : 255 * sa / oa;
        entries[sa << 8 | da] = k * 0x010101u | gain << 24;
      }
    }
  }
};

const uint32_t* OverFactors() {
  static const OverFactorTable table;
  return table.entries;
}

inline uint64_t OverEntry(const uint32_t* table, const uint32_t* s, const uint32_t* d) {
  return table[(*s >> 16 & 0xFF00) | *d >> 24];
}

// The entries of four pixels.
inline __m128i OverEntries(const uint32_t* table, const uint32_t* s, const uint32_t* d) {
  const uint64_t lo = OverEntry(table, s, d) | OverEntry(table, s + 1, d + 1) << 32;
  const uint64_t hi = OverEntry(table, s + 2, d + 2) | OverEntry(table, s + 3, d + 3) << 32;
  return _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<int64_t>(lo)), _mm_cvtsi64_si128(static_cast<int64_t>(hi)));
}

// The mix keeps d.A in the alpha byte; the gain lifts it to the resulting alpha.
inline __m128i OverBlock(const uint32_t* table, const uint32_t* src, const uint32_t* dst, __m128i s, __m128i d) {
  const __m128i entries = OverEntries(table, src, dst);
  return _mm_add_epi32(Blend(s, d, FactorsOfColour(_mm_andnot_si128(AlphaMask(), entries))),
                       _mm_and_si128(entries, AlphaMask()));
}

void OverBlocks(const uint32_t* table, uint32_t* dst, const uint32_t* src, int32_t n) {
  for (int32_t i = 0; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i sa = _mm_and_si128(s, AlphaMask());
    if (AllClear(sa)) continue;
    __m128i* out = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(out, AllOpaque(sa) ? s : OverBlock(table, src + i, dst + i, s, _mm_loadu_si128(out)));
  }
}

}  // namespace

void AlphaBlendRowSse2(uint32_t* dst, const uint32_t* src, int32_t n) {
  const __m128i alpha = AlphaMask();
  int32_t i = 0;
  for (; i + kGroupPixels <= n; i += kGroupPixels) {
    const auto* in = reinterpret_cast<const __m128i*>(src + i);
    const __m128i s0 = _mm_loadu_si128(in), s1 = _mm_loadu_si128(in + 1);
    const __m128i a0 = _mm_and_si128(s0, alpha), a1 = _mm_and_si128(s1, alpha);
    if (AllClear(_mm_or_si128(a0, a1))) continue;
    auto* out = reinterpret_cast<__m128i*>(dst + i);
    const __m128i d0 = _mm_loadu_si128(out), d1 = _mm_loadu_si128(out + 1);
    if (AllOpaque(_mm_and_si128(a0, a1))) {
      _mm_storeu_si128(out, CopyColour(s0, d0));
      _mm_storeu_si128(out + 1, CopyColour(s1, d1));
      continue;
    }
    _mm_storeu_si128(out, Blend(s0, d0, FactorsOfAlpha(a0)));
    _mm_storeu_si128(out + 1, Blend(s1, d1, FactorsOfAlpha(a1)));
  }
  AlphaBlendBlocks(dst + i, src + i, n - i);
  const int32_t done = i + (n - i) / 4 * 4;
  AlphaBlendRowScalar(dst + done, src + done, n - done);
}

// Its groups are twice as long: with no opaque source pixels to copy, only clear runs are
// skipped, and a clear run in a drawn shape is longer than an opaque one.
void AlphaBlendOpacityRowSse2(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t opacity) {
  const __m128i alpha = AlphaMask();
  const __m128i o257 = _mm_set1_epi16(static_cast<int16_t>(opacity * 257 + 1));
  int32_t i = 0;
  for (; i + 2 * kGroupPixels <= n; i += 2 * kGroupPixels) {
    const auto* in = reinterpret_cast<const __m128i*>(src + i);
    const __m128i s0 = _mm_loadu_si128(in), s1 = _mm_loadu_si128(in + 1);
    const __m128i s2 = _mm_loadu_si128(in + 2), s3 = _mm_loadu_si128(in + 3);
    const __m128i a0 = _mm_and_si128(s0, alpha), a1 = _mm_and_si128(s1, alpha);
    const __m128i a2 = _mm_and_si128(s2, alpha), a3 = _mm_and_si128(s3, alpha);
    if (AllClear(_mm_or_si128(_mm_or_si128(a0, a1), _mm_or_si128(a2, a3)))) continue;
    auto* out = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(out, Blend(s0, _mm_loadu_si128(out), FactorsOfAlpha(FadeAlphas(a0, o257))));
    _mm_storeu_si128(out + 1, Blend(s1, _mm_loadu_si128(out + 1), FactorsOfAlpha(FadeAlphas(a1, o257))));
    _mm_storeu_si128(out + 2, Blend(s2, _mm_loadu_si128(out + 2), FactorsOfAlpha(FadeAlphas(a2, o257))));
    _mm_storeu_si128(out + 3, Blend(s3, _mm_loadu_si128(out + 3), FactorsOfAlpha(FadeAlphas(a3, o257))));
  }
  AlphaBlendOpacityBlocks(dst + i, src + i, n - i, o257);
  const int32_t done = i + (n - i) / 4 * 4;
  AlphaBlendOpacityRowScalar(dst + done, src + done, n - done, opacity);
}

void OverRowSse2(uint32_t* dst, const uint32_t* src, int32_t n) {
  const __m128i alpha = AlphaMask();
  const uint32_t* table = OverFactors();
  int32_t i = 0;
  for (; i + kGroupPixels <= n; i += kGroupPixels) {
    const auto* in = reinterpret_cast<const __m128i*>(src + i);
    const __m128i s0 = _mm_loadu_si128(in), s1 = _mm_loadu_si128(in + 1);
    const __m128i a0 = _mm_and_si128(s0, alpha), a1 = _mm_and_si128(s1, alpha);
    if (AllClear(_mm_or_si128(a0, a1))) continue;
    auto* out = reinterpret_cast<__m128i*>(dst + i);
    if (AllOpaque(_mm_and_si128(a0, a1))) {
      _mm_storeu_si128(out, s0);
      _mm_storeu_si128(out + 1, s1);
      continue;
    }
    const __m128i d0 = _mm_loadu_si128(out), d1 = _mm_loadu_si128(out + 1);
    if (AllOpaque(_mm_and_si128(_mm_and_si128(d0, d1), alpha))) {
      // Onto opaque pixels the factor is the source alpha and the alpha stays 255.
      _mm_storeu_si128(out, Blend(s0, d0, FactorsOfAlpha(a0)));
      _mm_storeu_si128(out + 1, Blend(s1, d1, FactorsOfAlpha(a1)));
      continue;
    }
    _mm_storeu_si128(out, OverBlock(table, src + i, dst + i, s0, d0));
    _mm_storeu_si128(out + 1, OverBlock(table, src + i + 4, dst + i + 4, s1, d1));
  }
  OverBlocks(table, dst + i, src + i, n - i);
  const int32_t done = i + (n - i) / 4 * 4;
  OverRowScalar(dst + done, src + done, n - done);
}

#endif

namespace {

const RowWorkers kScalar{AlphaBlendRowScalar, AlphaBlendOpacityRowScalar, OverRowScalar, CrossFadeRowScalar};
#if defined(__x86_64__) || defined(__i386__)
// The cross-fade has no SSE2 form of its own: it runs on steps of a few dozen ticks, not every frame.
const RowWorkers kSse2{AlphaBlendRowSse2, AlphaBlendOpacityRowSse2, OverRowSse2, CrossFadeRowScalar};
const RowWorkers kAvx2{AlphaBlendRowAvx2, AlphaBlendOpacityRowAvx2, OverRowAvx2, CrossFadeRowAvx2};
const RowWorkers kAvx512{AlphaBlendRowAvx2, AlphaBlendOpacityRowAvx2, OverRowAvx512, CrossFadeRowAvx2};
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
