#include "platform/frame_damage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace platform {
namespace {

// A draw's identity within its frame: what it draws, and how many such draws came before.
using DrawKey = std::pair<uint64_t, uint32_t>;

uint64_t WhatIsDrawn(const RecordedDraw& draw) { return (static_cast<uint64_t>(draw.kind) << 32) | draw.texture; }

bool SameCorner(const QuadCorner& a, const QuadCorner& b) {
  return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.colour == b.colour;
}

// Assigns each draw of the list its key.
std::vector<DrawKey> KeysOf(const std::vector<RecordedDraw>& draws) {
  std::map<uint64_t, uint32_t> seen;
  std::vector<DrawKey> keys;
  keys.reserve(draws.size());
  for (const RecordedDraw& draw : draws) {
    const uint64_t what = WhatIsDrawn(draw);
    keys.emplace_back(what, seen[what]++);
  }
  return keys;
}

int64_t Area(const Rect& area) { return IsEmpty(area) ? 0 : int64_t{area.Width()} * area.Height(); }

bool Meet(const Rect& a, const Rect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// What joining two rectangles adds to the pixels drawn again.
int64_t JoinCost(const Rect& a, const Rect& b) { return Area(Union(a, b)) - Area(a) - Area(b); }

// The texels that changed when the two draws differ in nothing but their texture's contents and
// that change is known; none otherwise.
std::optional<Rect> ChangedOnly(const RecordedDraw& shown, const RecordedDraw& next, const ChangedTexels& changed) {
  if (!changed || next.kind != RecordedDraw::Kind::kQuad || next.texture == 0) return std::nullopt;
  RecordedDraw before = shown;
  before.contents = next.contents;
  if (!SameDraw(before, next)) return std::nullopt;
  return changed(next.texture, shown.contents, next.contents);
}

// Changes close together are cheaper drawn again as one rectangle when that adds at most this
// many pixels.
constexpr int64_t kJoinSlack = 64 * 64;

}  // namespace

void DamageRegion::Add(const Rect& area) {
  if (IsEmpty(area)) return;
  Rect joined = area;
  // Whatever the new rectangle meets (or nearly joins) goes into it, until it meets nothing.
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < rects_.size(); ++i) {
      if (Meet(rects_[i], joined) || JoinCost(rects_[i], joined) <= kJoinSlack) {
        joined = Union(joined, rects_[i]);
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
        grew = true;
        break;
      }
    }
  }
  rects_.push_back(joined);
  if (rects_.size() <= kMostRects) return;
  size_t bestA = 0, bestB = 1;
  int64_t bestCost = JoinCost(rects_[0], rects_[1]);
  for (size_t a = 0; a < rects_.size(); ++a) {
    for (size_t b = a + 1; b < rects_.size(); ++b) {
      const int64_t cost = JoinCost(rects_[a], rects_[b]);
      if (cost < bestCost) {
        bestCost = cost;
        bestA = a;
        bestB = b;
      }
    }
  }
  const Rect both = Union(rects_[bestA], rects_[bestB]);
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestB));
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestA));
  Add(both);
}

Rect DamageRegion::Bounds() const {
  Rect bounds{};
  for (const Rect& area : rects_) bounds = Union(bounds, area);
  return bounds;
}

Rect QuadBounds(const QuadCorner corners[4], const Rect& clip) {
  float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (int i = 1; i < 4; ++i) {
    left = std::min(left, corners[i].x);
    right = std::max(right, corners[i].x);
    top = std::min(top, corners[i].y);
    bottom = std::max(bottom, corners[i].y);
  }
  // Corners far outside any target (or not numbers) reach the clip's edges.
  auto whole = [](float value, int32_t edge) {
    if (!(std::fabs(value) < 1.0e9f)) return edge;
    return static_cast<int32_t>(value);
  };
  const Rect box{whole(std::floor(left), clip.left) - 1, whole(std::floor(top), clip.top) - 1,
                 whole(std::ceil(right), clip.right) + 1, whole(std::ceil(bottom), clip.bottom) + 1};
  return Intersection(box, clip);
}

