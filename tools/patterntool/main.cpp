// patterntool: writes a transition pattern "NN.bin" (one rank byte per pixel of the logical
// screen, rows from the top; rank 0 changes first, 255 last).
//
//   patterntool SHAPE PATTERN [--size WIDTHxHEIGHT]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace {

// The same text goes to stdout with exit code 0 when help is asked for, and to stderr with exit
// code 2 when the arguments do not fit.
constexpr const char* kUsage =
    "usage: patterntool SHAPE PATTERN [--size WIDTHxHEIGHT]\n"
    "\n"
    "  Writes the transition pattern PATTERN for a logical screen of WIDTH x HEIGHT pixels\n"
    "  (default 1280x720): one byte per pixel, rows from the top, the byte the pixel's rank (0\n"
    "  changes first, 255 last). SHAPE is one of\n"
    "    left right up down   a wipe from that side\n"
    "    circle               from the centre outwards\n"
    "    blinds:N             N horizontal bands, each wiped from its top\n";

// The rank of a pixel, from its place along the shape's way (0 .. span).
uint8_t Rank(double along, double span) {
  // A screen one pixel wide or high gives a span of 0. All its pixels then get rank 0 instead of a
  // division by zero.
  if (span <= 0) return 0;
  // The cast drops the fraction: along 640 of span 1279 gives 127.6, so rank 127, and only a pixel
  // at the full span reaches 255.
  return static_cast<uint8_t>(std::clamp(along * 255.0 / span, 0.0, 255.0));
}

// Returns false for an unknown shape or a band count outside 1 to height. By then out already
// holds width * height zeros, so it must not be taken for a pattern.
bool Fill(const std::string& shape, int width, int height, std::vector<uint8_t>& out) {
  out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // The circle's centre is a pixel: the middle one, or the one right of and below the middle.
  const int cx = width / 2, cy = height / 2;
  // The distance from the centre to the corner farthest from it, so that this corner gets 255. For
  // 1280x720 the centre is (640, 360) and the value is hypot(640, 360), about 734.3.
  const double farthest = std::hypot(std::max(cx, width - 1 - cx), std::max(cy, height - 1 - cy));
  int bands = 0;
  if (shape.rfind("blinds:", 0) == 0) {
    bands = std::atoi(shape.c_str() + 7);
    // atoi gives 0 when no digits follow the colon, so "blinds:" ends here too. The upper limit
    // keeps each band at least one row high for the division below.
    if (bands < 1 || bands > height) return false;
  } else if (shape != "left" && shape != "right" && shape != "up" && shape != "down" && shape != "circle") {
    return false;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t rank = 0;
      if (shape == "left") rank = Rank(x, width - 1);
      if (shape == "right") rank = Rank(width - 1 - x, width - 1);
      if (shape == "down") rank = Rank(y, height - 1);
      if (shape == "up") rank = Rank(height - 1 - y, height - 1);
      if (shape == "circle") rank = Rank(std::hypot(x - cx, y - cy), farthest);
      if (bands > 0) {
        // With 8 bands on 720 rows a band is 90 rows. Row 95 is then row 5 of the second band and
        // gets 5 * 255 / 89, rank 14.
        const int band = height / bands;
        rank = Rank(y % std::max(band, 1), std::max(band - 1, 1));
      }
      out[static_cast<size_t>(y) * width + x] = rank;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  int width = 1280, height = 720;
  if (args.size() == 4 && args[2] == "--size") {
    char x = 0;
    char rest = 0;
    // Exactly 3 conversions means width, separator and height with nothing after them: "1280x720p"
    // also fills rest, makes 4 and is refused. The limit of 8192 keeps the pattern within 64 MiB.
    if (std::sscanf(args[3].c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x' || width < 1 ||
        height < 1 || width > 8192 || height > 8192) {
      std::fprintf(stderr, "patterntool: size '%s' is not WIDTHxHEIGHT within 1-8192\n", args[3].c_str());
      return 2;
    }
  } else if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<uint8_t> pattern;
  if (!Fill(args[0], width, height, pattern)) {
    std::fprintf(stderr, "patterntool: '%s' is no shape\n%s", args[0].c_str(), kUsage);
    return 2;
  }
  if (!platform::WriteFileDurably(args[1], pattern.data(), pattern.size())) {
    std::fprintf(stderr, "patterntool: cannot write %s (error %u)\n", args[1].c_str(), platform::LastFileError());
    return 1;
  }
  return 0;
}
