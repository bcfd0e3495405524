// The number a test movie's frame carries in its pixels: eight vertical bars, each in one of four
// greys far apart, two bits a bar (frames 0 to 65,535), read near the picture's bottom edge (a
// movie meant to be watched keeps them in a strip there; a test movie draws them from top to
// bottom). MPEG's quantisation blurs only the bars' edges; the middle of each bar keeps its grey,
// also after scaling. Shared by the movie tool (writing) and the tests and benchmarks (reading).
#pragma once
#include <cstdint>

namespace moviecode {

constexpr int kBars = 8;
constexpr int kLevels = 4;
// The greys as luma (video range 16-235) and as what they become in RGB.
constexpr uint8_t kLuma[kLevels] = {16, 89, 162, 235};
constexpr int kRgb[kLevels] = {0, 85, 170, 255};

// The grey index of bar `bar` for frame `number` (most significant bar first).
constexpr int BarLevel(int64_t number, int bar) {
  return static_cast<int>((number >> (2 * (kBars - 1 - bar))) & 3);
}

// The bar a column lies in, for a picture `width` wide.
constexpr int BarOfColumn(int x, int width) { return x * kBars / width; }

// The strip at the bottom that holds the code in a movie meant to be watched: its first row, on a
// macroblock's edge so that no block mixes the code with the picture above.
constexpr int StripTop(int height) { return height * 8 / 9 / 16 * 16; }
// The rows the reader averages: a few around the middle of the last ninth of the picture, well
// inside the strip at every size the picture is scaled to.
constexpr int CodeRow(int height) { return height * 17 / 18; }
constexpr int CodeRowReach(int height) { return height / 72 > 0 ? height / 72 : 1; }

// Reads the number back from a BGRA picture: the mean green of a small patch in the middle of
// each bar, taken to the nearest grey. -1 when a bar lies too far from every grey.
inline int64_t ReadNumber(const uint8_t* pixels, int width, int height, int pitch) {
  int64_t number = 0;
  for (int bar = 0; bar < kBars; ++bar) {
    const int centre = (2 * bar + 1) * width / (2 * kBars);
    const int reach = width / (kBars * 4);
    int sum = 0, count = 0;
    for (int y = CodeRow(height) - CodeRowReach(height); y <= CodeRow(height) + CodeRowReach(height); ++y) {
      for (int x = centre - reach; x <= centre + reach; ++x) {
        sum += pixels[static_cast<int64_t>(y) * pitch + x * 4 + 1];
        ++count;
      }
    }
    const int mean = sum / count;
    const auto distance = [mean](int level) { return mean > kRgb[level] ? mean - kRgb[level] : kRgb[level] - mean; };
    int best = 0;
    for (int level = 1; level < kLevels; ++level) {
      if (distance(level) < distance(best)) best = level;
    }
    if (distance(best) > 30) return -1;
    number = number * kLevels + best;
  }
  return number;
}

}  // namespace moviecode
