/*
 * Packs a picture's stored rectangle into a byte vector. BuildAkb writes a 32-byte header, adds 32
 * name bytes when baseName is set, then compresses what AkbFilteredRows returns and appends it.
 * Both read the caller's pixels without changing them.
 */
#include "akb_writer.h"

#include <algorithm>

#include "lzss_encoder.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

std::vector<uint8_t> AkbFilteredRows(const AkbPicture& picture) {
  // Needs right >= left and bottom >= top: a negative span would turn into a huge size_t.
  const size_t width = static_cast<size_t>(picture.right - picture.left);
  const size_t height = static_cast<size_t>(picture.bottom - picture.top);
  const size_t bytesPerPixel = picture.colourOnly ? 3 : 4;
  std::vector<uint8_t> rows;
  rows.reserve(width * height * bytesPerPixel);
  const auto pixel = [&](size_t x, size_t y) {
    return picture.pixels + ((picture.top + y) * picture.width + picture.left + x) * 4;
  };
  // Testing before the decrement lets the unsigned y reach 0 without wrapping; a height of 0 skips
  // the loop.
  for (size_t y = height; y-- > 0;) {
    for (size_t x = 0; x < width; ++x) {
      const uint8_t* here = pixel(x, y);
      // The decoder adds the left neighbour along the top row and the pixel above elsewhere.
      const uint8_t* reference = y > 0 ? pixel(x, y - 1) : x > 0 ? pixel(x - 1, y) : nullptr;
      for (size_t c = 0; c < bytesPerPixel; ++c) {
        // The difference wraps modulo 256: 10 minus 250 is stored as 16, and adding 250 back gives
        // 10.
        rows.push_back(static_cast<uint8_t>(here[c] - (reference ? reference[c] : 0)));
      }
    }
  }
  return rows;
}

std::vector<uint8_t> BuildAkb(const AkbPicture& picture) {
  const bool difference = !picture.baseName.empty();
  std::vector<uint8_t> out(difference ? "AKB+" : "AKB ", (difference ? "AKB+" : "AKB ") + 4);
  out.push_back(static_cast<uint8_t>(picture.width));
  out.push_back(static_cast<uint8_t>(picture.width >> 8));
  out.push_back(static_cast<uint8_t>(picture.height));
  out.push_back(static_cast<uint8_t>(picture.height >> 8));
  uint32_t flags = picture.fillMargins ? 0x80000000u : 0;
  // The shared alpha goes in the low byte: 255 without margins gives 0x400000FF.
  if (picture.colourOnly) flags |= 0x40000000u | picture.alpha;
  Put32(out, flags);
  Put32(out, picture.marginColour);
  for (const int32_t side : {picture.left, picture.top, picture.right, picture.bottom}) {
    Put32(out, static_cast<uint32_t>(side));
  }
  if (difference) {
    std::vector<uint8_t> name(32, 0);
    // At most 31 bytes are copied, so the field keeps a terminating zero.
    std::copy_n(picture.baseName.begin(), std::min<size_t>(picture.baseName.size(), 31), name.begin());
    out.insert(out.end(), name.begin(), name.end());
  }
  const std::vector<uint8_t> rows = AkbFilteredRows(picture);
  const std::vector<uint8_t> stream = LzssEncode(rows.data(), rows.size());
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}
