// Command 1005, the zoom flash: the screen's centre grown by a fifth into sprite layer 0, the fade
// sprite white at once, then with mode 0 the scene composed anew as the white fades away, with
// another mode the screen left white; while skipping only mode 0 acts, composing the scene and
// putting it on the screen.
#include <string>
#include <vector>

#include "effects/zoom_flash.h"
#include "graphics/dib.h"
#include "stage_command_fixture.h"

namespace {

constexpr uint32_t kBackground = 0xFF305070;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// A picture whose every pixel tells where it lies: blue the column's low byte, green the row's,
// red their high bits.
uint32_t Marked(int32_t x, int32_t y) {
  return 0xFF000000u | static_cast<uint32_t>(((x >> 8) | (y >> 8) << 4) << 16 | (y & 0xFF) << 8 | (x & 0xFF));
}

void Mark(ILayer* layer) {
  layer->Lock();
  for (int32_t y = 0; y < layer->GetHeight(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(layer->GetPixelAddress(0, y));
    for (int32_t x = 0; x < layer->GetWidth(); ++x) row[x] = Marked(x, y);
  }
  layer->Unlock();
}

class ZoomFlashCommandTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    StartStage({FlatPicture("bg.akb", 1280, 720, kBackground)});
    Command(12, {Int(0), Text("bg.akb")});
    ResetStack();
    Mark(Layer(CScreenLayers::kScreenLayer));
  }
  uint32_t Screen(int32_t x, int32_t y) { return LayerPixel(Layer(CScreenLayers::kScreenLayer), x, y); }
  // What the player sees of the fade sprite.
  std::string Fade() {
    CFadeSprite* fade = document_->GetEffectSprite();
    if (!fade->IsVisible() || fade->GetAlpha() == 0) return "clear";
    return (LayerPixel(fade, 640, 360) == kWhite ? "white " : "coloured ") + std::to_string(fade->GetAlpha());
  }
};

TEST_F(ZoomFlashCommandTest, TheCentreGrowsByAFifthAndTheScreenTurnsWhite) {
  Run(1005, {Int(1)}, false);
  // Layer pixel (x, y) shows the original's pixel ((x + 128) * 5 / 6, (y + 72) * 5 / 6).
  EXPECT_EQ(Screen(640, 360), Marked(640, 360)) << "the centre stays";
  EXPECT_EQ(Screen(0, 0), Marked(106, 60));
  EXPECT_EQ(Screen(1279, 719), Marked(1172, 659));
  EXPECT_EQ(Screen(5, 5), Marked(110, 64));
  EXPECT_EQ(Screen(6, 6), Marked(111, 65));
  EXPECT_EQ(Screen(1000, 100), Marked(940, 143));
  EXPECT_EQ(Fade(), "white 255");
  EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(ZoomFlashCommandTest, ModeZeroFadesTheWhiteAwayOverTheSceneComposedAnew) {
  std::vector<uint32_t> screenAtFirstTick;
  app_->onTick = [&] {
    if (screenAtFirstTick.empty()) screenAtFirstTick = {Screen(0, 0), Screen(640, 360)};
  };
  Run(1005, {Int(0)}, false);
  app_->onTick = nullptr;
  EXPECT_EQ(screenAtFirstTick, (std::vector<uint32_t>{Marked(106, 60), Marked(640, 360)}))
      << "the grown picture is on the screen while the flash waits";
  EXPECT_EQ(Screen(0, 0), kBackground);
  EXPECT_EQ(Fade(), "clear");
  EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(ZoomFlashCommandTest, WhileSkippingOnlyModeZeroComposesTheSceneOntoTheScreen) {
  struct Case {
    int32_t mode;
    uint32_t corner;  // the screen's top-left pixel afterwards
  };
  for (const Case& c : {Case{1, Marked(0, 0)}, Case{2, Marked(0, 0)}, Case{0, kBackground}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    ResetStack();
    Run(1005, {Int(c.mode)}, true);
    EXPECT_EQ(Screen(0, 0), c.corner);
    EXPECT_EQ(Screen(640, 360), c.corner == kBackground ? kBackground : Marked(640, 360));
    EXPECT_EQ(Fade(), "clear");
    EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST(ZoomScreenCentre, StaysInsideASmallerLayer) {
  CDIB layer;
  layer.Create(100, 50);
  Mark(&layer);
  ZoomScreenCentre(&layer, 1280, 720);
  // Only the layer's own pixels are written; what lay outside the layer counts as clear.
  EXPECT_EQ(LayerPixel(&layer, 0, 0), 0u);
  EXPECT_EQ(LayerPixel(&layer, 99, 49), 0u);
}

}  // namespace
