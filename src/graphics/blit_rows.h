// Row workers of the operations that the engine runs over whole screens every frame (AlphaBlend,
// AlphaBlendOpacity, Over, and the cross-fade of a picture into another), each in a plain form that follows the
// per-pixel rule step by step and in vector forms that give the same bytes. The blitter uses the best form the
// processor has; the tests compare every form with the rule. Internal to the graphics library.
#pragma once
#include <cstdint>

namespace blit {

// kAvx512 is AVX-512 F and BW; only Over has a form of its own there, the others are AVX2's.
enum class Isa { kScalar, kSse2, kAvx2, kAvx512 };

struct RowWorkers {
  void (*alphaBlend)(uint32_t* dst, const uint32_t* src, int32_t n);
  // opacity in 1..254 (the operation handles the rest before)
  void (*alphaBlendOpacity)(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t opacity);
  void (*over)(uint32_t* dst, const uint32_t* src, int32_t n);
  // dst = mix(level, src, from) in all four bytes, level in 1..254; 0 where both are 0
  void (*crossFade)(uint32_t* dst, const uint32_t* src, const uint32_t* from, int32_t n, uint32_t level);
};

bool IsaAvailable(Isa isa);
// The workers of one instruction set; only for an available one.
const RowWorkers& WorkersFor(Isa isa);
// The workers of the best available instruction set, chosen once.
const RowWorkers& Workers();

void AlphaBlendRowScalar(uint32_t* dst, const uint32_t* src, int32_t n);
void AlphaBlendOpacityRowScalar(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t opacity);
void OverRowScalar(uint32_t* dst, const uint32_t* src, int32_t n);
void CrossFadeRowScalar(uint32_t* dst, const uint32_t* src, const uint32_t* from, int32_t n, uint32_t level);

#if defined(__x86_64__) || defined(__i386__)
void AlphaBlendRowSse2(uint32_t* dst, const uint32_t* src, int32_t n);
void AlphaBlendOpacityRowSse2(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t opacity);
void OverRowSse2(uint32_t* dst, const uint32_t* src, int32_t n);
void AlphaBlendRowAvx2(uint32_t* dst, const uint32_t* src, int32_t n);
void AlphaBlendOpacityRowAvx2(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t opacity);
void OverRowAvx2(uint32_t* dst, const uint32_t* src, int32_t n);
void CrossFadeRowAvx2(uint32_t* dst, const uint32_t* src, const uint32_t* from, int32_t n, uint32_t level);
void OverRowAvx512(uint32_t* dst, const uint32_t* src, int32_t n);
#endif

}  // namespace blit
