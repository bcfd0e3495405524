/*
 * Packs a sheet position into an opaque colour and unpacks it again, 12 bits for each coordinate,
 * and builds a picture file in which each pixel carries its own position.
 */
#include "support/sheet_of_places.h"

#include <cstring>

#include "common/akb_writer.h"

// Only coordinates from 0 to 4095 survive the round trip, as higher bits are masked off. For
// (0x123, 0x45) red is 0x04, green 0x51 and blue 0x23: 0xFF045123.
uint32_t SheetPointColour(int32_t x, int32_t y) {
  const auto ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  return 0xFF000000u | (uy >> 4 & 0xFF) << 16 | ((uy & 0x0F) << 4 | (ux >> 8 & 0x0F)) << 8 | (ux & 0xFF);
}

platform::Point SheetPointOf(uint32_t colour) {
  const uint32_t green = colour >> 8 & 0xFF;
  return {static_cast<int32_t>((colour & 0xFF) | (green & 0x0F) << 8),
          static_cast<int32_t>((green >> 4) | (colour >> 16 & 0xFF) << 4)};
}

std::vector<uint8_t> SheetOfPlaces(platform::Point size) {
  const size_t width = static_cast<size_t>(size.x);
  std::vector<uint8_t> pixels(width * static_cast<size_t>(size.y) * 4);
  for (int32_t y = 0; y < size.y; ++y) {
    for (int32_t x = 0; x < size.x; ++x) {
      const uint32_t colour = SheetPointColour(x, y);
      std::memcpy(&pixels[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4], &colour, 4);
    }
  }
  AkbPicture picture;
  picture.width = static_cast<uint32_t>(size.x);
  picture.height = static_cast<uint32_t>(size.y);
  picture.pixels = pixels.data();
  picture.right = size.x;
  picture.bottom = size.y;
  return BuildAkb(picture);
}
