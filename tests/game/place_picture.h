// A 1280 x 720 picture whose every pixel's colour names its place, for the tests that check where
// a drawing took each pixel from: x in the low 11 bits, y in the next 10, alpha 0xFF.
#pragma once
#include <cstdint>

#include "graphics/layer.h"

inline uint32_t Place(int32_t x, int32_t y) {
  return 0xFF000000u | static_cast<uint32_t>(y) << 11 | static_cast<uint32_t>(x);
}

inline void FillPlaces(ILayer* layer) {
  layer->Lock();
  for (int32_t y = 0; y < 720; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(layer->GetPixelAddress(0, y));
    for (int32_t x = 0; x < 1280; ++x) row[x] = Place(x, y);
  }
  layer->Unlock();
}
