/*
 * Draws texture sprites through the Direct3D application onto a scripted device and checks the
 * pixels that arrive in the back buffer. Each test creates the application first, then makes
 * sprites, which enter the draw list by their priority, and calls DrawFrame() before reading
 * pixels. Where pixels cannot tell the difference, the device script is read instead: how often it
 * cleared, which blending each quad used and which areas were uploaded. Other tests cover step
 * interpolation, membership of the draw list and pictures shared between sprites.
 */
#include "graphics/sprite_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "drawing_system.h"
#include "frame/render_lock.h"
#include "graphics/dib.h"
#include "graphics/sprite_manager.h"
#include "support/app_fixture.h"

namespace {

// Colours are written as alpha, red, green, blue from the highest byte down, all fully opaque.
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

class SpriteTextureTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    messages_.clear();  // the test game has no game-file information
  }
  void TearDown() override {
    // The sprites go first, while the application they were made under still exists.
    sprites_.clear();
    AppFixture::TearDown();
  }

  CDirect3DApp* MakeApp() { return drawing_.Create(); }
  // A shown sprite of one opaque colour.
  CSpriteTexture* MakeSprite(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t priority, uint32_t colour) {
    // Create sets the priority and with it the place on the draw list; kNoPriority gives a sprite
    // that is shown but not drawn by a frame. The fixture keeps ownership, and the returned
    // pointer stays valid when the vector grows, because only the owning pointers move.
    auto sprite = std::make_unique<CSpriteTexture>();
    sprite->Create(x, y, width, height, priority);
    sprite->FillRect(0, 0, width, height, colour, 1);
    sprite->SetVisible(1);
    sprites_.push_back(std::move(sprite));
    return static_cast<CSpriteTexture*>(sprites_.back().get());
  }
  // Back-buffer pixels, row by row.
  std::vector<uint32_t> Area(int32_t x, int32_t y, int32_t width, int32_t height) {
    // One 32-bit value per pixel, so a row is width * 4 bytes without padding.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    EXPECT_EQ(drawing_.Device()->ReadPixels(platform::Rect{x, y, x + width, y + height},
                                            reinterpret_cast<uint8_t*>(pixels.data()), intptr_t{width} * 4),
              0);
    return pixels;
  }
  uint32_t Pixel(int32_t x, int32_t y) { return drawing_.Pixel(x, y); }
  // One frame of the draw list into the back buffer.
  void DrawFrame() { ASSERT_EQ(FindDirect3DApp()->Render(), 0); }

  DrawingSystem drawing_;
  std::vector<std::unique_ptr<CSpriteLayer>> sprites_;
};

TEST_F(SpriteTextureTest, TheLogicalScreenIsScaledOntoTheDrawnAreaOfTheBackBuffer) {
  // A 1920 x 1200 display in a full-screen window: drawn 1920 x 1080, 60 rows down.
  drawing_.config->adapters[0] = testing_support::MakeAdapter(0, 0, 1920, 1200);
  CDirect3DApp* app = MakeApp();
  ASSERT_NE(app, nullptr);
  ASSERT_EQ(app->ChangeScreenMode(), 0);
  ASSERT_EQ(app->GetDestination().y, 60);
  ASSERT_EQ(app->GetDestination().width, 1920);

  CSpriteTexture* sprite = MakeSprite(100, 100, 20, 10, 20, kRed);
  struct Case {
    float scale;
    float centerX, centerY;          // scaling centre, in the sprite
    float left, top, right, bottom;  // where the sprite lands on the logical screen
  };
  // The scaling centre stays in place while the rest grows away from it. At scale 2 around 10, 5
  // the left edge is 100 + 10 - 10 * 2 = 90 and the top edge is 100 + 5 - 5 * 2 = 95; the size
  // doubles to 40 by 20.
  const Case cases[] = {
      {1.0f, 0.0f, 0.0f, 100, 100, 120, 110},
      {2.0f, 0.0f, 0.0f, 100, 100, 140, 120},
      {2.0f, 10.0f, 5.0f, 90, 95, 130, 115},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " around " << c.centerX << "," << c.centerY);
    sprite->SetScale(c.scale, c.scale);
    sprite->SetScalingCenter(c.centerX, c.centerY);
    DrawFrame();
    // The 1280 x 720 screen is enlarged by 1.5 and moved down by the band of 60 rows. A left edge
    // of 90 lands at 135, and a top edge of 95 at 142.5, cut to 142, plus 60.
    const int32_t left = static_cast<int32_t>(c.left * 1.5f), right = static_cast<int32_t>(c.right * 1.5f);
    const int32_t top = static_cast<int32_t>(c.top * 1.5f) + 60, bottom = static_cast<int32_t>(c.bottom * 1.5f) + 60;
    const int32_t midX = (left + right) / 2, midY = (top + bottom) / 2;
    // Samples lie a pixel or two inside and outside the edges, so a fraction such as that half
    // pixel does not decide the result.
    EXPECT_EQ(Pixel(left + 1, top + 1), kRed);
    EXPECT_EQ(Pixel(right - 2, bottom - 2), kRed);
    EXPECT_EQ(Pixel(left - 2, midY), kBlack);
    EXPECT_EQ(Pixel(right + 1, midY), kBlack);
    EXPECT_EQ(Pixel(midX, top - 2), kBlack);
    EXPECT_EQ(Pixel(midX, bottom + 1), kBlack);
  }
}

