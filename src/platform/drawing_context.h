// A surface of 32-bit pixels (bytes B, G, R, A) that text and glyphs can be drawn on: what a
// memory device context with a DIB section selected into it is to the engine. It owns nothing;
// the layer that hands it out keeps the pixels, and drawing through it shows up in that layer.
#pragma once
#include <cstdint>

namespace platform {

struct DrawingContext {
  uint8_t* bits = nullptr;  // pixel (0, 0), the top-left one
  int32_t width = 0;
  int32_t height = 0;
  intptr_t pitch = 0;  // signed byte step from a row to the one below it
};

}  // namespace platform
