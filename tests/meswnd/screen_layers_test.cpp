// The screen-layer state: the screen composed from the screen image and the active layer entries
// (colour key, alpha blend, clipping to the source rectangle and to the composed area), the layer
// a recomposition goes to, and the transitions through layer 6, read as pixels.
#include "meswnd/screen_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/fade_sprite.h"
#include "meswnd/screen_layers_fixture.h"

namespace {

using ScreenLayersTest = ScreenLayersFixture;

// A white pixel at alpha 128 blended over d, channel by channel: T(a, s) + T(255 - a, d).
uint32_t HalfWhiteOver(uint32_t d) {
  uint32_t out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t channel = (d >> shift) & 0xFF;
    out |= (128 * 255 / 255 + 127 * channel / 255) << shift;
  }
  return out;
}

}  // namespace

TEST_F(ScreenLayersTest, TheScreenImageRectangleIsCopiedAloneWithoutActiveEntries) {
  StartGame();
  layers_->SetScreenImage("bg.akb");
  // A layer entry that is not active is not drawn.
  layers_->SetLayerImage("red.akb", 0, 0);
  layers_->ResetLayers();
  CSpriteLayer* target = Layer(CScreenLayers::kScreenLayer);
  layers_->Compose(target, 10, 20, 300, 200, 600, 300);
  struct Probe {
    int32_t x, y;
    uint32_t colour;
  };
  const Probe probes[] = {
      {10, 20, Quadrant(600, 300)},   {309, 20, Quadrant(899, 300)}, {10, 219, Quadrant(600, 499)},
      {309, 219, Quadrant(899, 499)}, {9, 20, kUntouched},           {310, 20, kUntouched},
      {10, 220, kUntouched},          {10, 19, kUntouched},
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(LayerPixel(target, probe.x, probe.y), probe.colour) << probe.x << ", " << probe.y;
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ScreenLayersTest, EntriesAreKeyedOrBlendedAndClippedToTheSourceAndTheArea) {
  StartGame();
  layers_->SetScreenImage("bg.akb");
  struct Entry {
    const char* name;
    uint32_t mode;
    int32_t index, x, y;
  };
  struct Probe {
    int32_t x, y;
    uint32_t colour;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    platform::Rect area;  // x, y as the target point; right and bottom as w and h
    int32_t sx, sy;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"green is transparent in mode 0",
       {{"key.akb", 0, 0, 100, 100}},
       {0, 0, 1280, 720},
       0,
       0,
       {{100, 100, Quadrant(100, 100)},
        {199, 199, Quadrant(199, 199)},
        {200, 100, kRed},
        {299, 199, kRed},
        {300, 100, Quadrant(300, 100)},
        {200, 200, Quadrant(200, 200)}}},
      {"any other mode blends by alpha, over the entries before it in index order",
       {{"half.akb", 1, 3, 650, 20}, {"red.akb", 0, 1, 600, 0}},
       {0, 0, 1280, 720},
       0,
       0,
       {{650, 20, HalfWhiteOver(kRed)},
        {749, 99, HalfWhiteOver(kRed)},
        {700, 110, HalfWhiteOver(Quadrant(700, 110))},
        {620, 10, kRed},
        {780, 50, kRed}}},
      {"a picture beyond the composed width and height is cut off there",
       {{"red.akb", 0, 0, 30, 0}},
       {0, 0, 100, 50},
       0,
       0,
       {{30, 0, kRed}, {99, 49, kRed}, {29, 0, Quadrant(29, 0)}, {100, 10, kUntouched}, {50, 50, kUntouched}}},
      {"only the stored rectangle inside the source rectangle is drawn, seen from the source's corner",
       {{"part.akb", 0, 0, 0, 0}},
       {0, 0, 100, 50},
       20,
       10,
       // The picture's stored (100, 50) - (300, 250) meets the source (20, 10) - (120, 60) in
       // (100, 50) - (120, 60), drawn at (80, 40).
       {{80, 40, kBlue}, {99, 49, kBlue}, {79, 40, Quadrant(99, 50)}, {80, 39, Quadrant(100, 49)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSpriteLayer* target = Layer(CScreenLayers::kScreenLayer);
    target->FillRect(0, 0, 1280, 720, kUntouched, 1);
    layers_->ResetLayers();
    for (const Entry& entry : c.entries)
      layers_->SetLayerImageAt(entry.name, entry.mode, entry.index, entry.x, entry.y);
    layers_->Compose(target, c.area.left, c.area.top, c.area.right, c.area.bottom, c.sx, c.sy);
    for (const Probe& probe : c.probes) {
      EXPECT_EQ(LayerPixel(target, probe.x, probe.y), probe.colour) << probe.x << ", " << probe.y;
    }
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ScreenLayersTest, EntriesKeepNamesAndPositionsWhenResetAndIgnoreIndicesBeyondSix) {
  StartGame();
  layers_->SetLayerImageAt("red.akb", 1, 2, 40, 50);
  layers_->SetLayerImage("key.akb", 0, 7);
  layers_->SetLayerImage("key.akb", 0, -1);
  layers_->ResetLayers();
  const ScreenLayerState& state = layers_->GetState();
  for (int32_t i = 0; i < ScreenLayerState::kEntries; ++i) {
    EXPECT_EQ(state.entries[i].active, 0u) << i;
    EXPECT_EQ(state.entries[i].mode, 0u) << i;
    EXPECT_EQ(state.entries[i].name, i == 2 ? "red.akb" : "") << i;
  }
  EXPECT_EQ(state.entries[2].x, 40);
  EXPECT_EQ(state.entries[2].y, 50);
}

TEST_F(ScreenLayersTest, TheScreenImageIsMadeOpaqueAndAMissingPictureLeavesItsLayer) {
  StartGame({Flat("faint.akb", 1280, 720, 0x40336699), Flat("small.akb", 100, 100, kBlue)});
  layers_->SetScreenImage("faint.akb");
  EXPECT_EQ(layers_->GetState().screenImage, "faint.akb");
  EXPECT_EQ(Pixel(CScreenLayers::kImageLayer, 1279, 719), 0xFF336699u);
  // The missing picture is reported; the layer keeps what it had, and the composition goes on with
  // the next entry.
  layers_->SetScreenImage("nothing.akb");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("nothing.akb"), std::string::npos) << messages_[0];
  EXPECT_EQ(Pixel(CScreenLayers::kImageLayer, 0, 0), 0xFF336699u);
  layers_->SetLayerImage("gone.akb", 0, 0);
  layers_->SetLayerImage("small.akb", 0, 1);
  layers_->Compose(Layer(CScreenLayers::kScreenLayer), 0, 0, 1280, 720, 0, 0);
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 50, 50), kBlue);
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 150, 50), 0xFF336699u);
}

