/*
 * Draws small scenes with the software render device, reads the pixels back and compares them with
 * images worked out by hand. Most tests follow one path: make a device, upload a texture, clear,
 * draw a quad, read. Read takes its pixels from whichever target is current, so a test that
 * switches targets must switch back before checking the back buffer. Tests on reuse and reserving
 * compare counts from the SDL object journal before and after a step, so anything else that makes
 * a texture has to happen before the count is taken. The last tests cover colour depths and the
 * render system when there is no video.
 */
#include "platform/render_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "sdl_object_journal.h"

namespace {

using platform::IRenderDevice;
using platform::QuadBlend;
using platform::QuadCorner;
using platform::Rect;
using platform::TextureId;

// Pixels as 0xAARRGGBB words: on this little-endian host their bytes are B, G, R, A.
std::vector<uint32_t> Read(IRenderDevice& device, const Rect& area) {
  // Rows are packed with no padding, so the pitch passed below is the area's width times four
  // bytes.
  std::vector<uint32_t> pixels(static_cast<size_t>(area.Width() * area.Height()));
  EXPECT_EQ(device.ReadPixels(area, reinterpret_cast<uint8_t*>(pixels.data()), area.Width() * 4), platform::kRenderOk);
  return pixels;
}

TextureId Upload(IRenderDevice& device, int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                 bool renderTarget = false) {
  // Id 0 means that no texture was made. The pixels must hold at least width times height words,
  // since the update reads that many.
  const TextureId texture = device.CreateTexture(width, height, renderTarget);
  EXPECT_NE(texture, 0u);
  EXPECT_EQ(device.UpdateTexture(texture, Rect{0, 0, width, height}, reinterpret_cast<const uint8_t*>(pixels.data()),
                                 width * 4),
            platform::kRenderOk);
  return texture;
}

// The whole texture (tw x th texels) onto the rectangle, one colour at every corner. A quarter
// pixel more on every corner still covers the same pixels, but is drawn as triangles instead of
// a copy: both ways must give the same pixels.
void Draw(IRenderDevice& device, TextureId texture, float tw, float th, const Rect& to, uint32_t colour,
          QuadBlend blend = QuadBlend::kAlpha, bool triangles = false) {
  // A pixel is covered when its centre lies inside. An edge pair of 2 and 6 becomes 2.25 and 6.25,
  // which still encloses the centres 2.5 to 5.5, so pixels 2 to 5 are filled either way.
  const float shift = triangles ? 0.25f : 0.0f;
  const float l = static_cast<float>(to.left) + shift, t = static_cast<float>(to.top) + shift;
  const float r = static_cast<float>(to.right) + shift, b = static_cast<float>(to.bottom) + shift;
  // The corners run clockwise from the top left, and their texture coordinates count texels
  // instead of going from 0 to 1.
  const QuadCorner corners[4] = {
      {l, t, 0, 0, colour}, {r, t, tw, 0, colour}, {r, b, tw, th, colour}, {l, b, 0, th, colour}};
  EXPECT_EQ(device.DrawQuad(texture, corners, blend), platform::kRenderOk);
}

// An image of the clear colour with the rectangle filled with another.
std::vector<uint32_t> Expected(int32_t width, int32_t height, uint32_t outside, const Rect& inner, uint32_t inside) {
  // The rectangle's right and bottom edges are exclusive: Rect{2, 1, 6, 4} fills four columns and
  // three rows.
  std::vector<uint32_t> pixels(static_cast<size_t>(width * height), outside);
  for (int32_t y = inner.top; y < inner.bottom; ++y) {
    for (int32_t x = inner.left; x < inner.right; ++x) pixels[static_cast<size_t>(y * width + x)] = inside;
  }
  return pixels;
}

TEST(SoftwareRenderDevice, BlendsQuadsWithStraightAlphaOrAdditively) {
  // The texel is multiplied by the corner colour before blending. Adding 0x404040 to 0x102030
  // gives 0x506070; at half alpha 0x80 contributes 128 * 128 / 255, about 64 or 0x40; and 0x80 +
  // 0xC0 exceeds a byte and stays at 0xFF.
  struct Case {
    const char* name;
    uint32_t cleared, texel, colour;
    QuadBlend blend;
    uint32_t expected;
  } cases[] = {
      // 128 of white over blue: 255 * 128 / 255 plus what the other 127 keep.
      {"corner alpha 128", 0xFF0000FF, 0xFFFFFFFF, 0x80FFFFFF, QuadBlend::kAlpha, 0xFF8080FF},
      {"corner colour multiplies", 0xFF000000, 0xFFFFFFFF, 0xFF00FF00, QuadBlend::kAlpha, 0xFF00FF00},
      {"added", 0xFF102030, 0xFF404040, 0xFFFFFFFF, QuadBlend::kAdd, 0xFF506070},
      {"added at half alpha", 0xFF000000, 0xFF808080, 0x80FFFFFF, QuadBlend::kAdd, 0xFF404040},
      {"added saturates", 0xFF808080, 0xFFC0C0C0, 0xFFFFFFFF, QuadBlend::kAdd, 0xFFFFFFFF},
      // What an opaque quad blended would give, over a target of any alpha.
      {"opaque over opaque", 0xFF0000FF, 0xFF123456, 0xFFFFFFFF, QuadBlend::kOpaque, 0xFF123456},
      {"opaque over clear", 0x00000000, 0xFF123456, 0xFFFFFFFF, QuadBlend::kOpaque, 0xFF123456},
      {"opaque with a corner colour", 0xFF0000FF, 0xFFFFFFFF, 0xFF00FF00, QuadBlend::kOpaque, 0xFF00FF00},
  };
  for (const Case& c : cases) {
    // Each case is drawn by both routes, so a difference in rounding or blending between the copy
    // and the triangles shows up as a failure of one of them.
    for (const bool triangles : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (triangles ? " as triangles" : " as a copy"));
      auto device = platform::CreateSoftwareRenderDevice(8, 6);
      ASSERT_TRUE(device);
      // All four texels are alike, so stretching the 2 x 2 texture over 4 x 3 pixels cannot affect
      // the colours and only the blending is tested.
      const TextureId texture = Upload(*device, 2, 2, std::vector<uint32_t>(4, c.texel));
      ASSERT_EQ(device->BeginScene(), platform::kRenderOk);
      ASSERT_EQ(device->Clear(c.cleared), platform::kRenderOk);
      Draw(*device, texture, 2, 2, Rect{2, 1, 6, 4}, c.colour, c.blend, triangles);
      ASSERT_EQ(device->EndScene(), platform::kRenderOk);
      // The whole target is compared, so a pixel drawn outside the rectangle fails as well as a
      // wrong colour inside it.
      EXPECT_EQ(Read(*device, Rect{0, 0, 8, 6}), Expected(8, 6, c.cleared, Rect{2, 1, 6, 4}, c.expected));
    }
  }
}

