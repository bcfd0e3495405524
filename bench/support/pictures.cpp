/*
 * Turns .akb bytes and the probe's frame files into the same plain pixel layout, so that Shows can
 * compare the two pixel by pixel. Both readers give an empty Picture, width 0, for input they
 * cannot use.
 */
#include "pictures.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "graphics/akb.h"
#include "graphics/dib.h"

namespace bench {

Picture DecodeAkb(const std::vector<uint8_t>& bytes) {
  CAkb akb(bytes.data(), bytes.size());
  if (!akb.IsWellFormed()) return {};
  Picture picture;
  picture.width = static_cast<int32_t>(akb.GetCanvasWidth());
  picture.height = static_cast<int32_t>(akb.GetCanvasHeight());
  CDIB layer;
  layer.Create(picture.width, picture.height);
  if (!akb.Decode(&layer, 0, 0, nullptr, 0)) return {};
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  for (int32_t y = 0; y < picture.height; ++y) {
    // Each row is copied from the address the layer gives for it, so the layer's own row order and
    // padding do not reach the picture.
    std::memcpy(&picture.pixels[static_cast<size_t>(y) * picture.width], layer.GetPixelAddress(0, y),
                static_cast<size_t>(picture.width) * 4);
  }
  return picture;
}

std::vector<Picture> ReadFrames(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.push_back(entry.path().string());
  // The directory is listed in no set order; the probe's three-digit numbers make the order of
  // names that of the presents from 000 to 999.
  std::sort(paths.begin(), paths.end());
  std::vector<Picture> frames;
  for (const std::string& path : paths) {
    std::ifstream file(path, std::ios::binary);
    uint32_t size[2] = {};
    file.read(reinterpret_cast<char*>(size), sizeof size);
    Picture frame;
    frame.width = static_cast<int32_t>(size[0]);
    frame.height = static_cast<int32_t>(size[1]);
    frame.pixels.resize(size_t{size[0]} * size[1]);
    file.read(reinterpret_cast<char*>(frame.pixels.data()), static_cast<std::streamsize>(frame.pixels.size() * 4));
    // A short file still takes its place in the list, so that an index keeps naming the same
    // present.
    if (!file) frame = Picture{};
    frames.push_back(std::move(frame));
  }
  return frames;
}

bool Shows(const Picture& frame, const Picture& picture, const Area& area) {
  if (frame.width < picture.width || frame.height < picture.height) return false;
  if (area.x < 0 || area.y < 0 || area.x + area.width > picture.width || area.y + area.height > picture.height) {
    return false;
  }
  // A frame 620 rows high and a picture of 600 give top 20: picture row 0 is compared with frame
  // row 20.
  const int32_t top = frame.height - picture.height;
  for (int32_t y = area.y; y < area.y + area.height; ++y) {
    for (int32_t x = area.x; x < area.x + area.width; ++x) {
      // The mask leaves out alpha, so 0xFF102030 and 0x00102030 count as the same colour.
      if (((frame.At(x, top + y) ^ picture.At(x, y)) & 0xFFFFFFu) != 0) return false;
    }
  }
  return true;
}

}  // namespace bench
