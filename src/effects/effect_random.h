// The random draws of the light effects, the scene effects and the title screen. A draw takes one
// number uniformly from 0 to kEffectRandomTop from an MT19937 engine and gives its remainder by n.
// Seeds come from one value of the platform's random source (platform/random_source.h, which
// tests replace), so that what the effects choose can be repeated.
#pragma once
#include <cstdint>
#include <random>

inline constexpr uint32_t kEffectRandomTop = 191932354;

// An engine of the scene effects: made with the engine's default seed, reseeded from the random
// source when the effect says.
class EffectRandom {
 public:
  static constexpr uint32_t kDefaultSeed = 5489;

  explicit EffectRandom(uint32_t seed = kDefaultSeed) : engine_(seed) {}
  // A new seed from the platform's random source.
  void Reseed();
  // One draw, 0 to kEffectRandomTop.
  uint32_t Draw();
  // One draw's remainder by n; 0 when n is 0 (the draw is still taken).
  uint32_t Next(uint32_t n) {
    const uint32_t drawn = Draw();
    return n == 0 ? 0 : drawn % n;
  }

 private:
  std::mt19937 engine_;
};

// A number from 0 to n - 1 from a fresh engine seeded from the random source; 0 when n is 0.
uint32_t DrawEffectRandom(uint32_t n);
