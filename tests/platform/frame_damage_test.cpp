/*
 * Checks how the area that differs between two frames is worked out from their lists of recorded
 * draws. Helpers build each draw with its bounds, from QuadBounds, and its reach, the part where
 * it can change pixels. DamageBetween then compares a shown list with the next one, and the tests
 * read the result as a DamageRegion. Rectangles are compared as text, so expected areas stand as
 * short literals and a failed check prints readable coordinates.
 */
#include "platform/frame_damage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

const Rect kWhole{0, 0, 1280, 720};

// The corners run clockwise from the top left, with texel positions 0 to w and 0 to h, so a quad
// is drawn at one texel a pixel. Raising `contents` alone stands for the same texture with new
// pixels.
RecordedDraw Quad(TextureId texture, float x, float y, float w, float h, uint64_t contents = 1) {
  RecordedDraw draw;
  draw.texture = texture;
  draw.contents = contents;
  draw.corners[0] = {x, y, 0, 0, 0xFFFFFFFF};
  draw.corners[1] = {x + w, y, w, 0, 0xFFFFFFFF};
  draw.corners[2] = {x + w, y + h, w, h, 0xFFFFFFFF};
  draw.corners[3] = {x, y + h, 0, h, 0xFFFFFFFF};
  draw.clip = kWhole;
  draw.bounds = QuadBounds(draw.corners, kWhole);
  // With no content rectangle given, the whole quad counts as able to change pixels; Layer narrows
  // this.
  draw.reach = draw.bounds;
  return draw;
}

// A screen-sized layer blended over the picture, clear but for `content`.
RecordedDraw Layer(TextureId texture, const Rect& content, uint64_t contents) {
  RecordedDraw draw = Quad(texture, 0, 0, 1280, 720, contents);
  // The reach must come after the corners and bounds, since it is computed from both. At this size
  // texels and screen pixels coincide, so content 100,100-300,250 reaches 98,98-302,252.
  draw.reach = ContentReach(draw.corners, content, draw.bounds);
  return draw;
}

// A fill has no corners, so its bounds and reach are exactly its area, without the extra pixel
// that quads get.
RecordedDraw Fill(const Rect& area, uint32_t argb) {
  RecordedDraw draw;
  draw.kind = RecordedDraw::Kind::kFill;
  draw.area = area;
  draw.argb = argb;
  draw.bounds = area;
  draw.reach = area;
  return draw;
}

std::string Text(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Keeps the order of Rects(), so a test that expects several rectangles also fixes the order they
// come in.
std::vector<std::string> Texts(const DamageRegion& region) {
  std::vector<std::string> texts;
  for (const Rect& r : region.Rects()) texts.push_back(Text(r));
  return texts;
}

bool Overlap(const Rect& a, const Rect& b) { return !IsEmpty(Intersection(a, b)); }

}  // namespace

TEST(QuadBounds, CoverTheCornersOnePixelWiderWithinTheClip) {
  const QuadCorner corners[4] = {{10.5f, 20.25f}, {30.0f, 20.25f}, {30.0f, 40.75f}, {10.5f, 40.75f}};
  // Edges are rounded outwards, then moved one pixel further: 10.5 goes to 10 and then 9, 40.75
  // goes to 41 and then 42.
  EXPECT_EQ(Text(QuadBounds(corners, kWhole)), "9,19-31,42");
  EXPECT_EQ(Text(QuadBounds(corners, Rect{15, 0, 100, 30})), "15,19-31,30");
  // These corners lie far beyond the range of a 32-bit integer, where a plain conversion from
  // float is undefined, so the result has to be held to the clip. Only the bottom edge falls
  // inside it: 5 becomes 6.
  const QuadCorner outside[4] = {{-1e12f, -5}, {1e12f, -5}, {1e12f, 5}, {-1e12f, 5}};
  EXPECT_EQ(Text(QuadBounds(outside, kWhole)), "0,0-1280,6");
}

