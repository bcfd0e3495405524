#include "frame/lzss.h"

#include <cstring>

#include "frame/lzss_copy.h"

// The ring is never built: the output itself is the history. The byte at output index j went to
// ring position (4078 + j) & 0xFFF, so a reference read at output index w from ring position p is
// the byte d = ((4078 + w - p - 1) & 0xFFF) + 1 places back (1-4096), or 0 when that lies before
// the first output byte (the ring's initial contents). The distance stays the same over the whole
// reference, which gives the ring's behaviour for overlapping copies as well.

namespace {

constexpr uint32_t kGroupSource = 1 + 8 * 2;  // a flag byte and eight references
// A whole group of eight longest references, and the bytes CopyFast may write past a reference.
constexpr uint32_t kGroupRoom = 8 * kLzssMaxMatch + 8;

inline uint32_t DistanceTo(uint32_t written, uint32_t ringPosition) {
  return ((kLzssFirstRingPosition + written - ringPosition - 1) & (kLzssRingSize - 1)) + 1;
}

// One byte at a time; history before the first output byte reads as 0.
inline void CopyChecked(uint8_t* out, uint32_t written, uint32_t distance, uint32_t length) {
  for (uint32_t at = written; at < written + length; ++at) out[at] = at >= distance ? out[at - distance] : 0;
}

}  // namespace

uint32_t LzssDecode(const void* source, uint32_t sourceSize, uint32_t sourceStart, void* destination,
                    uint32_t destinationStart, uint32_t destinationSize) {
  if (sourceStart >= sourceSize || destinationStart >= destinationSize) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(source);
  uint8_t* out = static_cast<uint8_t*>(destination) + destinationStart;
  const uint32_t capacity = destinationSize - destinationStart;
  uint32_t s = sourceStart;
  uint32_t w = 0;

  // Whole groups while both ends are far enough away not to need checking.
  while (sourceSize - s >= kGroupSource && capacity - w >= kGroupRoom) {
    uint32_t flags = in[s++];
    if (flags == 0xFF) {
      std::memcpy(out + w, in + s, 8);
      s += 8;
      w += 8;
      continue;
    }
    for (int item = 0; item < 8; ++item, flags >>= 1) {
      if (flags & 1) {
        out[w++] = in[s++];
        continue;
      }
      const uint32_t lo = in[s];
      const uint32_t hi = in[s + 1];
      s += 2;
      const uint32_t length = (hi & 0x0F) + kLzssMinMatch;
      const uint32_t distance = DistanceTo(w, lo | ((hi & 0xF0) << 4));
      if (distance <= w) {
        LzssCopyFast(out + w, distance, length);
      } else {
        CopyChecked(out, w, distance, length);
      }
      w += length;
    }
  }

  // The rest, item by item. The loop above always stops at a group boundary.
  uint32_t flags = 0;
  while (s < sourceSize && w < capacity) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      flags = in[s++] | 0xFF00u;
      if (s == sourceSize) break;
    }
    if (flags & 1) {
      out[w++] = in[s++];
      continue;
    }
    if (sourceSize - s < 2) break;
    const uint32_t lo = in[s];
    const uint32_t hi = in[s + 1];
    s += 2;
    uint32_t length = (hi & 0x0F) + kLzssMinMatch;
    if (length > capacity - w) length = capacity - w;
    CopyChecked(out, w, DistanceTo(w, lo | ((hi & 0xF0) << 4)), length);
    w += length;
  }
  return w;
}

uint64_t LzssMaxExpandedSize(uint64_t sourceSize) {
  const uint64_t groups = sourceSize / kGroupSource;
  const uint64_t rest = sourceSize % kGroupSource;
  uint64_t size = groups * 8 * kLzssMaxMatch;
  // A partial group: its flag byte, as many references as fit, and a literal in an odd byte left.
  if (rest > 0) size += (rest - 1) / 2 * kLzssMaxMatch + (rest - 1) % 2;
  return size;
}