TEST(SoftwareRenderDevice, TurnedAndMirroredQuadsLandOnTheTurnedPixels) {
  // Three texels wide, two tall:  A B C / D E F.
  const uint32_t A = 0xFF100000, B = 0xFF200000, C = 0xFF300000, D = 0xFF000010, E = 0xFF000020, F = 0xFF000030;
  // The clear colour, which marks pixels the quad must not touch. It differs from all six texels.
  const uint32_t K = 0xFF000000;
  // In the first case the top edge runs from (3, 2) down to (3, 5) and the texture's height runs
  // left from x = 3 to x = 1. Texel A, next to the first corner, therefore covers x 2 to 3 and y 2
  // to 3, which is the pixel in column 2 of row 2.
  struct Case {
    const char* name;
    QuadCorner corners[4];           // where the texture's top-left, top-right, bottom-right, bottom-left go
    std::vector<uint32_t> expected;  // 5 x 6 pixels
  } cases[] = {
      {"a quarter clockwise: the top edge becomes the right-hand column",
       {{3, 2, 0, 0}, {3, 5, 3, 0}, {1, 5, 3, 2}, {1, 2, 0, 2}},
       {K, K, K, K, K,  //
        K, K, K, K, K,  //
        K, D, A, K, K,  //
        K, E, B, K, K,  //
        K, F, C, K, K,  //
        K, K, K, K, K}},
      {"a half turn", {{4, 4, 0, 0}, {1, 4, 3, 0}, {1, 2, 3, 2}, {4, 2, 0, 2}}, {K, K, K, K, K,  //
                                                                                 K, K, K, K, K,  //
                                                                                 K, F, E, D, K,  //
                                                                                 K, C, B, A, K,  //
                                                                                 K, K, K, K, K,  //
                                                                                 K, K, K, K, K}},
      {"a quarter anticlockwise: the top edge becomes the left-hand column",
       {{1, 5, 0, 0}, {1, 2, 3, 0}, {3, 2, 3, 2}, {3, 5, 0, 2}},
       {K, K, K, K, K,  //
        K, K, K, K, K,  //
        K, C, F, K, K,  //
        K, B, E, K, K,  //
        K, A, D, K, K,  //
        K, K, K, K, K}},
      {"mirrored left to right", {{4, 1, 0, 0}, {1, 1, 3, 0}, {1, 3, 3, 2}, {4, 3, 0, 2}}, {K, K, K, K, K,  //
                                                                                            K, C, B, A, K,  //
                                                                                            K, F, E, D, K,  //
                                                                                            K, K, K, K, K,  //
                                                                                            K, K, K, K, K,  //
                                                                                            K, K, K, K, K}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto device = platform::CreateSoftwareRenderDevice(5, 6);
    ASSERT_TRUE(device);
    // Six different texels make a swapped axis or a wrong direction visible; with equal texels a
    // mirrored result could pass for a turned one.
    const TextureId texture = Upload(*device, 3, 2, {A, B, C, D, E, F});
    ASSERT_EQ(device->Clear(K), platform::kRenderOk);
    ASSERT_EQ(device->DrawQuad(texture, c.corners, platform::QuadBlend::kAlpha), platform::kRenderOk);
    EXPECT_EQ(Read(*device, Rect{0, 0, 5, 6}), c.expected);
  }
}

// A picture grown twice and turned by an angle that is no quarter, reaching far past the target
// on every side (the tilted close-up of the scene effects): drawn inside the target, with the
// texture's halves on their sides of the turned axis.
TEST(SoftwareRenderDevice, AQuadTurnedByAnyAngleAndGrownPastTheTargetLandsOnTheTurnedPixels) {
  constexpr int32_t kW = 1280, kH = 720;
  const uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
  // Left half red, right half blue: the seam passes through the texture's centre, the point the
  // quad is turned about, so it also passes through the target's centre.
  std::vector<uint32_t> halves(static_cast<size_t>(kW * kH));
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) halves[static_cast<size_t>(y * kW + x)] = x < kW / 2 ? kRed : kBlue;
  }
  // A turn each way, and one close to a half turn, where red and blue have nearly changed sides.
  for (const double degrees : {-35.0, 30.0, 179.0}) {
    SCOPED_TRACE(std::to_string(degrees) + " degrees");
    auto device = platform::CreateSoftwareRenderDevice(kW, kH);
    ASSERT_TRUE(device);
    const TextureId texture = Upload(*device, kW, kH, halves);
    const double turn = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    // The texture's corners about its centre, grown twice, turned, about the target's centre.
    auto corner = [&](float u, float v) {
      // Offsets from the texture's centre, doubled. For (0, 0) they are -1280 and -720; turned by
      // 30 degrees that corner lands near (-108, -903), well outside the target.
      const double dx = (u - kW / 2.0) * 2.0, dy = (v - kH / 2.0) * 2.0;
      return QuadCorner{static_cast<float>(kW / 2.0 + dx * c - dy * s), static_cast<float>(kH / 2.0 + dx * s + dy * c),
                        u, v, 0xFFFFFFFF};
    };
    const QuadCorner corners[4] = {corner(0, 0), corner(kW, 0), corner(kW, kH), corner(0, kH)};
    ASSERT_EQ(device->Clear(0xFF000000), platform::kRenderOk);
    ASSERT_EQ(device->DrawQuad(texture, corners, QuadBlend::kAlpha), platform::kRenderOk);
    // 100 pixels either way along the turned x axis from the centre.
    const int32_t ax = static_cast<int32_t>(100 * c), ay = static_cast<int32_t>(100 * s);
    // At 30 degrees the offset is (86, 50), so pixel (726, 410) must be blue and (554, 310) red.
    // At 179 degrees it is (-99, 1), and blue is found on the left. The points lie about 50 texels
    // from the seam, so rounding cannot change the colour.
    EXPECT_EQ(Read(*device, Rect{kW / 2 + ax, kH / 2 + ay, kW / 2 + ax + 1, kH / 2 + ay + 1})[0], kBlue);
    EXPECT_EQ(Read(*device, Rect{kW / 2 - ax, kH / 2 - ay, kW / 2 - ax + 1, kH / 2 - ay + 1})[0], kRed);
  }
}