// Where a blended quad can change pixels when only part of its texture is not clear: that part
// carried through the corners, a texel and a pixel wider, within the quad's bounds.
TEST(ContentReach, ThePartThatIsNotClearCarriedThroughTheCorners) {
  auto corners = [](QuadCorner a, QuadCorner b, QuadCorner c, QuadCorner d) {
    return std::vector<QuadCorner>{a, b, c, d};
  };
  struct Case {
    const char* what;
    std::vector<QuadCorner> quad;
    Rect content;  // texels of a 100 x 50 texture
    const char* reach;
  };
  // In the first case texels 10,20-30,25 widen to 9,19-31,26, land at 209,119-231,126 and gain a
  // pixel on each side. At twice the size the extra texel counts for two pixels, so the left edge
  // is 200 + 9 * 2 - 1 = 217. In the quarter turn texel rows run leftwards from x 300, and the
  // result is cut at the bounds on the top and right.
  const Case cases[] = {
      {"upright and unscaled", corners({200, 100, 0, 0}, {300, 100, 100, 0}, {300, 150, 100, 50}, {200, 150, 0, 50}),
       Rect{10, 20, 30, 25}, "208,118-232,127"},
      {"twice the size", corners({200, 100, 0, 0}, {400, 100, 100, 0}, {400, 200, 100, 50}, {200, 200, 0, 50}),
       Rect{10, 20, 30, 25}, "217,137-263,153"},
      {"a quarter turn", corners({300, 100, 0, 0}, {300, 200, 100, 0}, {250, 200, 100, 50}, {250, 100, 0, 50}),
       Rect{0, 0, 10, 10}, "288,99-301,112"},
      {"content up to the edges is cut to the bounds",
       corners({200, 100, 0, 0}, {300, 100, 100, 0}, {300, 150, 100, 50}, {200, 150, 0, 50}), Rect{0, 0, 100, 50},
       "199,99-301,151"},
      {"nothing that is not clear",
       corners({200, 100, 0, 0}, {300, 100, 100, 0}, {300, 150, 100, 50}, {200, 150, 0, 50}), Rect{}, "0,0-0,0"},
      {"not a parallelogram: the bounds",
       corners({200, 100, 0, 0}, {300, 100, 100, 0}, {280, 150, 100, 50}, {200, 150, 0, 50}), Rect{10, 20, 30, 25},
       "199,99-301,151"},
  };
  for (const Case& c : cases) {
    // ContentReach gets the same bounds a recorded draw would carry, because it cuts its result to
    // them and falls back on them when the corners form no parallelogram.
    const Rect bounds = QuadBounds(c.quad.data(), kWhole);
    EXPECT_EQ(Text(ContentReach(c.quad.data(), c.content, bounds)), c.reach) << c.what;
  }
}

