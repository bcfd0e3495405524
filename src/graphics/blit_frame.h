// The frame the blitter's operations share: clipping a rectangle to the layers it touches,
// locking them in order, and walking the rows through each layer's own pitch, so that one row
// worker serves bottom-up and top-down layers alike. Internal to the graphics library.
#pragma once
#include <cstdint>
#include <cstring>

#include "graphics/layer.h"
#include "graphics/row_bands.h"

namespace blit {

// A rectangle (x, y, w, h) in the destination and its top-left corner (sx, sy) in the source.
struct Area {
  int32_t x, y, w, h, sx, sy;
};

// Cuts the area to the destination and the source, moving the other corner by as much as one
// of them was cut. False when nothing is left or a layer is missing.
bool Clip(ILayer* dst, ILayer* src, Area& area);
// Cuts (x, y, w, h) to one layer.
bool ClipOne(ILayer* layer, Area& area);
// Cuts the area further to a second source read at the destination's own position.
bool ClipAt(ILayer* other, Area& area);

// Locks layers in the order given and unlocks them in the opposite order when it goes out of
// scope. A layer given twice is locked once. Add returns false when a lock fails; what was
// locked before is still unlocked at the end.
class Locks {
 public:
  Locks() = default;
  ~Locks();
  Locks(const Locks&) = delete;
  Locks& operator=(const Locks&) = delete;
  bool Add(ILayer* layer);

 private:
  ILayer* held_[3] = {};
  int count_ = 0;
};

// Where a row walk over one layer starts and how it moves; null start when the layer has no
// pixels.
struct Rows {
  uint8_t* start;
  intptr_t pitch;
};

inline Rows RowsOf(ILayer* layer, int32_t x, int32_t y) {
  uint8_t* bits = layer->GetBits();
  return Rows{bits ? bits + layer->GetOffset(x, y) : nullptr, layer->GetPitch()};
}

inline uint32_t* PixelRow(const Rows& rows, int32_t row) {
  return reinterpret_cast<uint32_t*>(rows.start + rows.pitch * row);
}

// fn(uint32_t* row, int32_t w) for each row of the area (already clipped), top row first.
template <class Fn>
void RunOne(ILayer* layer, const Area& a, Fn&& fn) {
  Locks locks;
  if (!locks.Add(layer)) return;
  layer->LimitChange(a.x, a.y, a.w, a.h);
  const Rows d = RowsOf(layer, a.x, a.y);
  if (!d.start) return;
  for (int32_t row = 0; row < a.h; ++row) fn(PixelRow(d, row), a.w);
}

// fn(uint32_t* dst, const uint32_t* src, int32_t w) for each row pair of the area.
template <class Fn>
void RunTwo(ILayer* dst, ILayer* src, const Area& a, Fn&& fn) {
  Locks locks;
  if (!locks.Add(dst) || !locks.Add(src)) return;
  src->LimitChange(0, 0, 0, 0);
  dst->LimitChange(a.x, a.y, a.w, a.h);
  const Rows d = RowsOf(dst, a.x, a.y);
  const Rows s = RowsOf(src, a.sx, a.sy);
  if (!d.start || !s.start) return;
  for (int32_t row = 0; row < a.h; ++row) fn(PixelRow(d, row), PixelRow(s, row), a.w);
}

// fn(dst, src, srcB, w), srcB read at the destination's own position. A large area runs in bands
// of rows side by side (row_bands.h): fn must be safe to call from several threads at once.
template <class Fn>
void RunThree(ILayer* dst, ILayer* src, ILayer* srcB, const Area& a, Fn&& fn) {
  Locks locks;
  if (!locks.Add(dst) || !locks.Add(src) || !locks.Add(srcB)) return;
  src->LimitChange(0, 0, 0, 0);
  srcB->LimitChange(0, 0, 0, 0);
  dst->LimitChange(a.x, a.y, a.w, a.h);
  const Rows d = RowsOf(dst, a.x, a.y);
  const Rows s = RowsOf(src, a.sx, a.sy);
  const Rows b = RowsOf(srcB, a.x, a.y);
  if (!d.start || !s.start || !b.start) return;
  ForRowBands(a.h, a.w, [&](int32_t first, int32_t end) {
    for (int32_t row = first; row < end; ++row) fn(PixelRow(d, row), PixelRow(s, row), PixelRow(b, row), a.w);
  });
}

// Clips and runs a two-layer row worker: the common shape of most operations.
template <class Fn>
void Blit(ILayer* dst, int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy, Fn&& fn) {
  Area a{x, y, w, h, sx, sy};
  if (!Clip(dst, src, a)) return;
  RunTwo(dst, src, a, fn);
}

// Clips and runs a one-layer row worker.
template <class Fn>
void Apply(ILayer* layer, int32_t x, int32_t y, int32_t w, int32_t h, Fn&& fn) {
  Area a{x, y, w, h, 0, 0};
  if (!ClipOne(layer, a)) return;
  RunOne(layer, a, fn);
}

// Opacities and levels past their guards, brought into 0..255.
inline uint32_t ClampLevel(int32_t level) { return level < 0 ? 0u : level > 255 ? 255u : static_cast<uint32_t>(level); }

// Pixel bytes: c is the shift of a colour byte (0 B, 8 G, 16 R).
inline uint32_t Byte(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }
constexpr uint32_t kAlpha = 0xFF000000u;
constexpr uint32_t kColour = 0x00FFFFFFu;

// mix(k, p, q) = T(k, p) + T(255 - k, q) on each colour byte, given the rows k and 255 - k of
// the multiply table; the alpha byte of the result is 0.
inline uint32_t MixColour(const uint8_t* tk, const uint8_t* tinv, uint32_t p, uint32_t q) {
  return static_cast<uint32_t>(tk[p & 0xFF] + tinv[q & 0xFF]) |
         static_cast<uint32_t>(tk[(p >> 8) & 0xFF] + tinv[(q >> 8) & 0xFF]) << 8 |
         static_cast<uint32_t>(tk[(p >> 16) & 0xFF] + tinv[(q >> 16) & 0xFF]) << 16;
}

// Row k of the multiply table (multiplies by k / 255).
inline const uint8_t* TableRow(uint32_t k) { return ILayer::MultiplyTable() + k * 256; }

}  // namespace blit