// Checks that a render target and the back buffer keep separate pixels, and that what was drawn
// into the target can be used as a texture afterwards.
TEST(SoftwareRenderDevice, RenderTargetIsDrawnIntoAndThenDrawnFrom) {
  auto device = platform::CreateSoftwareRenderDevice(6, 6);
  ASSERT_TRUE(device);
  const TextureId green = Upload(*device, 1, 1, {0xFF00FF00});
  const TextureId target = device->CreateTexture(4, 4, true);
  ASSERT_NE(target, 0u);
  EXPECT_EQ(device->SetRenderTarget(green), platform::kRenderInvalidCall);  // not a target

  ASSERT_EQ(device->BeginScene(), platform::kRenderOk);
  // The refused target above must not have changed where drawing goes: this blue has to reach the
  // back buffer, as the last comparison shows.
  ASSERT_EQ(device->Clear(0xFF0000FF), platform::kRenderOk);
  ASSERT_EQ(device->SetRenderTarget(target), platform::kRenderOk);
  ASSERT_EQ(device->Clear(0xFFFF0000), platform::kRenderOk);
  Draw(*device, green, 1, 1, Rect{1, 1, 3, 3}, 0xFFFFFFFF);
  // Read while the target is still current, so these are the target's 4 x 4 pixels and not the
  // back buffer's.
  EXPECT_EQ(Read(*device, Rect{0, 0, 4, 4}), Expected(4, 4, 0xFFFF0000, Rect{1, 1, 3, 3}, 0xFF00FF00));

  // Back on the back buffer, which kept its own pixels, the target is a texture like any other.
  ASSERT_EQ(device->SetRenderTarget(0), platform::kRenderOk);
  Draw(*device, target, 4, 4, Rect{2, 2, 6, 6}, 0xFFFFFFFF);
  ASSERT_EQ(device->EndScene(), platform::kRenderOk);
  // The target lands at (2, 2) unscaled, so its green square at 1 to 3 appears at 3 to 5 in both
  // directions, with the red border around it and blue outside.
  std::vector<uint32_t> expected = Expected(6, 6, 0xFF0000FF, Rect{2, 2, 6, 6}, 0xFFFF0000);
  for (int y = 3; y < 5; ++y) {
    for (int x = 3; x < 5; ++x) expected[static_cast<size_t>(y * 6 + x)] = 0xFF00FF00;
  }
  EXPECT_EQ(Read(*device, Rect{0, 0, 6, 6}), expected);
  EXPECT_EQ(device->Present(), platform::kRenderOk);
  EXPECT_EQ(Read(*device, Rect{0, 0, 6, 6}), expected);  // presenting keeps the frame
}

