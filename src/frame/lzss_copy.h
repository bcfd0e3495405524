// The overlapping copy of an LZSS reference into an output that is its own history, shared by
// the archive expander and the picture decoder.
#pragma once
#include <cstdint>
#include <cstring>

#include "frame/lzss.h"

// Copies `length` bytes from `distance` bytes back, with the whole history inside the output and
// room for up to 24 bytes at `to`. Copies in chunks no longer than the distance, so a chunk never
// reads bytes it writes; bytes written past the reference are garbage that the following output
// overwrites before anything reads it.
inline void LzssCopyFast(uint8_t* to, uint32_t distance, uint32_t length) {
  const uint8_t* from = to - distance;
  if (distance >= 16) {
    std::memcpy(to, from, 16);
    if (length > 16) std::memcpy(to + 16, from + 16, 2);
  } else if (distance >= 8) {
    std::memcpy(to, from, 8);
    if (length > 8) std::memcpy(to + 8, from + 8, 8);
    if (length > 16) std::memcpy(to + 16, from + 16, 8);
  } else if (distance >= 4) {
    // Two chunks of 4 make the first 8 bytes; after them the output repeats with period
    // 2 * distance, which is at least 8.
    std::memcpy(to, from, 4);
    if (length <= 4) return;
    std::memcpy(to + 4, from + 4, 4);
    for (uint32_t k = 8; k < length; k += 8) std::memcpy(to + k, to + k - 2 * distance, 8);
  } else if (distance == 1) {
    std::memset(to, *from, kLzssMaxMatch);
  } else {
    for (uint32_t k = 0; k < length; ++k) to[k] = from[k];
  }
}
