/*
 * Enlarges the middle of a layer's picture in place, by copying the pixels out and writing each
 * one back from the nearest source pixel of the stretched picture.
 */
#include "effects/zoom_flash.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/layer.h"

namespace {

// The source column (or row) of a target one of the stretched picture: the one whose span of
// target pixels holds it.
int32_t SourceIndex(int64_t target, int32_t sourceSize, int32_t targetSize) {
  // Multiplied before dividing, in 64 bits: 4 source pixels stretched to 8 give target 5 the index
  // 5 * 4 / 8 = 2. The clamp catches targets outside the stretched picture.
  const int64_t index = target * sourceSize / targetSize;
  return static_cast<int32_t>(std::clamp<int64_t>(index, 0, sourceSize - 1));
}

}  // namespace

void ZoomScreenCentre(ILayer* layer, int32_t width, int32_t height) {
  if (!layer || width <= 0 || height <= 0) return;
  const int32_t inWidth = std::min(width, layer->GetWidth());
  const int32_t inHeight = std::min(height, layer->GetHeight());
  if (inWidth <= 0 || inHeight <= 0) return;
  if (layer->Lock() != 0) return;
  // The layer is overwritten below, so reads need this copy. Parts of the area the layer does not
  // cover stay 0.
  std::vector<uint32_t> picture(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (int32_t y = 0; y < inHeight; ++y) {
    std::memcpy(&picture[static_cast<size_t>(y) * static_cast<size_t>(width)], layer->GetPixelAddress(0, y),
                static_cast<size_t>(inWidth) * 4);
  }
  const int32_t left = (kZoomedWidth - width) / 2;
  const int32_t top = (kZoomedHeight - height) / 2;
  std::vector<int32_t> columns(static_cast<size_t>(inWidth));
  // The column mapping is the same for every row, so it is worked out once.
  for (int32_t x = 0; x < inWidth; ++x) columns[static_cast<size_t>(x)] = SourceIndex(x + left, width, kZoomedWidth);
  layer->LimitChange(0, 0, inWidth, inHeight);
  for (int32_t y = 0; y < inHeight; ++y) {
    const uint32_t* source =
        &picture[static_cast<size_t>(SourceIndex(y + top, height, kZoomedHeight)) * static_cast<size_t>(width)];
    uint8_t* row = layer->GetPixelAddress(0, y);
    for (int32_t x = 0; x < inWidth; ++x)
      std::memcpy(row + size_t{4} * static_cast<size_t>(x), &source[columns[static_cast<size_t>(x)]], 4);
  }
  layer->Unlock();
}
