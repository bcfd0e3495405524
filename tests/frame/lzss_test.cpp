#include "frame/lzss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The algorithm as plainly as it can be written: a real ring, one byte at a time.
Bytes RingDecode(const Bytes& source, size_t limit) {
  uint8_t ring[4096] = {};
  uint32_t r = 4078;
  uint32_t flags = 0;
  size_t s = 0;
  Bytes out;
  while (s < source.size() && out.size() < limit) {
    flags >>= 1;
    if ((flags & 0x100) == 0) flags = source[s++] | 0xFF00u;
    if (flags & 1) {
      if (s >= source.size()) break;
      out.push_back(ring[r] = source[s++]);
      r = (r + 1) & 0xFFF;
    } else {
      if (s + 2 > source.size()) break;
      const uint32_t position = source[s] | ((source[s + 1] & 0xF0u) << 4);
      const uint32_t length = (source[s + 1] & 0x0Fu) + 3;
      s += 2;
      for (uint32_t k = 0; k < length && out.size() < limit; ++k) {
        out.push_back(ring[r] = ring[(position + k) & 0xFFF]);
        r = (r + 1) & 0xFFF;
      }
    }
  }
  return out;
}

Bytes Decode(const Bytes& source, size_t capacity) {
  Bytes out(capacity);
  out.resize(LzssDecode(source.data(), static_cast<uint32_t>(source.size()), 0, out.data(), 0,
                        static_cast<uint32_t>(capacity)));
  return out;
}

Bytes Text(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

TEST(LzssTest, DecodesTheFormatsItems) {
  struct Case {
    const char* what;
    Bytes stream;
    Bytes expected;
  };
  const Case cases[] = {
      {"flag 0xFF and eight literals", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, Text("abcdefgh")},
      {"reference at the start below 4078 reads the cleared ring", {0x00, 0x00, 0x0F}, Bytes(18, 0)},
      {"reference at the start to a position not yet written", {0x00, 0xF5, 0xF0}, Bytes(3, 0)},
      // 'x' goes to 4078 (0xFEE); reading from there while writing behind it repeats it.
      {"overlapping copy repeats the bytes it writes", {0x01, 'x', 0xEE, 0xF4}, Text("xxxxxxxx")},
      {"copy of earlier output", {0x07, 'a', 'b', 'c', 0xEE, 0xF3}, Text("abcabcabc")},
      {"literal cut off by the end", {0xFF, 'a', 'b'}, Text("ab")},
      {"reference cut off by the end", {0x01, 'a', 0xEE}, Text("a")},
      {"flag byte alone", {0x00}, {}},
      {"empty stream", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.stream, 100), c.expected) << c.what;
    EXPECT_EQ(RingDecode(c.stream, 100), c.expected) << c.what;
  }
}

