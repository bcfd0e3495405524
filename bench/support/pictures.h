// Pictures as the benchmarks compare them: the sample game's .akb pictures decoded by the
// engine's decoder, and the frames a program presented (from the present probe) or showed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Pixels 0xAARRGGBB, rows from the top.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Area {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// The picture an .akb file holds; width 0 when the bytes are not a well-formed picture.
Picture DecodeAkb(const std::vector<uint8_t>& bytes);

// The frames the present probe wrote into the folder, in the order they were presented.
std::vector<Picture> ReadFrames(const std::string& folder);

// Whether the area of the picture shows in the frame, colour for colour. The picture lies at the
// bottom of the frame: the engine's window keeps its menu bar above the game's picture.
bool Shows(const Picture& frame, const Picture& picture, const Area& area);

}  // namespace bench
