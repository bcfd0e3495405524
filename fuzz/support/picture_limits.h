// The largest picture the targets decode. The engine takes canvases of up to 2 GiB of pixels;
// filling one would only show the fuzzer's own memory limit, and take seconds per input.
#pragma once
#include <cstdint>

#include "graphics/akb.h"

namespace fuzz {

constexpr uint64_t kMaxCanvasPixels = uint64_t{1} << 20;

inline bool CanvasFits(const CAkb& akb) {
  return uint64_t{akb.GetCanvasWidth()} * akb.GetCanvasHeight() <= kMaxCanvasPixels;
}

}  // namespace fuzz