Rect ContentReach(const QuadCorner corners[4], const Rect& content, const Rect& bounds) {
  if (IsEmpty(content)) return Rect{};
  // The map from texture to target, x = ax u + bx v + cx (and so for y), from three corners;
  // the fourth must follow it.
  const QuadCorner& o = corners[0];
  const QuadCorner& p = corners[1];
  const QuadCorner& q = corners[3];
  const double du1 = p.u - o.u, dv1 = p.v - o.v, du2 = q.u - o.u, dv2 = q.v - o.v;
  const double det = du1 * dv2 - du2 * dv1;
  if (!(std::fabs(det) > 1e-9)) return bounds;
  const double dx1 = p.x - o.x, dy1 = p.y - o.y, dx2 = q.x - o.x, dy2 = q.y - o.y;
  const double ax = (dx1 * dv2 - dx2 * dv1) / det, bx = (dx2 * du1 - dx1 * du2) / det;
  const double ay = (dy1 * dv2 - dy2 * dv1) / det, by = (dy2 * du1 - dy1 * du2) / det;
  auto mapX = [&](double u, double v) { return o.x + ax * (u - o.u) + bx * (v - o.v); };
  auto mapY = [&](double u, double v) { return o.y + ay * (u - o.u) + by * (v - o.v); };
  const QuadCorner& last = corners[2];
  constexpr double kTolerance = 0.01;  // pixels
  if (!(std::fabs(mapX(last.u, last.v) - last.x) < kTolerance &&
        std::fabs(mapY(last.u, last.v) - last.y) < kTolerance)) {
    return bounds;
  }
  const double u0 = content.left - 1.0, u1 = content.right + 1.0;
  const double v0 = content.top - 1.0, v1 = content.bottom + 1.0;
  QuadCorner mapped[4];
  const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    mapped[i].x = static_cast<float>(mapX(us[i], vs[i]));
    mapped[i].y = static_cast<float>(mapY(us[i], vs[i]));
  }
  return QuadBounds(mapped, bounds);
}

bool DrawnAlikeWhenCut(const RecordedDraw& draw) {
  if (draw.kind == RecordedDraw::Kind::kFill) return true;
  if (draw.texture == 0) return false;
  const QuadCorner& c0 = draw.corners[0];
  const QuadCorner& c1 = draw.corners[1];
  const QuadCorner& c2 = draw.corners[2];
  const QuadCorner& c3 = draw.corners[3];
  for (const QuadCorner& c : draw.corners) {
    if (c.x != std::floor(c.x) || c.y != std::floor(c.y) || c.u != std::floor(c.u) || c.v != std::floor(c.v)) {
      return false;
    }
  }
  // Upright, in the texture's order, each side as long as the texels it carries.
  return c1.y == c0.y && c3.x == c0.x && c2.x == c1.x && c2.y == c3.y && c1.v == c0.v && c3.u == c0.u && c2.u == c1.u &&
         c2.v == c3.v && c1.x - c0.x == c1.u - c0.u && c3.y - c0.y == c3.v - c0.v && c1.x > c0.x && c3.y > c0.y;
}

void GrowOverCutDraws(DamageRegion* region, const std::vector<RecordedDraw>& draws) {
  for (bool grew = true; grew;) {
    grew = false;
    for (const RecordedDraw& draw : draws) {
      if (IsEmpty(draw.bounds) || DrawnAlikeWhenCut(draw)) continue;
      for (const Rect& area : region->Rects()) {
        const Rect cut = Intersection(area, draw.bounds);
        if (IsEmpty(cut) || SameRect(cut, draw.bounds)) continue;
        region->Add(draw.bounds);
        grew = true;
        break;
      }
    }
  }
}

bool SameDraw(const RecordedDraw& a, const RecordedDraw& b) {
  if (a.kind != b.kind || a.texture != b.texture || a.contents != b.contents || !SameRect(a.clip, b.clip)) return false;
  if (a.kind == RecordedDraw::Kind::kFill) return a.argb == b.argb && SameRect(a.area, b.area);
  if (a.blend != b.blend) return false;
  for (int i = 0; i < 4; ++i) {
    if (!SameCorner(a.corners[i], b.corners[i])) return false;
  }
  return true;
}

DamageRegion DamageBetween(const std::vector<RecordedDraw>& shown, const std::vector<RecordedDraw>& next,
                           const Rect& whole, const ChangedTexels& changed) {
  const std::vector<DrawKey> shownKeys = KeysOf(shown);
  const std::vector<DrawKey> nextKeys = KeysOf(next);
  std::map<DrawKey, size_t> shownAt;
  for (size_t i = 0; i < shown.size(); ++i) shownAt.emplace(shownKeys[i], i);
  std::vector<bool> matched(shown.size(), false);
  DamageRegion damage;
  auto add = [&damage, &whole](const Rect& area) { damage.Add(Intersection(area, whole)); };
  size_t lastMatched = 0;
  bool anyMatched = false;
  for (size_t i = 0; i < next.size(); ++i) {
    const auto found = shownAt.find(nextKeys[i]);
    if (found == shownAt.end()) {
      add(next[i].reach);
      continue;
    }
    const size_t at = found->second;
    // Two draws that swapped places change whatever lies under both.
    if (anyMatched && at < lastMatched) {
      DamageRegion everything;
      everything.Add(whole);
      return everything;
    }
    lastMatched = at;
    anyMatched = true;
    matched[at] = true;
    if (SameDraw(shown[at], next[i])) continue;
    if (const std::optional<Rect> texels = ChangedOnly(shown[at], next[i], changed)) {
      add(ContentReach(next[i].corners, *texels, next[i].bounds));
      continue;
    }
    // A blended draw leaves the pixels under its clear texels as they were: only what it wrote
    // before and what it writes now differ.
    add(shown[at].reach);
    add(next[i].reach);
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    if (!matched[i]) add(shown[i].reach);
  }
  return damage;
}

}  // namespace platform