TEST_F(SpriteTextureTest, TheAngleIsDrawnInWholeDegreesAroundTheRotationCentre) {
  ASSERT_NE(MakeApp(), nullptr);
  CSpriteTexture* bar = MakeSprite(200, 200, 100, 4, 20, kRed);
  // The centre is the middle of the bar's left end, which is 200, 202 on the screen.
  bar->SetRotationCenter(0.0f, 2.0f);
  const auto drawnAt = [&](float angle) {
    bar->SetAngle(angle);
    DrawFrame();
    return Area(180, 180, 120, 120);
  };
  const std::vector<uint32_t> whole = drawnAt(45.0f);
  // 45.7 is cut to 45; rounding would give 46, which the next check shows to be a different
  // picture.
  EXPECT_EQ(drawnAt(45.7f), whole);
  EXPECT_NE(drawnAt(46.0f), whole);
  drawnAt(45.7f);
  // At 45 degrees, 80 pixels along the bar are about 56.6 across and 56.6 down from the centre.
  EXPECT_EQ(Pixel(256, 258), kRed) << "80 pixels along the diagonal from the centre (200, 202)";
  EXPECT_EQ(Pixel(280, 203), kBlack) << "no longer along the row";
}

TEST_F(SpriteTextureTest, TheAlphaModulatesTheTextureAndBelowOneNothingIsDrawn) {
  ASSERT_NE(MakeApp(), nullptr);
  CSpriteTexture* sprite = MakeSprite(10, 10, 8, 8, 20, kRed);
  struct Case {
    int32_t visible;
    int32_t alpha;
    int red;  // of the drawn pixel over black
  };
  const Case cases[] = {{1, 255, 255}, {1, 128, 128}, {1, 0, 0}, {0, 255, 0}};
  for (const Case& c : cases) {
    sprite->SetVisible(c.visible);
    sprite->SetAlpha(c.alpha);
    DrawFrame();
    const uint32_t pixel = Pixel(14, 14);
    // Blending may round either way, so the red value is allowed to differ by 2.
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), c.red, 2) << "visible " << c.visible << " alpha " << c.alpha;
    // The low 16 bits are green and blue, which neither the red sprite nor the black behind it may
    // raise.
    EXPECT_EQ(pixel & 0xFFFF, 0u);
  }
}

