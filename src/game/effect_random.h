// The random draws of the light effects and the title screen. Each draw seeds a fresh MT19937
// from one value of the platform's random source (platform/random_source.h, which tests
// replace), takes one number uniformly from 0 to kEffectRandomTop and gives its remainder by n.
#pragma once
#include <cstdint>

inline constexpr uint32_t kEffectRandomTop = 191932354;

// A number from 0 to n - 1; 0 when n is 0.
uint32_t DrawEffectRandom(uint32_t n);
