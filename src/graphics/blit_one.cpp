// The operations that change one layer in place.
#include <cstring>

#include "graphics/blit_frame.h"
#include "graphics/layer.h"

using blit::kAlpha;
using blit::kColour;
using blit::TableRow;

namespace {

// The weights add up to 1023, not 1024, so white gives 1023 * 255 >> 10 = 254. The result
// therefore always fits a byte.
uint32_t Gray(uint32_t p) { return (117 * (p & 0xFF) + 600 * ((p >> 8) & 0xFF) + 306 * ((p >> 16) & 0xFF)) >> 10; }

}  // namespace

// Averages each colour byte with the given colour, rounding down: 101 and 200 give 150. The
// colour's own alpha is ignored and the pixel's is kept.
void ILayer::HalfBlendColor(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  // With colour 0 this is HalfDarken: (c + 0) >> 1.
  const uint32_t cb = colour & 0xFF, cg = (colour >> 8) & 0xFF, cr = (colour >> 16) & 0xFF;
  blit::Apply(this, x, y, w, h, [=](uint32_t* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t p = d[i];
      d[i] = (p & kAlpha) | (((p & 0xFF) + cb) >> 1) | ((((p >> 8) & 0xFF) + cg) >> 1) << 8 |
             ((((p >> 16) & 0xFF) + cr) >> 1) << 16;
    }
  });
}

void ILayer::HalfDarken(int32_t x, int32_t y, int32_t w, int32_t h) {
  blit::Apply(this, x, y, w, h, [](uint32_t* d, int32_t n) {
    // Shifting the whole pixel moves the lowest bit of each byte into the top of the byte below;
    // the mask 0x7F per byte drops those strays.
    for (int32_t i = 0; i < n; ++i) d[i] = (d[i] & kAlpha) | ((d[i] >> 1) & 0x007F7F7Fu);
  });
}

void ILayer::Invert(int32_t x, int32_t y, int32_t w, int32_t h) {
  blit::Apply(this, x, y, w, h, [](uint32_t* d, int32_t n) {
    // Flipping all bits of a byte gives 255 minus it, so a second call restores the picture. Alpha
    // is outside the mask.
    for (int32_t i = 0; i < n; ++i) d[i] ^= kColour;
  });
}

void ILayer::Grayscale(int32_t x, int32_t y, int32_t w, int32_t h) {
  blit::Apply(this, x, y, w, h, [](uint32_t* d, int32_t n) {
    // Gray fits a byte, so the multiplication copies it into the three colour bytes without
    // carries.
    for (int32_t i = 0; i < n; ++i) d[i] = (d[i] & kAlpha) | Gray(d[i]) * 0x010101u;
  });
}

// Scales the gray by a fixed row of the multiply table for each colour byte. White has gray 254
// and becomes red 239, green 199, blue 144.
void ILayer::Sepia(int32_t x, int32_t y, int32_t w, int32_t h) {
  const uint8_t* blue = TableRow(145);
  const uint8_t* green = TableRow(200);
  const uint8_t* red = TableRow(240);
  blit::Apply(this, x, y, w, h, [=](uint32_t* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t g = Gray(d[i]);
      d[i] = (d[i] & kAlpha) | blue[g] | static_cast<uint32_t>(green[g]) << 8 | static_cast<uint32_t>(red[g]) << 16;
    }
  });
}

// Clears alpha along with colour, leaving transparent black, unlike FillRect with colour 0 and
// flag 0, which keeps alpha.
void ILayer::ClearRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  blit::Apply(this, x, y, w, h, [](uint32_t* d, int32_t n) { std::memset(d, 0, static_cast<size_t>(n) * 4); });
}

// The qualified name runs ILayer's own ClearRect, even if a derived class has another.
void ILayer::Clear() { ILayer::ClearRect(0, 0, GetWidth(), GetHeight()); }

// A flag of 0 replaces the colour and keeps each pixel's alpha; any other value overwrites the
// whole pixel.
void ILayer::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t flag) {
  if (flag != 0) {
    // The whole pixel, alpha from the colour's top byte (colour 0: transparent black).
    blit::Apply(this, x, y, w, h, [=](uint32_t* d, int32_t n) {
      for (int32_t i = 0; i < n; ++i) d[i] = colour;
    });
    return;
  }
  const uint32_t c = colour & kColour;
  blit::Apply(this, x, y, w, h, [=](uint32_t* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) d[i] = (d[i] & kAlpha) | c;
  });
}

void ILayer::BlendColor(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
  const uint32_t ca = argb >> 24;
  if (ca == 0) return;
  // A shortcut for speed: the general path would also give the plain colour, as the kept share is
  // T(0, c) = 0.
  if (ca == 255) {
    ILayer::FillRect(x, y, w, h, argb & kColour, 0);
    return;
  }
  // The colour's share is the same for every pixel: T(ca, colour.c) once per call.
  const uint8_t* byCa = TableRow(ca);
  // For ca = 128, a colour byte of 200 adds 100; a pixel byte of 100 keeps T(127, 100) = 49,
  // giving 149.
  const uint32_t add = byCa[argb & 0xFF] | static_cast<uint32_t>(byCa[(argb >> 8) & 0xFF]) << 8 |
                       static_cast<uint32_t>(byCa[(argb >> 16) & 0xFF]) << 16;
  const uint8_t* keep = TableRow(255 - ca);
  blit::Apply(this, x, y, w, h, [=](uint32_t* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t p = d[i];
      // Each byte sum stays within 255 (T(255 - ca, c) + T(ca, k) <= 255), so no carries.
      d[i] = (p & kAlpha) +
             (keep[p & 0xFF] | static_cast<uint32_t>(keep[(p >> 8) & 0xFF]) << 8 |
              static_cast<uint32_t>(keep[(p >> 16) & 0xFF]) << 16) +
             add;
    }
  });
}

void ILayer::SetAlphaRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t alpha) {
  // Only the low byte counts, without clamping: 256 sets alpha 0, not 255.
  const uint32_t a = (alpha & 0xFF) << 24;
  blit::Apply(this, x, y, w, h, [=](uint32_t* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) d[i] = (d[i] & kColour) | a;
  });
}

void ILayer::HalveAlpha(int32_t x, int32_t y, int32_t w, int32_t h) {
  blit::Apply(this, x, y, w, h, [](uint32_t* d, int32_t n) {
    // The mask drops the colour bits shifted down and the alpha bit that leaves its byte. Alpha
    // rounds down: 255 becomes 127, and 1 becomes 0.
    for (int32_t i = 0; i < n; ++i) d[i] = (d[i] & kColour) | ((d[i] >> 1) & 0x7F000000u);
  });
}