TEST(LzssTest, StopsAtTheDestinationSizeWithinAReference) {
  const Bytes stream = {0x01, 'x', 0xEE, 0xFF};  // 1 + 18 bytes
  Bytes out(10, 0xAA);
  EXPECT_EQ(LzssDecode(stream.data(), 4, 0, out.data(), 2, 7), 5u);
  EXPECT_EQ(out, (Bytes{0xAA, 0xAA, 'x', 'x', 'x', 'x', 'x', 0xAA, 0xAA, 0xAA}));

  // Groups of eight longest references 8 to 15 bytes back, the most a group can write, ending at
  // every distance from the end of the destination.
  Bytes groups = {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  uint32_t written = 8;
  for (int group = 0; group < 12; ++group) {
    groups.push_back(0x00);
    for (int item = 0; item < 8; ++item, written += 18) {
      const uint32_t position = (4078 + written - 8 - (group + item) % 8) & 0xFFF;
      groups.insert(groups.end(),
                    {static_cast<uint8_t>(position), static_cast<uint8_t>(((position >> 4) & 0xF0) | 0x0F)});
    }
  }
  for (uint32_t capacity = 0; capacity <= written; ++capacity) {
    Bytes destination(capacity + 32, 0xAA);
    ASSERT_EQ(LzssDecode(groups.data(), static_cast<uint32_t>(groups.size()), 0, destination.data(), 0, capacity),
              capacity);
    ASSERT_TRUE(std::equal(destination.begin(), destination.begin() + capacity, RingDecode(groups, capacity).begin()));
    ASSERT_EQ(Bytes(destination.begin() + capacity, destination.end()), Bytes(32, 0xAA)) << capacity;
  }
}

TEST(LzssTest, MaxExpandedSizeIsTheBestAnyStreamCanDo) {
  // Best over every number of flag bytes f: as many references (18 bytes from 2) as the other
  // bytes and 8 items per flag allow, an odd byte left as a literal.
  for (uint64_t size = 0; size < 300; ++size) {
    uint64_t best = 0;
    for (uint64_t flags = 1; flags <= size; ++flags) {
      const uint64_t references = std::min((size - flags) / 2, 8 * flags);
      const uint64_t literals = std::min(size - flags - 2 * references, 8 * flags - references);
      best = std::max(best, references * 18 + literals);
    }
    EXPECT_EQ(LzssMaxExpandedSize(size), best) << size;
  }
  // A stream of nothing but references reaches it.
  Bytes stream;
  for (int group = 0; group < 5; ++group) {
    stream.push_back(0);
    for (int item = 0; item < 8; ++item) stream.insert(stream.end(), {0x00, 0x0F});
  }
  EXPECT_EQ(Decode(stream, 1000).size(), LzssMaxExpandedSize(stream.size()));
}

// Streams that a real encoder would not write but a damaged or hostile archive may hold: random
// flags, distances from 1 to 4096 and beyond what was written, every length, cut anywhere; decoded
// into destinations too small, exact and large, at offsets, between guard bytes.
TEST(LzssTest, MatchesThePlainRingDecoderOnRandomStreams) {
  std::mt19937 random(1234);
  const auto pick = [&](uint32_t low, uint32_t high) {
    return std::uniform_int_distribution<uint32_t>(low, high)(random);
  };
  for (int round = 0; round < 3000; ++round) {
    Bytes stream;
    if (round % 4 == 0) {
      stream.resize(pick(0, 600));
      for (uint8_t& byte : stream) byte = static_cast<uint8_t>(pick(0, 255));
    } else {
      // Mostly references to recent output, as compressed data has, with the output count tracked
      // so that distances land where intended.
      const uint32_t referenceWeight = pick(0, 100);
      uint32_t written = 0;
      const uint32_t groups = pick(0, round % 4 == 1 ? 20 : 700);
      for (uint32_t g = 0; g < groups; ++g) {
        uint8_t flags = 0;
        const size_t flagAt = stream.size();
        stream.push_back(0);
        for (int item = 0; item < 8; ++item) {
          if (pick(0, 99) >= referenceWeight) {
            flags = static_cast<uint8_t>(flags | (1 << item));
            stream.push_back(static_cast<uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : 'a' + pick(0, 3)));
            ++written;
            continue;
          }
          const uint32_t distance = pick(0, 3) == 0 ? pick(1, 4096) : pick(1, 20);
          const uint32_t length = pick(3, 18);
          const uint32_t position = (4078 + written - distance) & 0xFFF;
          stream.push_back(static_cast<uint8_t>(position));
          stream.push_back(static_cast<uint8_t>(((position >> 4) & 0xF0) | (length - 3)));
          written += length;
        }
        stream[flagAt] = flags;
      }
      if (pick(0, 3) == 0 && !stream.empty()) stream.resize(pick(0, static_cast<uint32_t>(stream.size())));
    }

    const uint32_t sourceStart = pick(0, 1) ? 0 : pick(0, 5);
    Bytes source(sourceStart, 0x5A);
    source.insert(source.end(), stream.begin(), stream.end());
    const Bytes full = RingDecode(stream, SIZE_MAX);
    ASSERT_LE(full.size(), LzssMaxExpandedSize(stream.size()));
    const uint32_t capacity = pick(0, 2) == 0 ? pick(0, static_cast<uint32_t>(full.size()))
                                              : static_cast<uint32_t>(full.size()) + pick(0, 40);
    const uint32_t destinationStart = pick(0, 1) ? 0 : pick(0, 9);
    const uint32_t guard = 64;
    Bytes destination(destinationStart + capacity + guard, 0xC3);  // bytes before the start are not history

    const uint32_t written = LzssDecode(source.data(), static_cast<uint32_t>(source.size()), sourceStart,
                                        destination.data(), destinationStart, destinationStart + capacity);
    const Bytes expected = RingDecode(stream, capacity);
    ASSERT_EQ(written, expected.size()) << "round " << round;
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), destination.begin() + destinationStart))
        << "round " << round;
    ASSERT_TRUE(
        std::all_of(destination.begin(), destination.begin() + destinationStart, [](uint8_t b) { return b == 0xC3; }));
    ASSERT_TRUE(std::all_of(destination.begin() + destinationStart + capacity, destination.end(),
                            [](uint8_t b) { return b == 0xC3; }))
        << "round " << round;
  }
}

}  // namespace
