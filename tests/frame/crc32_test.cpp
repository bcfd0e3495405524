/*
 * Checks Crc32 against its well-known check value, the empty input and a slow bit-by-bit reference
 * run over the same slices of one buffer.
 */
#include "frame/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One bit at a time, as the polynomial is defined.
uint32_t BitwiseCrc32(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

TEST(Crc32, MatchesTheCheckValueAndTheBitwiseDefinitionAtEveryLengthAndAlignment) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
  std::vector<uint8_t> bytes(100);
  // 167 is odd, so all 100 bytes differ and a byte taken from the wrong offset shows in the
  // result.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 167 + 13);
  for (size_t start = 0; start < 8; ++start) {
    for (size_t size = 0; start + size <= bytes.size(); ++size) {
      ASSERT_EQ(Crc32(bytes.data() + start, size), BitwiseCrc32(bytes.data() + start, size)) << start << "+" << size;
    }
  }
}

}  // namespace
