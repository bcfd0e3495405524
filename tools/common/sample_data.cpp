/*
 * Generates repeatable contents from a seeded mt19937, whose sequence the C++ standard fixes.
 * Values are reduced with plain integer arithmetic, not with library distributions, whose results
 * may differ between implementations, so equal arguments give equal bytes.
 */
#include "common/sample_data.h"

#include <iterator>
#include <random>
#include <string>

SampleBytes TextLike(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"the",   "message", "window", "opens", "and",     "she",  "says",   "nothing",
                                       "while", "rain",    "falls",  "on",    "station", "a",    "train",  "leaves",
                                       "early", "morning", "light",  "we",    "walked",  "home", "slowly", "again"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    const size_t words = 4 + random() % 10;
    for (size_t w = 0; w < words; ++w) text += std::string(w ? " " : "") + kWords[random() % std::size(kWords)];
    text += random() % 3 ? ".\r\n" : "?\r\n";
  }
  // The loop stops at or past the size, so the last sentence may be cut in mid-word.
  text.resize(size);
  return SampleBytes(text.begin(), text.end());
}

// A sheet of 32-bit pixels: flat cells with borders, smooth gradients and a little noise.
SampleBytes PictureLike(size_t width, size_t height, uint32_t seed) {
  std::mt19937 random(seed);
  SampleBytes pixels(width * height * 4);
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(y * width + x) * 4];
      // Cells are 64 pixels square and numbered 16 to a row: x = 70, y = 130 gives 2 * 16 + 1 =
      // 33, a multiple of 3 and so a gradient cell.
      const size_t cell = (y / 64) * 16 + x / 64;
      if (x % 64 == 0 || y % 64 == 0) {
        p[0] = p[1] = p[2] = 0;
      } else if (cell % 3 == 0) {
        p[0] = static_cast<uint8_t>(x);
        p[1] = static_cast<uint8_t>(y);
        // The noise changes the sum by at most 1, and the generator advances only for gradient
        // pixels.
        p[2] = static_cast<uint8_t>((x + y) / 2 + (random() & 1));
      } else {
        p[0] = static_cast<uint8_t>(cell * 37);
        p[1] = static_cast<uint8_t>(cell * 91);
        p[2] = static_cast<uint8_t>(cell * 13);
      }
      p[3] = 255;
    }
  }
  return pixels;
}

SampleBytes RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  SampleBytes bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}
