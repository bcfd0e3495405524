// The system's non-deterministic random source, from which the effects and screens seed their
// generators. Tests put a source of their own in its place, so that what the draws choose can
// be repeated.
#pragma once
#include <cstdint>
#include <functional>

namespace platform {

// One value of the random source: the injected one when set, else the system's.
uint32_t RandomSeed();

// Tests replace the source; an empty function restores the system's.
void SetRandomSeedSource(std::function<uint32_t()> source);

}  // namespace platform
