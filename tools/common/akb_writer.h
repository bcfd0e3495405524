// Writes ".akb" pictures in the layout the engine's CAkb decodes (graphics/akb.h): the header, then
// the stored rectangle's rows delta-coded and LZSS-compressed, bottom row first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AkbPicture {
  uint32_t width = 0;  // canvas, at most 65535 each way
  uint32_t height = 0;
  const uint8_t* pixels = nullptr;                   // width x height pixels B, G, R, A, top row first
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // the stored rectangle on the canvas
  bool colourOnly = false;                           // 3 bytes per pixel; every pixel's alpha is then `alpha`
  uint8_t alpha = 255;
  bool fillMargins = false;
  uint32_t marginColour = 0;  // 0xAARRGGBB
  std::string baseName;       // a difference picture's base (Shift-JIS, at most 31 bytes); empty for a full one
};

// The rectangle's pixels in stream order: rows bottom-up, the top row minus the pixel to the left,
// every other row minus the pixel above; 3 or 4 bytes per pixel.
std::vector<uint8_t> AkbFilteredRows(const AkbPicture& picture);

// The whole file. The caller has checked the sizes, the rectangle and the name.
std::vector<uint8_t> BuildAkb(const AkbPicture& picture);
