// A picture of one colour built in memory as an archive member, for the tests whose layer archive
// holds a few plain pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/akb_writer.h"
#include "common/archive_writer.h"
#include "platform/geometry.h"

// The pixels (0xAARRGGBB, rows from the top) as a picture whose stored rectangle is `stored`.
inline ArchiveMember PictureMember(const std::string& name, uint32_t width, uint32_t height,
                                   const std::vector<uint32_t>& pixels, platform::Rect stored) {
  AkbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = reinterpret_cast<const uint8_t*>(pixels.data());
  picture.left = stored.left;
  picture.top = stored.top;
  picture.right = stored.right;
  picture.bottom = stored.bottom;
  return {name, BuildAkb(picture)};
}

// Every pixel the colour; the stored rectangle is `stored`, the whole canvas when it is left empty.
inline ArchiveMember FlatPicture(const std::string& name, uint32_t width, uint32_t height, uint32_t colour,
                                 platform::Rect stored = {}) {
  if (stored.right == 0) stored = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  return PictureMember(name, width, height, std::vector<uint32_t>(size_t{width} * height, colour), stored);
}
