// The twirl of the screen: the composed screen taken as its source, the shown screen as the output's
// first picture, the strength of Begin, of each Step's share of the way and of End read back from
// the output's pixels, strength 0 as a plain copy, the twirled picture left on the screen at the
// end, and what Release leaves.
#include "effects/spiral.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/direct3d_app.h"
#include "graphics/sprite_manager.h"
#include "graphics/sprite_texture.h"
#include "place_picture.h"
#include "stage_command_fixture.h"

namespace {

constexpr uint32_t kOver = 0xFF00C0E0;  // a screen picture laid over the screen image

// The rule, written out for one pixel: the place its colour comes from at the strength.
std::pair<int32_t, int32_t> TurnedPlace(int32_t strength, int32_t x, int32_t y) {
  if (strength == 0) return {x, y};
  const int32_t dx = x - 640, dy = y - 360;
  const double angle = 4.0 * strength / (std::sqrt(double(dx) * dx + double(dy) * dy) + 0.000001);
  const auto s = static_cast<int32_t>(std::sin(angle) * 256), c = static_cast<int32_t>(std::cos(angle) * 256);
  return {std::clamp(640 + ((dx * c + dy * s) >> 8), 0, 1279), std::clamp(360 + ((dy * c - dx * s) >> 8), 0, 719)};
}

// Pixels near and far from the centre, on every side: together they tell every strength from 0 to
// 200 from the others.
constexpr std::pair<int32_t, int32_t> kSamples[] = {{740, 360}, {640, 200}, {420, 500}, {1000, 650},
                                                    {100, 80},  {660, 371}, {1279, 0},  {300, 360}};

// The one strength from 0 to 200 whose twirl of the place picture gives the samples read by
// pixel(x, y) (colour bits only); -1 when none or several do.
int32_t StrengthShown(const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  std::vector<int32_t> matching;
  for (int32_t strength = 0; strength <= 200; ++strength) {
    bool all = true;
    for (const auto& [x, y] : kSamples) {
      const auto [fromX, fromY] = TurnedPlace(strength, x, y);
      all = all && (pixel(x, y) & 0xFFFFFFu) == (Place(fromX, fromY) & 0xFFFFFFu);
    }
    if (all) matching.push_back(strength);
  }
  return matching.size() == 1 ? matching[0] : -1;
}

int32_t StrengthShown(ILayer* layer) {
  return StrengthShown([layer](int32_t x, int32_t y) { return LayerPixel(layer, x, y); });
}

// The strength the player sees: the frame drawn by the drawing object, read from its back buffer.
int32_t StrengthDrawn() {
  CDirect3DApp* app = GetDirect3DApp();
  EXPECT_EQ(app->Render(), 0);
  return StrengthShown([app](int32_t x, int32_t y) {
    uint32_t pixel = 0;
    EXPECT_EQ(app->GetDevice()->ReadPixels(platform::Rect{x, y, x + 1, y + 1}, reinterpret_cast<uint8_t*>(&pixel), 4),
              platform::kRenderOk);
    return pixel;
  });
}

class SpiralTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    GameScreenLayerState() = ScreenLayerState{};
    StartStage({FlatPicture("over.akb", 16, 16, kOver)});
    FillPlaces(Layer(CScreenLayers::kImageLayer));
    ASSERT_NE(GetSpriteManager(), nullptr);
    listed_ = GetSpriteManager()->GetSprites().size();
  }
  void TearDown() override {
    spiral_.reset();
    GameScreenLayerState() = ScreenLayerState{};
    StageCommandTest::TearDown();
  }
  CSpiral& Make(int32_t start, int32_t end) {
    spiral_ = std::make_unique<CSpiral>(MakeScreenContext(), GameScreenLayerState());
    spiral_->SetParameters(start, end, 0, 255);
    EXPECT_EQ(spiral_->Create(), 1);
    return *spiral_;
  }
  ILayer* Output() { return spiral_->GetOutput(); }
  ILayer* Screen() { return Layer(CScreenLayers::kScreenLayer); }

  std::unique_ptr<CSpiral> spiral_;
  size_t listed_ = 0;
};

TEST_F(SpiralTest, CreateTakesTheComposedScreenAsSourceAndTheShownScreenAsTheHiddenOutput) {
  CScreenLayers(MakeScreenContext(), GameScreenLayerState()).SetLayerImageAt("over.akb", 1, 0, 100, 50);
  Make(0, 180);
  CSpriteLayer* source = spiral_->GetSource();
  CSpriteLayer* output = spiral_->GetOutput();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(LayerPixel(source, 5, 5), Place(5, 5));
  EXPECT_EQ(LayerPixel(source, 100, 50), kOver);
  EXPECT_EQ(LayerPixel(source, 115, 65), kOver);
  EXPECT_EQ(LayerPixel(source, 116, 66), Place(116, 66));
  EXPECT_EQ(LayerPixel(source, 1279, 719), Place(1279, 719));
  EXPECT_EQ(LayerPixel(output, 0, 0), kUntouched);
  EXPECT_EQ(LayerPixel(output, 1279, 719), kUntouched);
  for (CSpriteLayer* sprite : {source, output}) {
    EXPECT_EQ(sprite->GetWidth(), 1280);
    EXPECT_EQ(sprite->GetHeight(), 720);
  }
  EXPECT_EQ(source->GetPriority(), CSprite::kNoPriority);
  EXPECT_EQ(output->GetPriority(), 0u);
  EXPECT_EQ(output->IsVisible(), 0);
  EXPECT_EQ(GetSpriteManager()->GetSprites().size(), listed_ + 1) << "only the output is drawn";
}

