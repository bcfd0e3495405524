// The read-already record: one bit per message number, kept across all plays in "%sonemes.dat"
// (the bytes as they are; message n is bit 0x80 >> (n % 8) of byte n / 8).
#pragma once
#include <cstdint>
#include <vector>

class CReadBuffer {
 public:
  // Sets the bit; a number beyond the buffer shows its message and changes nothing.
  void Mark(uint32_t n);
  // The bit; a number beyond the buffer shows its message and answers false.
  bool Test(uint32_t n);
  // (count + 7) / 8 bytes; added bytes 0, kept bytes stay. A count giving a negative size is
  // refused (the buffer stays).
  void Resize(int32_t count);
  // Every bit 0 (the size stays).
  void Clear();
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};
