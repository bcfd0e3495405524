// A 64-bit digest of a few values (FNV-1a over their 32-bit words): two states that draw alike
// give the same number, and a change of any value gives another in all but a negligible share of
// cases. For telling whether something changed, never for storing or comparing across runs.
#pragma once
#include <bit>
#include <cstdint>

namespace platform {

class StateDigest {
 public:
  StateDigest& Add(uint32_t value) {
    value_ = (value_ ^ value) * kPrime;
    return *this;
  }
  StateDigest& Add(int32_t value) { return Add(static_cast<uint32_t>(value)); }
  StateDigest& Add(bool value) { return Add(value ? 1u : 0u); }
  StateDigest& Add(float value) { return Add(std::bit_cast<uint32_t>(value)); }
  StateDigest& Add(uint64_t value) { return Add(static_cast<uint32_t>(value)).Add(static_cast<uint32_t>(value >> 32)); }
  uint64_t Value() const { return value_; }

 private:
  static constexpr uint64_t kPrime = 0x100000001B3ull;
  uint64_t value_ = 0xCBF29CE484222325ull;
};

}  // namespace platform
