// Small ".akb" files for the picture tests, written from the format's rules: the header fields,
// the stored rectangle's rows bottom-up, the top row minus the pixel to its left and every other
// row minus the pixel above, stored as LZSS literals only (a flag byte 0xFF before every eight).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "graphics/layer.h"

namespace akbtest {

using Bytes = std::vector<uint8_t>;

struct Area {
  int32_t left, top, right, bottom;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

struct Header {
  std::string magic = "AKB ";
  uint32_t width = 0, height = 0;  // canvas
  uint32_t flags = 0;
  uint32_t margin = 0;
  Area rect{};
  std::string baseName;  // the 32-byte field of "AKB+"; written only for that magic
};

inline void Put32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

inline Bytes Literals(const Bytes& plain) {
  Bytes stream;
  for (size_t at = 0; at < plain.size(); at += 8) {
    stream.push_back(0xFF);
    stream.insert(stream.end(), plain.begin() + static_cast<ptrdiff_t>(at),
                  plain.begin() + static_cast<ptrdiff_t>(std::min(at + 8, plain.size())));
  }
  return stream;
}

inline Bytes MakeFile(const Header& header, const Bytes& stream) {
  Bytes file(header.magic.begin(), header.magic.end());
  file.resize(4);
  file.push_back(static_cast<uint8_t>(header.width));
  file.push_back(static_cast<uint8_t>(header.width >> 8));
  file.push_back(static_cast<uint8_t>(header.height));
  file.push_back(static_cast<uint8_t>(header.height >> 8));
  Put32(file, header.flags);
  Put32(file, header.margin);
  for (const int32_t side : {header.rect.left, header.rect.top, header.rect.right, header.rect.bottom}) {
    Put32(file, static_cast<uint32_t>(side));
  }
  if (header.magic == "AKB+") {
    Bytes name(32, 0);
    std::memcpy(name.data(), header.baseName.data(), std::min<size_t>(header.baseName.size(), 32));
    file.insert(file.end(), name.begin(), name.end());
  }
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

// Pixels 0xAARRGGBB of a w x h picture, top row first.
struct Pixels {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> values;
  uint32_t At(int32_t x, int32_t y) const { return values[static_cast<size_t>(y * width + x)]; }
};

inline uint8_t Channel(uint32_t pixel, int c) { return static_cast<uint8_t>(pixel >> (8 * c)); }

// The delta-coded rows in stream order, 3 or 4 bytes per pixel.
inline Bytes FilteredRows(const Pixels& p, int bytesPerPixel) {
  Bytes rows;
  for (int32_t y = p.height - 1; y >= 0; --y) {
    for (int32_t x = 0; x < p.width; ++x) {
      for (int c = 0; c < bytesPerPixel; ++c) {
        const uint8_t reference = y > 0 ? Channel(p.At(x, y - 1), c) : x > 0 ? Channel(p.At(x - 1, y), c) : 0;
        rows.push_back(static_cast<uint8_t>(Channel(p.At(x, y), c) - reference));
      }
    }
  }
  return rows;
}

// A full picture storing `stored` at rect on a canvas of w x h.
inline Bytes FullPicture(uint32_t width, uint32_t height, Area rect, const Pixels& stored, uint32_t flags = 0,
                         uint32_t margin = 0) {
  Header header;
  header.width = width;
  header.height = height;
  header.flags = flags;
  header.margin = margin;
  header.rect = rect;
  return MakeFile(header, Literals(FilteredRows(stored, flags & 0x40000000u ? 3 : 4)));
}

inline Bytes Difference(uint32_t width, uint32_t height, Area rect, const Pixels& stored, const std::string& baseName,
                        uint32_t flags = 0, uint32_t margin = 0) {
  Header header;
  header.magic = "AKB+";
  header.width = width;
  header.height = height;
  header.flags = flags;
  header.margin = margin;
  header.rect = rect;
  header.baseName = baseName;
  return MakeFile(header, Literals(FilteredRows(stored, flags & 0x40000000u ? 3 : 4)));
}

// Some pixels whose neighbours differ in every byte, so that a wrong delta shows.
inline Pixels Varied(int32_t width, int32_t height, uint32_t seed) {
  Pixels p{width, height, {}};
  uint32_t state = seed * 2654435761u + 12345;
  for (int32_t i = 0; i < width * height; ++i) {
    state = state * 1103515245u + 12345;
    p.values.push_back(state ^ (state >> 13) * 0x9E3779B1u);
  }
  return p;
}

inline Pixels Solid(int32_t width, int32_t height, uint32_t colour) {
  return {width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), colour)};
}

inline uint32_t PixelAt(ILayer& layer, int32_t x, int32_t y) {
  uint32_t value;
  std::memcpy(&value, layer.GetPixelAddress(x, y), 4);
  return value;
}

inline void SetPixel(ILayer& layer, int32_t x, int32_t y, uint32_t value) {
  std::memcpy(layer.GetPixelAddress(x, y), &value, 4);
}

// A memory bitmap whose every pixel is `fill`.
inline std::unique_ptr<CDIB> FilledLayer(int32_t width, int32_t height, uint32_t fill) {
  auto layer = std::make_unique<CDIB>();
  layer->Create(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) SetPixel(*layer, x, y, fill);
  }
  return layer;
}

inline Pixels Snapshot(ILayer& layer) {
  Pixels p{layer.GetWidth(), layer.GetHeight(), {}};
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) p.values.push_back(PixelAt(layer, x, y));
  }
  return p;
}

}  // namespace akbtest
