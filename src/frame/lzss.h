// Expansion of the LZSS streams that compressed archives store.
//
// The stream is a sequence of groups: one flag byte, then up to eight items, flag bits taken
// least significant first. A set bit is a literal byte; a clear bit is a two-byte reference lo, hi
// to the 4096-byte history ring: ring position lo | ((hi & 0xF0) << 4), length (hi & 0x0F) + 3.
// The ring starts cleared to 0 and the first byte goes to ring position 4078.
#pragma once
#include <cstdint>

inline constexpr uint32_t kLzssRingSize = 4096;
inline constexpr uint32_t kLzssFirstRingPosition = kLzssRingSize - 18;
inline constexpr uint32_t kLzssMinMatch = 3;
inline constexpr uint32_t kLzssMaxMatch = 18;

// Expands source[sourceStart, sourceSize) into destination[destinationStart, destinationSize).
// Ends when the source is used up (an item cut off by its end ends it too) or when the destination
// is full, even within a reference; never reads or writes outside those ranges, and reads no
// destination byte before destinationStart. Returns the number of bytes expanded; the range's bytes
// past that count may have been overwritten.
uint32_t LzssDecode(const void* source, uint32_t sourceSize, uint32_t sourceStart, void* destination,
                    uint32_t destinationStart, uint32_t destinationSize);

// The most bytes a stream of the given size can expand to (every item a longest reference).
uint64_t LzssMaxExpandedSize(uint64_t sourceSize);
