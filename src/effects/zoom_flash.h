// The picture of the zoom flash: the screen grown by a fifth around its centre, in place.
#pragma once
#include <cstdint>

class ILayer;

// The size the screen picture is stretched to before its centre is cut out again.
inline constexpr int32_t kZoomedWidth = 1536;
inline constexpr int32_t kZoomedHeight = 864;

// The layer's top-left width x height picture (the logical screen; what lies outside the layer
// counts as clear) is stretched onto kZoomedWidth x kZoomedHeight, and the centre width x height
// of that is written back, clipped to the layer. Each pixel takes the nearest source pixel whole,
// as a stretch in copy mode does when it enlarges.
void ZoomScreenCentre(ILayer* layer, int32_t width, int32_t height);