TEST_F(ScreenLayersTest, ARecompositionGoesStraightToTheScreenOnlyWhileTheFadeCoversIt) {
  StartGame();
  layers_->SetScreenImage("bg.akb");
  layers_->Recompose();
  EXPECT_EQ(Pixel(CScreenLayers::kTransitionLayer, 700, 400), Quadrant(700, 400));
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 700, 400), kUntouched);
  document_->GetEffectSprite()->SetVisible(1);
  EXPECT_EQ(layers_->RecomposeTarget(), CScreenLayers::kScreenLayer);
  layers_->Recompose();
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 700, 400), Quadrant(700, 400));
}

TEST_F(ScreenLayersTest, TransitionsBringLayerSixInOverTheScreenAndLeaveItThere) {
  // Pattern 3: the left half of the screen comes first, the right half last.
  std::vector<uint8_t> pattern(size_t{1280} * 720);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = (i % 1280) < 640 ? 0 : 255;
  dataMembers_.push_back({"03.bin", pattern});
  StartGame();
  CSpriteLayer* transition = Layer(CScreenLayers::kTransitionLayer);
  CSpriteLayer* screen = Layer(CScreenLayers::kScreenLayer);

  // The fade: the layer's alpha climbs over the ticks, then the picture is on the screen.
  transition->FillRect(0, 0, 1280, 720, kRed, 1);
  std::vector<int32_t> alphas;
  app_->onTick = [&] { alphas.push_back(transition->GetAlpha()); };
  layers_->StartScreenTransition(8);
  app_->onTick = nullptr;
  ASSERT_GE(alphas.size(), 7u);
  EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end()));
  EXPECT_GT(alphas[alphas.size() / 2], 0);
  EXPECT_LT(alphas[alphas.size() / 2], 255);
  EXPECT_EQ(LayerPixel(screen, 1000, 600), kRed);
  EXPECT_FALSE(transition->IsVisible());
  EXPECT_EQ(app_->tasks.GetCount(), 0u);

  // The wipe: on its way the left half shows and the right half does not yet.
  transition->FillRect(0, 0, 1280, 720, kBlue, 1);
  bool halfway = false;
  app_->onTick = [&] {
    if (transition->IsVisible() && transition->GetAlpha() == 255 && (LayerPixel(transition, 10, 10) >> 24) > 0 &&
        (LayerPixel(transition, 1270, 10) >> 24) == 0) {
      halfway = true;
    }
  };
  layers_->StartLayerTransition(3, 6);
  app_->onTick = nullptr;
  EXPECT_TRUE(halfway);
  EXPECT_EQ(LayerPixel(screen, 1270, 10), kBlue);
  EXPECT_EQ(LayerPixel(transition, 1270, 10), kBlue) << "the layer's own alpha comes back";
  EXPECT_FALSE(transition->IsVisible());
  EXPECT_TRUE(messages_.empty());
}
