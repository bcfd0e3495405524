/*
 * Seeds the random engine and takes uniform draws from it.
 */
#include "effects/effect_random.h"

#include "platform/random_source.h"

void EffectRandom::Reseed() { engine_.seed(platform::RandomSeed()); }

uint32_t EffectRandom::Draw() {
  std::uniform_int_distribution<uint32_t> draw(0, kEffectRandomTop);
  return draw(engine_);
}

// Unlike Next, n 0 returns before a seed is taken from the random source.
uint32_t DrawEffectRandom(uint32_t n) {
  if (n == 0) return 0;
  EffectRandom random(platform::RandomSeed());
  return random.Next(n);
}
