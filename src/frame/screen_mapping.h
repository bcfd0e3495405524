// How the logical screen lies in the window's client area, as the graphics layer last drew it:
// a window position is logical / scale + offset. The graphics layer sets it whenever it places
// the picture; until then the mapping is the identity.
#pragma once
#include "platform/geometry.h"

struct ScreenMapping {
  float scaleX = 1.0f;   // logical pixels per window pixel, horizontally
  float scaleY = 1.0f;   // and vertically
  float offsetX = 0.0f;  // where the logical origin lies in the client area
  float offsetY = 0.0f;
};

ScreenMapping GetScreenMapping();
void SetScreenMapping(const ScreenMapping& mapping);

// A client-area point on the logical screen, (client - offset) x scale, truncated toward zero.
platform::Point WindowToLogical(platform::Point client);
// A logical point in the client area, logical / scale + offset, truncated toward zero.
platform::Point LogicalToWindow(platform::Point logical);
