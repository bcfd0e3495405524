/*
 * Turns one platform seed into one bounded number, keeping no generator between calls.
 */
#include "game/effect_random.h"

#include <random>

#include "platform/random_source.h"

uint32_t DrawEffectRandom(uint32_t n) {
  if (n == 0) return 0;
  std::mt19937 generator(platform::RandomSeed());
  std::uniform_int_distribution<uint32_t> draw(0, kEffectRandomTop);
  return draw(generator) % n;
}
