#include "platform/crc32c.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One bit at a time, as the polynomial is defined.
uint32_t BitwiseCrc32c(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

// Both forms: the one this processor runs and the tables the others run.
TEST(Crc32c, MatchesTheCheckValueAndTheBitwiseDefinitionAtEveryLengthAndAlignment) {
  for (auto crc : {&Crc32c, &crc32c_detail::Crc32cByTables}) {
    EXPECT_EQ(crc("123456789", 9), 0xE3069283u);
    EXPECT_EQ(crc(nullptr, 0), 0u);
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 167 + 13);
    for (size_t start = 0; start < 8; ++start) {
      for (size_t size = 0; start + size <= bytes.size(); ++size) {
        ASSERT_EQ(crc(bytes.data() + start, size), BitwiseCrc32c(bytes.data() + start, size)) << start << "+" << size;
      }
    }
  }
}

}  // namespace