TEST_F(SpriteTextureTest, AnAdditiveSpriteIsAddedToWhatLiesBelow) {
  CDirect3DApp* app = MakeApp();
  ASSERT_NE(app, nullptr);
  // Green below and red on top tell the two modes apart: replacing gives red, adding gives yellow.
  app->GetPrimaryLayer()->FillRect(0, 0, 1280, 720, kGreen, 1);
  CSpriteTexture* sprite = MakeSprite(10, 10, 8, 8, 20, kRed);
  for (uint32_t additive : {0u, 1u}) {
    sprite->SetAdditive(additive);
    DrawFrame();
    EXPECT_EQ(Pixel(14, 14), additive ? 0xFFFFFF00u : kRed) << "additive " << additive;
  }
}

TEST_F(SpriteTextureTest, AnOpaqueSpriteOverTheWholeScreenLeavesOutTheClearAndWhatLiesBelowIt) {
  using platform::QuadBlend;
  CDirect3DApp* app = MakeApp();
  ASSERT_NE(app, nullptr);
  MakeSprite(0, 0, 100, 100, 10, kRed);
  CSpriteTexture* cover = MakeSprite(0, 0, 1280, 720, 20, kBlue);
  CSpriteTexture* top = MakeSprite(200, 200, 10, 10, 30, kGreen);
  top->SetAlpha(128);
  testing_support::FakeDeviceScript& script = *drawing_.config->script;
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<QuadBlend> quads;  // from the lowest drawn
    uint32_t atRedSquare;
  };
  // The primary layer (filled opaque at priority 0) hides the clear; the cover, when it can, the
  // primary and the red square too. Opaque pictures at full alpha are drawn without blending.
  const QuadBlend kOpaque = QuadBlend::kOpaque, kAlpha = QuadBlend::kAlpha;
  // The rows build on each other, since each change acts on the sprites as the row before left
  // them. At alpha 254 the cover lets 1 of 255 of the red through, which gives 0xFF0100FE. Moved
  // right by one pixel, it leaves column 0 open, so everything below is drawn again, though still
  // without blending. Added to the red square, the blue gives magenta.
  const Case cases[] = {
      {"opaque", [] {}, {kOpaque, kAlpha}, kBlue},
      {"alpha 254", [&] { cover->SetAlpha(254); }, {kOpaque, kOpaque, kAlpha, kAlpha}, 0xFF0100FE},
      {"alpha back to 255", [&] { cover->SetAlpha(255); }, {kOpaque, kAlpha}, kBlue},
      {"one clear pixel",
       [&] { cover->FillRect(700, 400, 1, 1, 0x00000000, 1); },
       {kOpaque, kOpaque, kAlpha, kAlpha},
       kBlue},
      {"opaque again only once all of it is",
       [&] {
         cover->FillRect(700, 400, 1, 1, kBlue, 1);
         DrawFrame();
         cover->FillRect(0, 0, 1280, 720, kBlue, 1);
       },
       {kOpaque, kAlpha},
       kBlue},
      {"a pixel to the right", [&] { cover->SetPosition(1, 0); }, {kOpaque, kOpaque, kOpaque, kAlpha}, kBlue},
      {"added",
       [&] {
         cover->SetPosition(0, 0);
         cover->SetAdditive(1);
       },
       {kOpaque, kOpaque, QuadBlend::kAdd, kAlpha},
       0xFFFF00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    const int clears = script.clears;
    // Emptied after the change, because a change may draw a frame of its own.
    script.quads.clear();
    DrawFrame();
    EXPECT_EQ(script.clears, clears);
    EXPECT_EQ(script.quads, c.quads);
    EXPECT_EQ(Pixel(50, 50), c.atRedSquare);
    // Two quads mean that the cover hid everything below it, so the half transparent square lies
    // on plain blue: 128 of green and 127 of the blue remain.
    if (c.quads.size() == 2) {
      EXPECT_EQ(Pixel(205, 205), 0xFF00807Fu) << "half green over the blue";
    }
  }
}

