// What changed between two frames drawn from the same kind of drawing list: the back buffer's
// draws of one frame are kept, and the next frame's list is compared with them, so that only the
// part of the picture that differs is drawn again and shown. A draw is known by what it draws
// (its texture, or none for a fill) and how many draws of the same thing came before it in its
// frame; the same draw with the same texture contents, corners, blend and clip leaves its pixels
// as they were.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/render_device.h"

namespace platform {

struct RecordedDraw {
  enum class Kind : uint8_t { kQuad, kFill };
  Kind kind = Kind::kQuad;
  TextureId texture = 0;  // 0: an untextured quad, or a fill
  uint64_t contents = 0;  // the texture's contents version when it was drawn
  QuadCorner corners[4];
  QuadBlend blend = QuadBlend::kAlpha;
  Rect clip;          // the viewport the quad was drawn in
  uint32_t argb = 0;  // a fill's colour
  Rect area;          // a fill's rectangle
  Rect bounds;        // every pixel the draw can touch
  Rect reach;         // every pixel the draw can change: a blended quad leaves its clear texels' alone
};

// The pixels a quad can touch: its corners' box grown to whole pixels and by one more on each
// side (the rasteriser's rounding), within its clip.
Rect QuadBounds(const QuadCorner corners[4], const Rect& clip);

// The pixels a blended quad can change when only the `content` texels of its texture are not
// clear: the content grown by a texel (a filter's reach), carried through the corners (whose u and
// v count texels), grown to whole pixels and by one more, within the quad's bounds. The bounds
// themselves when the corners are not a parallelogram over the texture.
Rect ContentReach(const QuadCorner corners[4], const Rect& content, const Rect& bounds);

// Where a frame changed: a few rectangles that never overlap (a frame drawn again within each
// rectangle must not be drawn twice anywhere). Rectangles that meet or would cost little more
// as one are joined, and beyond kMostRects the two that join at the least cost.
class DamageRegion {
 public:
  static constexpr size_t kMostRects = 4;
  void Add(const Rect& area);
  const std::vector<Rect>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  Rect Bounds() const;

 private:
  std::vector<Rect> rects_;
};

// Whether a draw writes the same pixels within any clip as it writes there drawn whole: a fill,
// or a quad that copies its texels one to one onto whole pixels, upright and unscaled. A renderer
// may sample a scaled or turned quad it cuts from other texels (SDL's software renderer does).
bool DrawnAlikeWhenCut(const RecordedDraw& draw);

// Grows the region until each of the draws that is not drawn alike when cut lies wholly inside it
// or wholly outside it, so that drawing again within the region never cuts one.
void GrowOverCutDraws(DamageRegion* region, const std::vector<RecordedDraw>& draws);

// Whether two draws write the same pixels.
bool SameDraw(const RecordedDraw& a, const RecordedDraw& b);

// The texels of a texture that changed from one of its contents versions to a later one; none when
// that is no longer known.
using ChangedTexels = std::function<std::optional<Rect>(TextureId texture, uint64_t from, uint64_t to)>;

// The region (within whole) outside which the frame drawn from `next` equals the one drawn from
// `shown`: the reach of every draw that is new, gone or different (a blended layer the size of the
// screen whose lit part moved changes only where it was lit and where it is). A draw that differs
// only in its texture's contents changes only where the texels that changed land, when `changed`
// knows them. Draws whose order changed make the whole frame differ.
DamageRegion DamageBetween(const std::vector<RecordedDraw>& shown, const std::vector<RecordedDraw>& next,
                           const Rect& whole, const ChangedTexels& changed = {});

}  // namespace platform