// The viewport limits quads only. It does not move their coordinates, and a clear ignores it.
TEST(SoftwareRenderDevice, ViewportClipsInTargetPixelsAndClearTakesTheWholeTarget) {
  auto device = platform::CreateSoftwareRenderDevice(8, 8);
  ASSERT_TRUE(device);
  const TextureId white = Upload(*device, 1, 1, {0xFFFFFFFF});
  const TextureId red = Upload(*device, 1, 1, {0xFFFF0000});
  EXPECT_EQ(device->SetViewport(Rect{4, 4, 9, 8}), platform::kRenderInvalidCall);  // beyond the target
  ASSERT_EQ(device->SetViewport(Rect{2, 3, 6, 7}), platform::kRenderOk);
  // A new back buffer is black as well, so this clear alone would not show that the viewport is
  // ignored. The later clear with another colour does.
  ASSERT_EQ(device->Clear(0xFF000000), platform::kRenderOk);
  Draw(*device, white, 1, 1, Rect{0, 0, 8, 8}, 0xFFFFFFFF);
  // Corners are the target's pixels, not offsets from the viewport's corner.
  Draw(*device, red, 1, 1, Rect{3, 4, 4, 5}, 0xFFFFFFFF);
  std::vector<uint32_t> expected = Expected(8, 8, 0xFF000000, Rect{2, 3, 6, 7}, 0xFFFFFFFF);
  // Row 4, column 3. Were the corners offsets from the viewport at (2, 3), the red quad would
  // start at (5, 7), below the viewport, and not show at all.
  expected[4 * 8 + 3] = 0xFFFF0000;
  EXPECT_EQ(Read(*device, Rect{0, 0, 8, 8}), expected);

  // The viewport set above is still in force, yet all 64 pixels must take the colour.
  ASSERT_EQ(device->Clear(0xFF123456), platform::kRenderOk);
  EXPECT_EQ(Read(*device, Rect{0, 0, 8, 8}), std::vector<uint32_t>(64, 0xFF123456u));

  // An empty viewport draws nothing (SDL would take an empty clip as none).
  ASSERT_EQ(device->SetViewport(Rect{2, 2, 2, 2}), platform::kRenderOk);
  Draw(*device, white, 1, 1, Rect{0, 0, 8, 8}, 0xFFFFFFFF);
  EXPECT_EQ(Read(*device, Rect{0, 0, 8, 8}), std::vector<uint32_t>(64, 0xFF123456u));
}

TEST(SoftwareRenderDevice, UpdateTextureChangesOnlyItsArea) {
  auto device = platform::CreateSoftwareRenderDevice(4, 4);
  ASSERT_TRUE(device);
  const uint32_t K = 0xFF000000, W = 0xFFFFFFFF, R = 0xFFFF0000, G = 0xFF00FF00;
  const TextureId texture = Upload(*device, 4, 4, std::vector<uint32_t>(16, K));
  // Two rows of two, three pixels apart in memory (the third is padding that must not land).
  const uint32_t rows[6] = {R, G, W, G, R, W};
  ASSERT_EQ(device->UpdateTexture(texture, Rect{1, 2, 3, 4}, reinterpret_cast<const uint8_t*>(rows), 12),
            platform::kRenderOk);
  // The right edge 5 lies beyond the texture's width of 4. The call must change nothing, not even
  // the part that fits: texel (3, 3) is still K in the image below.
  EXPECT_EQ(device->UpdateTexture(texture, Rect{3, 3, 5, 4}, reinterpret_cast<const uint8_t*>(rows), 12),
            platform::kRenderInvalidCall);
  ASSERT_EQ(device->Clear(0xFF0000FF), platform::kRenderOk);
  Draw(*device, texture, 4, 4, Rect{0, 0, 4, 4}, 0xFFFFFFFF);
  const std::vector<uint32_t> expected = {
      K, K, K, K,  //
      K, K, K, K,  //
      K, R, G, K,  //
      K, G, R, K,  //
  };
  EXPECT_EQ(Read(*device, Rect{0, 0, 4, 4}), expected);
}