TEST_F(SpriteTextureTest, WhereThePictureIsLetterboxedTheClearStaysForTheBands) {
  drawing_.config->adapters[0] = testing_support::MakeAdapter(0, 0, 1920, 1200);
  CDirect3DApp* app = MakeApp();
  ASSERT_NE(app, nullptr);
  ASSERT_EQ(app->ChangeScreenMode(), 0);
  ASSERT_EQ(app->GetDestination().y, 60);
  // Beyond the logical screen on every side: only the viewport keeps it out of the bands.
  MakeSprite(-100, -100, 1480, 920, 20, kBlue);
  const int clears = drawing_.config->script->clears;
  DrawFrame();
  // The logical screen is fully covered, yet the bands outside it still need the clear to be
  // black.
  EXPECT_EQ(drawing_.config->script->clears - clears, 1);
  // Row 10 lies in the upper band of 60 rows; row 100 lies in the picture.
  EXPECT_EQ(Pixel(10, 10), kBlack);
  EXPECT_EQ(Pixel(10, 100), kBlue);
}

TEST_F(SpriteTextureTest, SoftwareSpritesAreComposedIntoThePrimaryLayerBelowEveryTextureSprite) {
  ASSERT_NE(MakeApp(), nullptr);
  auto software = std::make_unique<CSpriteLayer>(ILayer::kDib);
  // Priority 30 is above the 20 of the texture sprite, so going by priority alone would put the
  // blue on top.
  ASSERT_EQ(software->Create(10, 10, 20, 20, 30), 1);
  software->FillRect(0, 0, 20, 20, kBlue, 1);
  software->SetVisible(1);
  MakeSprite(20, 10, 20, 20, 20, kRed);
  DrawFrame();
  EXPECT_EQ(Pixel(15, 15), kBlue);
  // x 25 lies in both sprites, which span 10 to 30 and 20 to 40; x 45 lies in neither.
  EXPECT_EQ(Pixel(25, 15), kRed) << "the texture sprite lies over the composed picture whatever the priorities";
  EXPECT_EQ(Pixel(45, 15), kBlack);
}

TEST_F(SpriteTextureTest, RotationAndScaleStepsInterpolateAndTheScaleEndsExactly) {
  ASSERT_NE(MakeApp(), nullptr);
  // Steps run without a place on the draw list, so the sprite gets no priority.
  CSpriteTexture* sprite = MakeSprite(0, 0, 8, 8, CSprite::kNoPriority, kRed);
  CSpriteStep step(10);
  step.SetScale(4, 6, 1.0f, 1.0f, 2.0f, 2.0f);
  // Added to the kinds, so that the scaling set just before runs in the same step.
  step.kind |= CSpriteStep::kRotation;
  step.angleFrom = 0;
  step.angleTo = 90;
  step.rotationCenterX = 3;
  step.rotationCenterY = 5;
  sprite->AddStep(step);
  sprite->SetStepIndex(0);
  sprite->NextStep(0);
  // The centres already apply when the step starts, before the first tick.
  EXPECT_EQ(sprite->GetRotationCenter().x, 3.0f);
  EXPECT_EQ(sprite->GetRotationCenter().y, 5.0f);
  EXPECT_EQ(sprite->GetScalingCenter().x, 4.0f);
  EXPECT_EQ(sprite->GetScalingCenter().y, 6.0f);

  struct Tick {
    int tick;
    float scale;
    float angle;
  };
  // Ticks 1 to 9 interpolate; tick 10 ends the step: the scale takes its end value, the angle
  // keeps the last one it had.
  const Tick ticks[] = {{1, 1.1f, 9.0f}, {5, 1.5f, 45.0f}, {9, 1.9f, 81.0f}, {10, 2.0f, 81.0f}};
  // Counts on across the rows: going from tick 1 to tick 5 takes four more updates.
  int done = 0;
  for (const Tick& t : ticks) {
    while (done < t.tick) {
      sprite->Update();
      ++done;
    }
    EXPECT_FLOAT_EQ(sprite->GetScale().x, t.scale) << "tick " << t.tick;
    EXPECT_FLOAT_EQ(sprite->GetScale().y, t.scale) << "tick " << t.tick;
    EXPECT_FLOAT_EQ(sprite->GetAngle(), t.angle) << "tick " << t.tick;
  }
  EXPECT_FALSE(sprite->IsAnimating());
  // Compared without tolerance, unlike the checks above: the end value is set as it is, not
  // reached by adding up tenths.
  EXPECT_EQ(sprite->GetScale().x, 2.0f) << "exactly the end value";
}

