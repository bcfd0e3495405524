// ".akb" pictures: a small header and LZSS-compressed, delta-filtered pixel rows.
//
// Layout (little-endian):
//   0  magic "AKB " (full picture) or "AKB+" (difference picture)
//   4  u16 canvas width W, u16 canvas height H
//   8  u32 flags: bit 31 fill the margins around the stored rectangle with the margin colour;
//      bit 30 colour-only data (3 bytes B, G, R per pixel), bits 0-7 then the alpha of every
//      pixel of the stored rectangle
//  12  u32 margin colour 0xAARRGGBB
//  16  i32 left, top, right, bottom: the stored rectangle on the canvas (right, bottom exclusive)
//  32  "AKB+" only: 32 bytes, the base picture's name (zero-terminated; its extension becomes ".akb")
//  32 or 64: the LZSS stream (frame/lzss.h) of the rectangle's rows from the bottom row up.
//
// Rows are delta-coded: the top row of the rectangle holds each pixel minus the pixel to its
// left (the first pixel as it is), every other row each pixel minus the pixel above it, byte by
// byte modulo 256. A difference picture marks the pixels that keep the base's colour with pure
// green 0x00FF00.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/layer.h"
#include "platform/geometry.h"

class CAkb {
 public:
  static constexpr size_t kHeaderSize = 32;
  static constexpr size_t kDifferenceHeaderSize = 64;
  static constexpr size_t kBaseNameSize = 32;
  static constexpr uint32_t kFillMargins = 0x80000000u;
  static constexpr uint32_t kColourOnly = 0x40000000u;
  static constexpr uint32_t kKeepBaseColour = 0x00FF00;

  // The file's bytes stay the caller's and must outlive the object.
  CAkb(const void* data, size_t size);
  virtual ~CAkb();
  CAkb(const CAkb&) = delete;
  CAkb& operator=(const CAkb&) = delete;

  bool IsFullPicture() const;
  bool IsDifference() const;
  // A picture that may be decoded: its whole header is there, the magic is known, the stored
  // rectangle lies inside the canvas and, for a difference, the base name is acceptable.
  bool IsWellFormed() const;

  // Header fields; 0 (an empty rectangle) when the header is not there.
  uint32_t GetCanvasWidth() const;
  uint32_t GetCanvasHeight() const;
  uint32_t GetFlags() const;
  uint32_t GetMarginColour() const;
  platform::Rect GetStoredRect() const;

  // Decodes into the locked layer with the canvas's top-left corner at (x, y) and copies the
  // stored rectangle (not moved by x, y) to rectOut when given. Mode 1 leaves the margins alone
  // when the margin colour is transparent; every other mode fills them with the whole colour.
  // Writes nothing and returns false when the picture is not well formed or the canvas does not
  // lie inside the layer. Only the stored rectangle and, when filled, the margins are written.
  bool Decode(ILayer* layer, int32_t x, int32_t y, platform::Rect* rectOut, int32_t mode);

  // A difference's base picture: the stored name up to its first "." followed by ".akb". Empty
  // when the file is not a difference or the name is not acceptable: it needs a "." before its
  // end, and as a game-data name it may be neither absolute nor hold a ".." element.
  std::string GetBaseName() const;

 private:
  const uint8_t* data_;
  size_t size_;
  const uint8_t* header_;  // null when the file is shorter than the full picture header
};