// The device accepts DestroyTexture from another thread but carries it out on the main thread,
// here at the latest by the calls that follow the join.
TEST(SoftwareRenderDevice, TexturesGivenUpOnAnotherThreadGoAtTheNextMainThreadCall) {
  auto device = platform::CreateSoftwareRenderDevice(4, 4);
  ASSERT_TRUE(device);
  const TextureId picture = Upload(*device, 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
  const TextureId target = device->CreateTexture(2, 2, true);
  ASSERT_NE(target, 0u);
  // Made current on purpose, to see what happens to drawing when the current target is destroyed.
  ASSERT_EQ(device->SetRenderTarget(target), platform::kRenderOk);
  std::thread worker([&] {
    device->DestroyTexture(picture);
    device->DestroyTexture(target);
    device->DestroyTexture(12345);  // never made: ignored
  });
  // Joining first makes sure that all three requests have been handed over before the main thread
  // calls the device again.
  worker.join();
  ASSERT_EQ(device->BeginScene(), platform::kRenderOk);
  const QuadCorner corners[4] = {{0, 0, 0, 0}, {2, 0, 2, 0}, {2, 2, 2, 2}, {0, 2, 0, 2}};
  // Both ids must now be refused, the picture for drawing and the target for being selected.
  EXPECT_EQ(device->DrawQuad(picture, corners, platform::QuadBlend::kAlpha), platform::kRenderInvalidCall);
  EXPECT_EQ(device->SetRenderTarget(target), platform::kRenderInvalidCall);
  // The destroyed target was current: drawing went back to the back buffer.
  ASSERT_EQ(device->Clear(0xFF00FF00), platform::kRenderOk);
  ASSERT_EQ(device->EndScene(), platform::kRenderOk);
  // A 4 x 4 area of green can only come from the back buffer, since the destroyed target was 2 x
  // 2.
  EXPECT_EQ(Read(*device, Rect{0, 0, 4, 4}), std::vector<uint32_t>(16, 0xFF00FF00u));
  EXPECT_NE(device->CreateTexture(2, 2, false), picture);  // ids are not handed out again
}

// A scene change gives up its pictures and makes ones of the same sizes: the given-up texture
// serves the next picture of its size, and shows none of its old pixels, even when drawn before
// its new owner fills it. Render targets and other sizes get textures of their own.
TEST(SoftwareRenderDevice, TheBackBufferIsMadeAtItsFirstDrawingOrReadWithTheColourItWasClearedTo) {
  // The first round reads a device nothing was done to, the second one that was only cleared. In
  // both the back buffer's texture must not exist until the read asks for it.
  for (const bool cleared : {false, true}) {
    // The journal's count does not start afresh with each device, so only the difference from this
    // value is meaningful.
    const int before = sdl_journal::TexturesMade();
    auto device = platform::CreateSoftwareRenderDevice(4, 4);
    ASSERT_TRUE(device);
    if (cleared) {
      ASSERT_EQ(device->Clear(0xFF0000FF), platform::kRenderOk);
    }
    EXPECT_EQ(sdl_journal::TexturesMade(), before) << "no texture before anything is drawn or read";
    const std::vector<uint32_t> expected(16, cleared ? 0xFF0000FF : 0xFF000000);
    EXPECT_EQ(Read(*device, Rect{0, 0, 4, 4}), expected) << (cleared ? "as cleared" : "black, as new");
    // Exactly one more texture: the back buffer itself, made by the read.
    EXPECT_EQ(sdl_journal::TexturesMade(), before + 1);
  }
  auto device = platform::CreateSoftwareRenderDevice(4, 4);
  ASSERT_TRUE(device);
  ASSERT_EQ(device->Clear(0xFF0000FF), platform::kRenderOk);
  // Clearing only a part needs real pixels, so the colour remembered from the full clear has to be
  // filled in first. Otherwise the right half would not come out blue.
  ASSERT_EQ(device->ClearArea(Rect{0, 0, 2, 4}, 0xFF00FF00), platform::kRenderOk);
  EXPECT_EQ(Read(*device, Rect{0, 0, 4, 4}), Expected(4, 4, 0xFF0000FF, Rect{0, 0, 2, 4}, 0xFF00FF00));
  EXPECT_TRUE(sdl_journal::Faults().empty());
}

TEST(SoftwareRenderDevice, AGivenUpTextureServesTheNextOfItsSizeWithoutItsOldPixels) {
  auto device = platform::CreateSoftwareRenderDevice(4, 4);
  ASSERT_TRUE(device);
  Read(*device, Rect{0, 0, 1, 1});  // the back buffer made before counting
  const uint32_t blue = 0xFF0000FF, green = 0xFF00FF00;
  const TextureId old = Upload(*device, 4, 4, std::vector<uint32_t>(16, 0xFFFF0000));
  device->DestroyTexture(old);
  // Counted after the upload and the destruction, so that the next creation shows whether a
  // texture was made or taken back into use.
  const int made = sdl_journal::TexturesMade();

  const TextureId reused = device->CreateTexture(4, 4, false);
  ASSERT_NE(reused, 0u);
  EXPECT_EQ(sdl_journal::TexturesMade(), made) << "the given-up texture serves the new one";
  ASSERT_EQ(device->Clear(blue), platform::kRenderOk);
  // Drawn before anything is uploaded. The blue beneath must show through unchanged, which means
  // the reused texture was emptied: any red left from its former owner would cover it.
  Draw(*device, reused, 4, 4, Rect{0, 0, 4, 4}, 0xFFFFFFFF);
  EXPECT_EQ(Read(*device, Rect{0, 0, 4, 4}), std::vector<uint32_t>(16, blue)) << "clear, as a new texture is";

  // The temporary vector lives until the end of this whole statement, so the pointer taken from it
  // stays valid during the call. The device must be done with it on return, as the texture is
  // drawn only afterwards.
  ASSERT_EQ(device->UpdateTexture(reused, Rect{0, 0, 4, 4},
                                  reinterpret_cast<const uint8_t*>(std::vector<uint32_t>(16, green).data()), 16),
            platform::kRenderOk);
  Draw(*device, reused, 4, 4, Rect{0, 0, 4, 4}, 0xFFFFFFFF);
  EXPECT_EQ(Read(*device, Rect{0, 0, 4, 4}), std::vector<uint32_t>(16, green));

  // Given up again so that a texture of 4 x 4 is free once more. The render target of that size
  // must still not take it, and the 2 x 4 texture cannot.
  device->DestroyTexture(reused);
  const TextureId target = device->CreateTexture(4, 4, true);
  const TextureId other = device->CreateTexture(2, 4, false);
  ASSERT_NE(target, 0u);
  ASSERT_NE(other, 0u);
  EXPECT_EQ(sdl_journal::TexturesMade(), made + 2) << "a render target and another size are made new";
  EXPECT_TRUE(sdl_journal::Faults().empty());
}

TEST(SoftwareRenderDevice, ReservedTexturesAreMadeOneAfterEachPresentAndServeTheTexturesAskedFor) {
  auto device = platform::CreateSoftwareRenderDevice(4, 4);
  ASSERT_TRUE(device);
  Read(*device, Rect{0, 0, 1, 1});  // the back buffer made before counting
  const int made = sdl_journal::TexturesMade();
  // This request must leave no trace: if its five textures were still wanted, the third present
  // below would make another one.
  device->ReserveTextures(2, 2, 5);
  device->ReserveTextures(8, 4, 2);  // replaces the request before
  EXPECT_EQ(sdl_journal::TexturesMade(), made) << "nothing is made until a frame was presented";
  // The count after the three presents goes up by 1, 2 and 2: one texture for each present until
  // the request for two is met, and none after that.
  for (int present = 1; present <= 3; ++present) {
    ASSERT_EQ(device->Present(), platform::kRenderOk);
    EXPECT_EQ(sdl_journal::TexturesMade(), made + std::min(present, 2)) << "after present " << present;
  }

  // Both reserved textures are taken here, so the present that follows also shows that a used
  // reserve is not filled up again.
  const TextureId first = device->CreateTexture(8, 4, false);
  const TextureId second = device->CreateTexture(8, 4, false);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  ASSERT_EQ(device->Present(), platform::kRenderOk);
  EXPECT_EQ(sdl_journal::TexturesMade(), made + 2) << "the two asked for were served, and no more are made";
  ASSERT_EQ(device->Clear(0xFF0000FF), platform::kRenderOk);
  // Nothing was uploaded, so blending the reserved texture must leave the blue as it is.
  Draw(*device, first, 8, 4, Rect{0, 0, 4, 4}, 0xFFFFFFFF);
  EXPECT_EQ(Read(*device, Rect{0, 0, 4, 4}), std::vector<uint32_t>(16, 0xFF0000FF)) << "clear, as a new texture is";

  EXPECT_NE(device->CreateTexture(8, 4, false), 0u);
  EXPECT_EQ(sdl_journal::TexturesMade(), made + 3) << "a texture past the request is made when asked for";
  EXPECT_TRUE(sdl_journal::Faults().empty());
}

// Follows a device through a lost renderer: calls report the loss until Reset succeeds, and the
// texture generation tells owners whether their pixels have to be uploaded again.
TEST(SoftwareRenderDevice, LostRendererWaitsForResetAndTexturesLostBumpTheGeneration) {
  struct Case {
    bool texturesLost;
    // The generation starts at 1 and moves to 2 only when the textures were lost; a reset that
    // kept them leaves it at 1.
    uint64_t generationAfter;
  } cases[] = {{false, 1}, {true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texturesLost);
    auto device = platform::CreateSoftwareRenderDevice(4, 4);
    ASSERT_TRUE(device);
    const TextureId texture = Upload(*device, 1, 1, {0xFFFF0000});
    EXPECT_EQ(device->GetTextureGeneration(), 1u);
    EXPECT_EQ(device->TestCooperativeLevel(), platform::kRenderOk);

    // The loss is simulated for the platform and not through a call on this device, so the device
    // has to notice it by itself in the calls below.
    platform::SimulateRenderReset(c.texturesLost);
    EXPECT_EQ(device->TestCooperativeLevel(), platform::kRenderDeviceNotReset);
    EXPECT_EQ(device->Present(), platform::kRenderDeviceLost);

    platform::PresentParameters parameters;
    // A size other than the 4 x 4 it was made with, to show that Reset takes the new one.
    parameters.backBufferWidth = 3;
    parameters.backBufferHeight = 2;
    ASSERT_EQ(device->Reset(parameters), platform::kRenderOk);
    EXPECT_EQ(device->TestCooperativeLevel(), platform::kRenderOk);
    EXPECT_EQ(device->Present(), platform::kRenderOk);
    EXPECT_EQ(device->GetBackBufferWidth(), 3);
    EXPECT_EQ(device->GetBackBufferHeight(), 2);
    EXPECT_EQ(device->GetTextureGeneration(), c.generationAfter);

    // The id still works; its owner uploads again when the generation moved.
    if (device->GetTextureGeneration() != 1) {
      const uint32_t blue = 0xFF0000FF;
      ASSERT_EQ(device->UpdateTexture(texture, Rect{0, 0, 1, 1}, reinterpret_cast<const uint8_t*>(&blue), 4),
                platform::kRenderOk);
    }
    Draw(*device, texture, 1, 1, Rect{0, 0, 3, 2}, 0xFFFFFFFF);
    // Red is the first upload, still there after a reset that kept the textures; blue is the
    // upload made again after they were lost. The quad covers all six pixels, so no clear is
    // needed.
    EXPECT_EQ(Read(*device, Rect{0, 0, 3, 2}), std::vector<uint32_t>(6, c.texturesLost ? 0xFF0000FFu : 0xFFFF0000u));
  }
}

// A texture drawn at another size takes the nearest texel unless it is smoothed: smoothed, a
// shrunk line one texel wide still shows (blended with its neighbours), while an unscaled copy
// stays exact either way. The smoothing outlasts a reset that lost every texture.
TEST(SoftwareRenderDevice, ASmoothedTextureBlendsTexelsOnlyWhereItIsScaled) {
  constexpr int32_t kTexels = 20;  // white on every fourth texel, black between
  constexpr int32_t kSpacing = 4;
  constexpr uint32_t kWhite = 0xFFFFFFFF;
  constexpr uint32_t kBlack = 0xFF000000;
  std::vector<uint32_t> lines(kTexels, kBlack);
  // Lines at texels 0, 4, 8, 12 and 16.
  for (int32_t x = 0; x < kTexels; x += kSpacing) lines[static_cast<size_t>(x)] = kWhite;
  struct Case {
    bool smooth;
    int32_t drawnWidth;
    bool lostFirst;  // a reset that lost the textures comes between the smoothing and the draw
  };
  // A width of 16 shrinks the 20 texels to four fifths, while 20 is an exact copy. The last case
  // repeats the smoothed shrink after a loss.
  const Case cases[] = {{false, 16, false}, {false, 20, false}, {true, 20, false}, {true, 16, false}, {true, 16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "smooth " << c.smooth << ", " << c.drawnWidth << " wide, lost " << c.lostFirst);
    auto device = platform::CreateSoftwareRenderDevice(kTexels, 1);
    ASSERT_TRUE(device);
    const TextureId texture = Upload(*device, kTexels, 1, lines);
    ASSERT_EQ(device->SetTextureSmoothing(texture, c.smooth), platform::kRenderOk);
    if (c.lostFirst) {
      platform::SimulateRenderReset(true);
      platform::PresentParameters parameters;
      parameters.backBufferWidth = kTexels;
      parameters.backBufferHeight = 1;
      ASSERT_EQ(device->Reset(parameters), platform::kRenderOk);
      // Only the pixels are uploaded again. The smoothing is not set a second time, so a blended
      // result proves that the device kept the setting for this id.
      ASSERT_EQ(device->UpdateTexture(texture, Rect{0, 0, kTexels, 1}, reinterpret_cast<const uint8_t*>(lines.data()),
                                      kTexels * 4),
                platform::kRenderOk);
    }
    ASSERT_EQ(device->BeginScene(), platform::kRenderOk);
    ASSERT_EQ(device->Clear(kBlack), platform::kRenderOk);
    Draw(*device, texture, kTexels, 1, Rect{0, 0, c.drawnWidth, 1}, 0xFFFFFFFF, QuadBlend::kOpaque);
    ASSERT_EQ(device->EndScene(), platform::kRenderOk);
    const std::vector<uint32_t> drawn = Read(*device, Rect{0, 0, c.drawnWidth, 1});
    // Unscaled, the result must equal the texels exactly, smoothed or not.
    if (c.drawnWidth == kTexels) {
      EXPECT_EQ(drawn, lines);
      continue;
    }
    // The texels are black or white, so any blend of them is grey and one channel is enough to
    // judge it.
    const auto red = [&drawn](int32_t x) { return (drawn[static_cast<size_t>(x)] >> 16) & 0xFF; };
    if (!c.smooth) {
      // The nearest texel is taken whole, so nothing between black and white may appear. Whether
      // each line survives is not asked, since shrinking may skip one.
      for (int32_t x = 0; x < c.drawnWidth; ++x) EXPECT_TRUE(red(x) == 0 || red(x) == 0xFF) << x;
      continue;
    }
    // Every line lights the pixels its texel falls on (or the one before), some only in part.
    const double scale = static_cast<double>(c.drawnWidth) / kTexels;
    bool blended = false;
    for (int32_t x = 0; x < kTexels; x += kSpacing) {
      uint32_t brightest = 0;
      // The line at texel 4 covers 3.2 to 4.0 after scaling. Rounding outwards and allowing one
      // pixel more on the left gives pixels 2 to 4; the limits keep the search inside the drawn
      // row.
      const int32_t first = std::max(0, static_cast<int32_t>(std::floor(x * scale)) - 1);
      const int32_t last = std::min(c.drawnWidth - 1, static_cast<int32_t>(std::ceil((x + 1) * scale)));
      for (int32_t at = first; at <= last; ++at) brightest = std::max(brightest, red(at));
      // A quarter of full brightness is enough: smoothing spreads a line over neighbouring pixels,
      // so it need not reach white anywhere.
      EXPECT_GE(brightest, 0x40u) << "line at " << x;
    }
    // Bright lines alone could also come from nearest texels, so at least one pixel must be a true
    // mixture.
    for (int32_t x = 0; x < c.drawnWidth; ++x) blended = blended || (red(x) != 0 && red(x) != 0xFF);
    EXPECT_TRUE(blended);
  }
}

TEST(RenderFormats, ColourBitsPerComponent) {
  // The expected number is that of the narrowest colour component: 5 for R5G6B5 although green has
  // 6, and 2 for R3G3B2. Alpha does not count, so A2R10G10B10 gives 10. Formats without colour
  // give 0.
  const struct {
    uint32_t format;
    int bits;
  } cases[] = {
      {platform::kFormatR8G8B8, 8},   {platform::kFormatA8R8G8B8, 8},     {platform::kFormatX8R8G8B8, 8},
      {platform::kFormatR5G6B5, 5},   {platform::kFormatX1R5G5B5, 5},     {platform::kFormatA1R5G5B5, 5},
      {platform::kFormatA4R4G4B4, 4}, {platform::kFormatX4R4G4B4, 4},     {platform::kFormatR3G3B2, 2},
      {platform::kFormatA8R3G3B2, 2}, {platform::kFormatA2B10G10R10, 10}, {platform::kFormatA2R10G10B10, 10},
      {platform::kFormatUnknown, 0},  {28, 0} /* alpha only */,           {80, 0} /* depth */,
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FormatColorBits(c.format), c.bits) << c.format;
}

TEST(HostRenderSystem, WithoutVideoOffersOneDisplayAndDrawsOffScreen) {
  // The fixed values below hold only while no video is running, so a test that left it started
  // would make this one stop here.
  ASSERT_FALSE(platform::HasVideo());
  auto system = platform::CreateHostRenderSystem();
  ASSERT_EQ(system->GetAdapterCount(), 1u);
  platform::AdapterDescription adapter;
  ASSERT_TRUE(system->GetAdapter(0, &adapter));
  // Adapters are numbered from 0, so with one adapter index 1 is already out of range.
  EXPECT_FALSE(system->GetAdapter(1, &adapter));
  EXPECT_EQ(adapter.monitor.Width(), 1280);
  EXPECT_EQ(adapter.monitor.Height(), 720);
  platform::DisplayMode mode;
  ASSERT_TRUE(system->GetAdapterDisplayMode(0, &mode));
  EXPECT_EQ(mode.width, 1280u);
  EXPECT_EQ(mode.height, 720u);
  EXPECT_EQ(mode.refreshRate, 60u);
  EXPECT_EQ(mode.format, static_cast<uint32_t>(platform::kFormatX8R8G8B8));
  platform::DeviceCaps caps;
  ASSERT_TRUE(system->GetDeviceCaps(0, &caps));
  EXPECT_EQ(caps.maxTextureWidth, 16384);
  EXPECT_FALSE(caps.powerOfTwoTextures);

  // A window record without video behind it gets an off-screen device of the client's size.
  platform::WindowDescription description;
  description.width = 40;
  description.height = 30;
  const platform::WindowHandle window = platform::CreateHostWindow(description);
  ASSERT_NE(window, 0u);
  // The back buffer's size is left unset here, and the device is expected to take 40 x 30 from the
  // window instead.
  platform::PresentParameters parameters;
  parameters.window = window;
  std::unique_ptr<IRenderDevice> device;
  ASSERT_EQ(system->CreateDevice(0, parameters, &device), platform::kRenderOk);
  EXPECT_EQ(device->GetBackBufferWidth(), 40);
  EXPECT_EQ(device->GetBackBufferHeight(), 30);
  EXPECT_EQ(device->Present(), platform::kRenderOk);
  // The device is given up before the window it was made for.
  device.reset();
  platform::DestroyHostWindow(window);
  // The same limit holds for making devices: index 1 is refused just as GetAdapter refused it.
  EXPECT_EQ(system->CreateDevice(1, parameters, &device), platform::kRenderInvalidCall);
}

}  // namespace