TEST_F(SpriteTextureTest, OnlyAPriorityPutsTheSpriteOnTheDrawListAndASharedPictureStaysItsOwners) {
  ASSERT_NE(MakeApp(), nullptr);
  CSpriteManager* manager = GetSpriteManager();
  // Searches the manager's current list for the pointer, whether or not the sprite is visible.
  const auto listed = [&](CSprite* sprite) {
    const std::vector<CSprite*> sprites = manager->GetSprites();
    return std::find(sprites.begin(), sprites.end(), sprite) != sprites.end();
  };
  CSpriteTexture* hidden = MakeSprite(0, 0, 4, 4, CSprite::kNoPriority, kRed);
  CSpriteTexture* owner = MakeSprite(30, 40, 8, 6, 20, kBlue);
  EXPECT_FALSE(listed(hidden));
  EXPECT_TRUE(listed(owner));

  {
    CSpriteTexture sharer;
    // The sharer takes over the owner's priority and rectangle along with its layer, so it is
    // listed at once, and its bottom edge is 40 + 6 = 46.
    sharer.CreateShared(owner);
    EXPECT_TRUE(sharer.IsSharedLayer());
    EXPECT_EQ(sharer.GetLayer(), owner->GetLayer());
    EXPECT_EQ(sharer.GetPriority(), 20u);
    EXPECT_EQ(sharer.GetPosition().x, 30);
    EXPECT_EQ(sharer.GetRect()->bottom, 46);
    EXPECT_TRUE(listed(&sharer));
  }
  // The sharer has been destroyed by now, and the picture must still be there for its owner.
  ASSERT_NE(owner->GetLayer(), nullptr);
  owner->SetPosition(0, 0);
  DrawFrame();
  // The red sprite also covers this pixel and is visible, but it is not on the list.
  EXPECT_EQ(Pixel(2, 2), kBlue) << "the owner still draws its picture";

  // Takes the sprite off the list, while the object itself stays in sprites_ until the fixture is
  // torn down.
  owner->Release();
  EXPECT_FALSE(listed(owner));
}

}  // namespace

// A sprite draws into the picture it owns: what a draw changed is all that goes to the device
// again, as for the picture itself.
TEST_F(SpriteTextureTest, ADrawIntoTheSpriteUploadsOnlyWhatItChanged) {
  ASSERT_NE(MakeApp(), nullptr);
  CSpriteTexture* sprite = MakeSprite(0, 0, 64, 48, 10, kBlue);
  // The first frame uploads the new picture, so what follows is only what the later draws changed.
  DrawFrame();
  CDIB source;
  source.Create(8, 8);
  source.FillRect(0, 0, 8, 8, kRed, 1);
  // A reference to the device's own record, so the areas of the next frame appear in it after the
  // clear.
  std::vector<platform::Rect>& uploads = drawing_.config->script->uploadAreas;
  uploads.clear();
  sprite->FillRect(4, 6, 10, 3, kGreen, 1);
  sprite->Copy(30, 20, 8, 8, &source, 0, 0, 1);
  DrawFrame();
  // The test stops here on another count, because the next check reads the first entry.
  ASSERT_EQ(uploads.size(), 1u);
  // The fill covers 4, 6 to 14, 9 and the copy 30, 20 to 38, 28. Both go up as one rectangle
  // around them, 4, 6 to 38, 28.
  EXPECT_EQ((std::vector<int32_t>{uploads[0].left, uploads[0].top, uploads[0].right, uploads[0].bottom}),
            (std::vector<int32_t>{4, 6, 38, 28}))
      << "the rectangle around the fill and the copy";
  EXPECT_EQ(Pixel(5, 7), kGreen);
  EXPECT_EQ(Pixel(31, 21), kRed);
  // Outside the uploaded rectangle the texture keeps what the first frame put there.
  EXPECT_EQ(Pixel(50, 40), kBlue);
}