// Each case: the frame shown, the next one, and the rectangles that changed.
TEST(FrameDamage, OnlyWhatIsNewGoneOrDifferentChanges) {
  const RecordedDraw back = Quad(1, 0, 0, 1280, 720);
  const RecordedDraw spark = Quad(2, 600, 300, 64, 64);
  const RecordedDraw prompt = Quad(3, 1200, 650, 20, 20);
  // Position, texture and contents stay equal here, so the corner colours alone must be enough to
  // mark the sprite as different.
  RecordedDraw sparkFaded = spark;
  for (QuadCorner& corner : sparkFaded.corners) corner.colour = 0x80FFFFFF;
  struct Case {
    const char* what;
    std::vector<RecordedDraw> shown, next;
    std::vector<std::string> changed;
  };
  // A changed draw damages both where it was and where it is: the sprite moved from y 300 to 298
  // gives 299-365 joined with 297-363, so 297-365. Swapping two draws damages the whole frame even
  // though they lie apart. The unchanged background must add nothing, or each sprite case would
  // grow to the full screen.
  const Case cases[] = {
      {"the same frame", {back, spark}, {back, spark}, {}},
      {"a sprite moved up", {back, spark}, {back, Quad(2, 600, 298, 64, 64)}, {"599,297-665,365"}},
      {"a sprite faded", {back, spark}, {back, sparkFaded}, {"599,299-665,365"}},
      {"a texture's pixels changed", {back, spark}, {back, Quad(2, 600, 300, 64, 64, 2)}, {"599,299-665,365"}},
      {"a sprite came", {back, prompt}, {back, spark, prompt}, {"599,299-665,365"}},
      {"a sprite went", {back, spark, prompt}, {back, prompt}, {"599,299-665,365"}},
      {"two changes far apart",
       {back, spark, prompt},
       {back, sparkFaded, Quad(3, 1200, 652, 20, 20)},
       {"599,299-665,365", "1199,649-1221,673"}},
      {"two sprites swapped places", {back, spark, prompt}, {back, prompt, spark}, {"0,0-1280,720"}},
      {"a fill's colour", {Fill(kWhole, 0xFF000000), spark}, {Fill(kWhole, 0xFF102030), spark}, {"0,0-1280,720"}},
      {"a second draw of one texture", {back, spark}, {back, spark, Quad(2, 10, 10, 64, 64)}, {"9,9-75,75"}},
      // A screen-sized layer changes only where its pixels were or are not clear: a highlight
      // moved from one place to another, one lit, one put out.
      {"a layer's lit place moved",
       {back, Layer(4, {100, 100, 300, 250}, 1)},
       {back, Layer(4, {800, 300, 840, 340}, 2)},
       {"98,98-302,252", "798,298-842,342"}},
      {"a layer shown", {back}, {back, Layer(4, {100, 100, 300, 250}, 1)}, {"98,98-302,252"}},
      {"a layer gone", {back, Layer(4, {100, 100, 300, 250}, 1)}, {back}, {"98,98-302,252"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Texts(DamageBetween(c.shown, c.next, kWhole)), c.changed) << c.what;
  }
}

TEST(DamageRegion, RectanglesNeverOverlapAndStayFew) {
  DamageRegion region;
  region.Add(Rect{0, 0, 10, 10});
  region.Add(Rect{5, 5, 20, 20});  // overlaps: one rectangle
  EXPECT_EQ(Texts(region), std::vector<std::string>{"0,0-20,20"});
  region.Add(Rect{22, 0, 30, 10});  // close by: cheaper as one
  // The joined rectangle covers 600 pixels where the two apart cover 400 + 80 = 480, so a small
  // excess is accepted for having one rectangle fewer.
  EXPECT_EQ(Texts(region), std::vector<std::string>{"0,0-30,20"});
  // Nine squares of 50 pixels, 80 pixels apart across and stepped over three rows, press on the
  // limit of rectangles without touching each other.
  for (int i = 0; i < 9; ++i) region.Add(Rect{100 + i * 130, 400 + (i % 3) * 100, 150 + i * 130, 450 + (i % 3) * 100});
  const std::vector<Rect>& rects = region.Rects();
  EXPECT_LE(rects.size(), DamageRegion::kMostRects);
  for (size_t a = 0; a < rects.size(); ++a) {
    for (size_t b = a + 1; b < rects.size(); ++b) EXPECT_FALSE(Overlap(rects[a], rects[b])) << a << " " << b;
  }
  // Every pixel added is still covered.
  const Rect added[] = {{0, 0, 30, 20}, {100, 400, 150, 450}, {1140, 600, 1190, 650}};
  // An area counts as covered when a single rectangle contains it, which shows as an intersection
  // of the area's full width and height.
  for (const Rect& area : added) {
    bool covered = false;
    for (const Rect& r : rects)
      covered =
          covered || (Intersection(r, area).Width() == area.Width() && Intersection(r, area).Height() == area.Height());
    EXPECT_TRUE(covered) << Text(area);
  }
  region.Add(Rect{5, 5, 5, 30});  // empty: nothing
  EXPECT_EQ(region.Rects().size(), rects.size());
}

// A layer whose texels changed in one place, drawn the same way, changes only where those texels
// land; where the device no longer knows what changed, the whole of what it reaches.
TEST(FrameDamage, ALayerRedrawnInOnePlaceChangesThereWhenTheDeviceKnowsWhere) {
  const RecordedDraw back = Quad(1, 0, 0, 1280, 720);
  const Rect content{100, 100, 1000, 650};
  // Stands in for the device's memory of texture changes: it can answer for texture 4 from
  // contents 1 to 3, and an empty optional means the change is not known.
  const ChangedTexels knownFrom1 = [](TextureId texture, uint64_t from, uint64_t to) -> std::optional<Rect> {
    if (texture == 4 && from == 1 && to == 3) return Rect{200, 200, 260, 230};
    return std::nullopt;
  };
  struct Case {
    const char* what;
    RecordedDraw next;
    std::vector<std::string> changed;
  };
  RecordedDraw moved = Layer(4, content, 3);
  // Only the screen positions shift, not the texels, so bounds and reach have to be computed again
  // from the new corners.
  for (QuadCorner& corner : moved.corners) corner.x += 2;
  moved.bounds = QuadBounds(moved.corners, kWhole);
  moved.reach = ContentReach(moved.corners, content, moved.bounds);
  // Known texels 200,200-260,230 widen by a texel and a pixel to 198,198-262,232. The moved layer
  // also has contents 3, yet the known texels do not suffice there: its old reach, 98 to 1002
  // across, is joined with the new one, 100 to 1004.
  const Case cases[] = {
      {"the changed texels known", Layer(4, content, 3), {"198,198-262,232"}},
      {"not known any more", Layer(4, content, 2), {"98,98-1002,652"}},
      {"drawn elsewhere too", moved, {"98,98-1004,652"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Texts(DamageBetween({back, Layer(4, content, 1)}, {back, c.next}, kWhole, knownFrom1)), c.changed)
        << c.what;
  }
}
