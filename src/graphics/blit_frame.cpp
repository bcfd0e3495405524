#include "graphics/blit_frame.h"

#include <algorithm>

namespace blit {

namespace {

// src null: the area is cut to the destination alone.
bool Cut(ILayer* dst, ILayer* src, Area& area) {
  if (area.w <= 0 || area.h <= 0) return false;
  // 64-bit: x + w and the cuts may pass the 32-bit range.
  int64_t x = area.x, y = area.y, w = area.w, h = area.h, sx = area.sx, sy = area.sy;
  if (x < 0) {
    sx -= x;
    w += x;
    x = 0;
  }
  if (y < 0) {
    sy -= y;
    h += y;
    y = 0;
  }
  w = std::min<int64_t>(w, int64_t{dst->GetWidth()} - x);
  h = std::min<int64_t>(h, int64_t{dst->GetHeight()} - y);
  if (src) {
    if (sx < 0) {
      x -= sx;
      w += sx;
      sx = 0;
    }
    if (sy < 0) {
      y -= sy;
      h += sy;
      sy = 0;
    }
    w = std::min<int64_t>(w, int64_t{src->GetWidth()} - sx);
    h = std::min<int64_t>(h, int64_t{src->GetHeight()} - sy);
  }
  if (w <= 0 || h <= 0) return false;
  area = Area{static_cast<int32_t>(x), static_cast<int32_t>(y),  static_cast<int32_t>(w),
              static_cast<int32_t>(h), static_cast<int32_t>(sx), static_cast<int32_t>(sy)};
  return true;
}

}  // namespace

bool Clip(ILayer* dst, ILayer* src, Area& area) { return dst && src && Cut(dst, src, area); }

bool ClipOne(ILayer* layer, Area& area) { return layer && Cut(layer, nullptr, area); }

bool ClipAt(ILayer* other, Area& area) {
  if (!other) return false;
  // The area already starts inside the destination, so only its far edges can be cut.
  area.w = static_cast<int32_t>(std::min<int64_t>(area.w, int64_t{other->GetWidth()} - area.x));
  area.h = static_cast<int32_t>(std::min<int64_t>(area.h, int64_t{other->GetHeight()} - area.y));
  return area.w > 0 && area.h > 0;
}

Locks::~Locks() {
  while (count_ > 0) held_[--count_]->Unlock();
}

bool Locks::Add(ILayer* layer) {
  for (int i = 0; i < count_; ++i) {
    if (held_[i] == layer) return true;
  }
  if (layer->Lock() != 0) return false;
  held_[count_++] = layer;
  return true;
}

}  // namespace blit