TEST_F(SpiralTest, StrengthZeroIsAnUnchangedCopyOfTheSource) {
  Make(0, 0);
  spiral_->Begin();
  EXPECT_EQ(spiral_->GetOutput()->IsVisible(), 1);
  EXPECT_EQ(spiral_->GetOutput()->GetAlpha(), 255);
  ILayer* output = Output();
  ILayer* source = spiral_->GetSource();
  int32_t differing = 0;
  for (int32_t y = 0; y < 720; ++y) {
    for (int32_t x = 0; x < 1280; ++x) differing += LayerPixel(output, x, y) != LayerPixel(source, x, y);
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(SpiralTest, BeginStepAndEndDrawTheStartTheirShareOfTheWayAndTheEnd) {
  struct Case {
    int32_t start;
    int32_t end;
    int32_t frame;  // 0: Begin; -1: End
    int32_t frames;
    int32_t shown;
  };
  for (const Case& c :
       {Case{0, 180, 0, 24, 0}, Case{0, 180, 1, 24, 7}, Case{0, 180, 12, 24, 90}, Case{0, 180, 23, 24, 172},
        Case{0, 180, 24, 24, 180}, Case{0, 30, 1, 1, 30}, Case{30, 0, 0, 24, 30}, Case{30, 0, 5, 24, 24},
        Case{30, 0, 23, 24, 2}, Case{30, 0, -1, 24, 0}, Case{0, 180, -1, 24, 180}}) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end) + ", frame " + std::to_string(c.frame) +
                 " of " + std::to_string(c.frames));
    Make(c.start, c.end);
    spiral_->Begin();
    if (c.frame > 0) spiral_->Step(c.frame, c.frames);
    if (c.frame < 0) spiral_->End();
    EXPECT_EQ(StrengthShown(Output()), c.shown);
  }
}

TEST_F(SpiralTest, EndLeavesTheTwirlOnTheScreenAndHidesTheOutput) {
  Make(0, 30);
  spiral_->Begin();
  spiral_->Step(1, 1);
  EXPECT_EQ(LayerPixel(Screen(), 640, 360), kUntouched) << "the screen keeps its picture while the twirl runs";
  spiral_->End();
  EXPECT_EQ(StrengthShown(Screen()), 30);
  EXPECT_EQ(spiral_->GetOutput()->IsVisible(), 0);
}

// The composed screen is drawn as a texture, as the sample game makes it: every tick of command
// 989 shows its own strength on the drawn frame, rising from the start to the end, and not only the
// end state once the twirl has been copied onto the screen.
TEST_F(SpiralTest, EveryTickOfTheTwirlIsSeenOverAScreenDrawnAsATexture) {
  document_->RemoveSpriteLayer(CScreenLayers::kScreenLayer);
  auto screen = std::make_unique<CSpriteTexture>();
  ASSERT_EQ(screen->Create(0, 0, 1280, 720, 0), 1);
  FillPlaces(screen.get());
  screen->SetVisible(1);
  document_->RegisterSpriteLayer(CScreenLayers::kScreenLayer, std::move(screen));
  ASSERT_EQ(StrengthDrawn(), 0) << "the screen as it is before the twirl";

  std::vector<int32_t> drawn;
  app_->onTick = [&drawn] { drawn.push_back(StrengthDrawn()); };
  Command(989, {Int(0)});
  app_->onTick = nullptr;
  ASSERT_GE(drawn.size(), 24u);
  EXPECT_EQ(drawn.back(), 180) << "the twirl stays on the screen";
  std::vector<int32_t> seen;
  for (int32_t strength : drawn) {
    if (strength > 0 && strength < 180) seen.push_back(strength);
  }
  EXPECT_GE(seen.size(), 20u) << "the strengths between the start and the end are seen";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "each tick shows a new strength";
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(SpiralTest, ReleaseFreesBothSpritesAndLeavesNothingForTheLaterCalls) {
  Make(0, 30);
  spiral_->Release();
  EXPECT_EQ(spiral_->GetSource(), nullptr);
  EXPECT_EQ(spiral_->GetOutput(), nullptr);
  EXPECT_EQ(GetSpriteManager()->GetSprites().size(), listed_);
  EXPECT_EQ(spiral_->Release(), 0);
  spiral_->Begin();
  spiral_->Step(1, 1);
  spiral_->End();
  EXPECT_EQ(LayerPixel(Screen(), 640, 360), kUntouched);
  EXPECT_EQ(LayerPixel(Screen(), 0, 0), kUntouched);
}

}  // namespace
