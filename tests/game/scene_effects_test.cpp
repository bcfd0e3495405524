// The scene effects drawn tick by tick on a real document with a seeded random source: the dark
// flash and its wavering copies, the star burst, the floating pieces, the tilted close-up and the
// flickering overlay; every sprite an effect made leaves the draw list with it.
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effects/flash_wave.h"
#include "effects/flicker_overlay.h"
#include "effects/floating_pieces.h"
#include "effects/soot_effect.h"
#include "effects/spiral.h"
#include "effects/star_burst.h"
#include "effects/tilted_closeup.h"
#include "frame/render_lock.h"
#include "graphics/sprite_manager.h"
#include "place_picture.h"
#include "platform/random_source.h"
#include "stage_command_fixture.h"

namespace {

constexpr uint32_t kSeed = 20261215;

// Where the sprite stands, as a pair the test can compare and print.
std::pair<int32_t, int32_t> At(CSprite* sprite) {
  const platform::Point point = sprite->GetPosition();
  return {point.x, point.y};
}

std::vector<ArchiveMember> EffectPictures() {
  std::vector<ArchiveMember> pictures = {
      FlatPicture("st00.akb", 64, 48, 0xFFFFF0C0),      FlatPicture("black.akb", 1280, 720, 0xFF000000),
      FlatPicture("bg005g.akb", 1280, 720, 0xFF203040), FlatPicture("bg005g_00.akb", 100, 80, 0xFF808080),
      FlatPicture("bg005g_01.akb", 100, 80, 0xFF909090), FlatPicture("bg005g_02.akb", 100, 80, 0xFFA0A0A0),
      FlatPicture("eff04.akb", 1280, 720, 0x80FFFFFF),     FlatPicture("soot.akb", 16, 8, 0xFF202020),
      FlatPicture("soot2.akb", 1280, 720, 0x40808080),
  };
  for (uint32_t n = 0; n < CS0501202::kFrames; ++n) {
    pictures.push_back(FlatPicture(CS0501202::FrameName(n), 1280, 720, 0xFF000000u | (n + 1) * 0x10));
  }
  return pictures;
}

class SceneEffectTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    platform::SetRandomSeedSource([] { return kSeed; });
    // The patterns the soot's haze and the flicker's frames come in by.
    for (const char* pattern : {"20.bin", "45.bin"}) dataMembers_.push_back({pattern, std::vector<uint8_t>(1280 * 720, 0x80)});
    StartStage(EffectPictures());
    before_ = DrawList();
  }
  void TearDown() override {
    platform::SetRandomSeedSource(nullptr);
    StageCommandTest::TearDown();
  }
  ScreenContext Context() {
    ScreenContext context = MakeScreenContext();
    return context;
  }
  static std::set<CSprite*> DrawList() {
    const std::vector<CSprite*> sprites = GetSpriteManager()->GetSprites();
    return {sprites.begin(), sprites.end()};
  }
  // The effect's run as its carrying step gives it: Begin, then Step(1 .. ticks).
  static void Run(CThreadEffect& effect, int32_t from, int32_t to, int32_t frames) {
    for (int32_t frame = from; frame <= to; ++frame) effect.Step(frame, frames);
  }

  std::set<CSprite*> before_;
};

TEST_F(SceneEffectTest, TheFlashCoverRisesHoldsAndFallsToItsPeakPickedByTheTime) {
  struct Case {
    int32_t frame;
    int32_t alpha;
  };
  const Case cases[] = {{1, 2}, {32, 64}, {63, 126}, {64, 128}, {71, 128}, {72, 128}, {104, 64}, {135, 2}, {136, 0},
                        {500, 0}};
  for (const Case& c : cases) EXPECT_EQ(CS0402::CoverAlpha(128, c.frame), c.alpha) << "frame " << c.frame;

  // The peak is entry (t % 3) + 2 of {0, 32, 128, 64, 24}.
  for (const auto& [time, peak] : std::vector<std::pair<uint32_t, int32_t>>{{6000, 128}, {6001, 64}, {6002, 24}}) {
    app_->now = time;
    CS0402 flash(Context());
    ASSERT_EQ(flash.Create(), 1);
    flash.Begin();
    EXPECT_EQ(flash.GetPeak(), peak) << "at " << time;
    EXPECT_TRUE(flash.GetCover()->IsVisible());
    flash.Step(64, 136);
    EXPECT_EQ(flash.GetCover()->GetAlpha(), peak);
    flash.Step(136, 136);
    EXPECT_EQ(flash.GetCover()->GetAlpha(), 0);
  }
  EXPECT_EQ(DrawList(), before_) << "the flash's sprites left the draw list with it";
}

TEST_F(SceneEffectTest, TheWaveCopiesTheScreenPictureRowByRowAlongTwoSines) {
  FillPlaces(Layer(CScreenLayers::kImageLayer));
  CS0402 flash(Context());
  ASSERT_EQ(flash.Create(), 1);
  flash.Begin();
  Run(flash, 1, 5, 136);
  EXPECT_FALSE(flash.GetWaveA()->IsVisible()) << "with the wave off the copies are left alone";
  EXPECT_EQ(LayerPixel(flash.GetWaveA(), 640, 360), 0u);
  EXPECT_EQ(flash.GetPhase(), 0.0);

  flash.SetWave(1);
  flash.Step(6, 136);
  CSpriteTexture* a = flash.GetWaveA();
  CSpriteTexture* b = flash.GetWaveB();
  EXPECT_TRUE(a->IsVisible());
  EXPECT_TRUE(b->IsVisible());
  EXPECT_EQ(flash.GetPhase(), 2.0) << "one degree for each copy drawn";
  // Copy A: row y at phase 1 + (y + 1) degrees, shifted left by trunc(24 sin); copy B: phase
  // 2 + 2 (y + 1), shifted right.
  struct Sample {
    CSpriteTexture* copy;
    int32_t x, y;
    uint32_t expected;
  };
  const Sample samples[] = {
      {a, 0, 0, Place(0, 0)},        // 2 degrees: shift 0
      {a, 0, 10, Place(4, 10)},      // 12 degrees: 4.99 -> 4
      {a, 1275, 10, Place(1279, 10)}, {a, 1276, 10, 0},  // what the shift uncovers is clear
      {a, 0, 80, Place(23, 80)},     // 82 degrees: 23.77 -> 23
      {b, 0, 0, 0},                  // 4 degrees: 1.67 -> 1 to the right
      {b, 1, 0, Place(0, 0)},
      {b, 23, 44, Place(0, 44)},     // 92 degrees: 23.98 -> 23
      {b, 22, 44, 0},
      {b, 0, 134, Place(23, 134)},   // 272 degrees: -23.98 -> -23, from column 23
      {b, 1279, 134, 0},
  };
  for (const Sample& s : samples) {
    EXPECT_EQ(LayerPixel(s.copy, s.x, s.y), s.expected) << (s.copy == a ? "A " : "B ") << s.x << ", " << s.y;
  }
  // The copies fade in by one a tick up to 64.
  EXPECT_EQ(a->GetAlpha(), 0);
  Run(flash, 7, 16, 136);
  EXPECT_EQ(a->GetAlpha(), 10);
  EXPECT_EQ(b->GetAlpha(), 10);
  Run(flash, 17, 120, 136);
  EXPECT_EQ(a->GetAlpha(), 64);
  EXPECT_EQ(flash.GetWaveCounter(), 115);
}

TEST_F(SceneEffectTest, StarsFadeInOneAfterAnotherEachShorterUntilTheLastAndTheScreenEndsBlack) {
  auto burst = std::make_unique<CS04022>(Context());
  ASSERT_EQ(burst->Create(), 1);
  burst->Begin();
  ASSERT_EQ(burst->GetStarted(), 1);
  EXPECT_TRUE(burst->GetStar(1)->IsSharedLayer()) << "the stars share one picture";
  // The tick each star starts on, and where it stands.
  std::vector<int32_t> startTick(CS04022::kStars, 0);
  for (int32_t tick = 1; tick <= 1000; ++tick) {
    const int32_t before = burst->GetStarted();
    burst->Step(tick, 1000);
    if (burst->GetStarted() > before) {
      startTick[before] = tick;
      EXPECT_EQ(burst->GetStar(before - 1)->GetAlpha(), 255) << "star " << before - 1 << " was in before the next";
    }
  }
  EXPECT_EQ(burst->GetStarted(), CS04022::kStars) << "the 255th star is the last";
  // Star n fades in over max(1, 32 / (n + 1)) ticks: 32, 16, 10, 8, ...; a star of d ticks is
  // stepped d times, and the next starts on the tick its last step ends it.
  std::vector<int32_t> gaps;
  for (int32_t n = 1; n < 6; ++n) gaps.push_back(startTick[n] - startTick[n - 1]);
  EXPECT_EQ(gaps, (std::vector<int32_t>{32, 16, 10, 8, 6})) << "star 0 starts as the burst begins";
  EXPECT_EQ(startTick[254] - startTick[253], 1) << "a fade never drops below one tick";
  // Each star stands in the quarter its pattern step names, the steps going round the five.
  const platform::Rect quarters[] = {{0, 0, 640, 360}, {640, 360, 1280, 720}, {0, 0, 640, 360},
                                     {640, 0, 1280, 360}, {0, 360, 640, 720}};
  std::set<int32_t> quarterSeen;
  for (int32_t n = 0; n < CS04022::kStars; ++n) {
    const FloatPair place = burst->GetStar(n)->GetPositionFloat();
    const int32_t x = static_cast<int32_t>(place.x) + 32, y = static_cast<int32_t>(place.y) + 24;
    bool inOne = false;
    for (int32_t q = 0; q < 5; ++q) {
      const platform::Rect& r = quarters[q];
      if (x > r.left && x <= r.right && y > r.top && y <= r.bottom) inOne = true;
    }
    EXPECT_TRUE(inOne) << "star " << n << " at " << x << ", " << y;
    const float angle = burst->GetStar(n)->GetAngle();
    EXPECT_TRUE(angle >= -22.0f && angle <= 21.0f) << angle;
    const float scale = burst->GetStar(n)->GetScale().x;
    EXPECT_TRUE(scale == 1.0f || scale == 1.2f) << scale;
  }
  // The cover waits 128 ticks, then darkens over 128.
  EXPECT_EQ(burst->GetCover()->GetAlpha(), 255);
  burst->End();
  EXPECT_EQ(LayerPixel(Layer(CScreenLayers::kScreenLayer), 100, 100), kUntouched & 0xFF000000u)
      << "the screen is left black, its alpha kept";
  burst.reset();
  EXPECT_EQ(DrawList(), before_);
}

TEST_F(SceneEffectTest, TheCoverOfTheStarBurstWaitsThenDarkens) {
  CS04022 burst(Context());
  ASSERT_EQ(burst.Create(), 1);
  burst.Begin();
  std::vector<int32_t> alphas;
  for (int32_t tick = 1; tick <= 260; ++tick) {
    burst.Step(tick, 255);
    if (tick % 64 == 0) alphas.push_back(burst.GetCover()->GetAlpha());
  }
  EXPECT_TRUE(burst.GetCover()->IsVisible());
  EXPECT_EQ(alphas[0], 0);
  EXPECT_EQ(alphas[1], 0) << "still in its 128-tick delay";
  EXPECT_GT(alphas[2], 0);
  EXPECT_LT(alphas[2], 255);
  EXPECT_EQ(alphas[3], 255);
}

TEST_F(SceneEffectTest, FloatingPiecesDriftToRestThenBobWithPausesTheyHoldStillIn) {
  CS0405 pieces(Context());
  ASSERT_EQ(pieces.Create(), 1);
  EXPECT_EQ(LayerPixel(Layer(CScreenLayers::kScreenLayer), 10, 10), 0xFF203040u) << "the background is on the screen";
  EXPECT_EQ(At(pieces.GetPiece(0).sprite.get()), (std::pair<int32_t, int32_t>{597, 396}));
  Run(pieces, 1, 100, 200);
  // Halfway: from (597, 396) to (512, 366).
  EXPECT_EQ(At(pieces.GetPiece(0).sprite.get()), (std::pair<int32_t, int32_t>{554, 381}));
  EXPECT_EQ(At(pieces.GetPiece(1).sprite.get()), (std::pair<int32_t, int32_t>{715, 383}));
  Run(pieces, 101, 200, 200);
  EXPECT_EQ(At(pieces.GetPiece(0).sprite.get()), (std::pair<int32_t, int32_t>{512, 366}));
  EXPECT_EQ(At(pieces.GetPiece(2).sprite.get()), (std::pair<int32_t, int32_t>{640, 366}));
  EXPECT_EQ(pieces.GetPiece(0).phase, 1);
  EXPECT_EQ(pieces.GetPiece(0).frames, CS0405::kBobTicks);
  const float bob = pieces.GetPiece(0).to.y;
  EXPECT_TRUE(bob == 361.0f || bob == 371.0f) << bob;

  // The bob of 32 ticks, then a pause of 5 to 9 ticks with the piece held where it got to.
  Run(pieces, 1, 32, 32);
  const CS0405::Piece& piece = pieces.GetPiece(0);
  EXPECT_EQ(piece.sprite->GetPosition().y, static_cast<int32_t>(bob));
  EXPECT_EQ(piece.phase, 2);
  EXPECT_GE(piece.pause, 5);
  EXPECT_LE(piece.pause, 9);
  const int32_t pause = piece.pause;
  for (int32_t n = 0; n < pause; ++n) {
    pieces.Step(n, 32);
    EXPECT_EQ(piece.sprite->GetPosition().y, static_cast<int32_t>(bob)) << "pause tick " << n;
  }
  EXPECT_EQ(piece.pause, 0);
  Run(pieces, 1, 8, 32);
  EXPECT_NE(piece.sprite->GetPosition().y, static_cast<int32_t>(bob)) << "moving again after the pause";
}

TEST_F(SceneEffectTest, TheCloseUpTurnsAndGrowsACopyOfTheScreenPicture) {
  FillPlaces(Layer(CScreenLayers::kImageLayer));
  CS0501 closeUp(Context());
  ASSERT_EQ(closeUp.Create(), 1);
  CSpriteTexture* copy = closeUp.GetCopy();
  EXPECT_EQ(LayerPixel(copy, 1000, 500), Place(1000, 500));
  EXPECT_EQ(copy->GetAngle(), -35.0f);
  EXPECT_EQ(copy->GetScale().x, 2.0f);
  EXPECT_EQ(copy->GetScalingCenter().x, 910.0f);
  EXPECT_EQ(copy->GetScalingCenter().y, 218.0f);
  EXPECT_EQ(At(copy), (std::pair<int32_t, int32_t>{-180, 240}));
  EXPECT_EQ(closeUp.GetOverlay()->GetScale().y, 2.0f);
  EXPECT_EQ(closeUp.GetOverlay()->GetPriority(), 1u);
  EXPECT_EQ(closeUp.GetOverlay()->GetAdditive(), 1u);
}

TEST_F(SceneEffectTest, FlickerFramesFollowInOrderFromARandomOneAndWrapAfterTheEighth) {
  CS0501202 flicker(Context());
  ASSERT_EQ(flicker.Create(), 1);
  const uint32_t first = flicker.GetFrameNumber() - 1;
  EXPECT_LT(first, 8u);
  EXPECT_TRUE(flicker.GetSprite()->IsVisible());
  std::vector<uint32_t> shown{LayerPixel(flicker.GetSprite(), 640, 360) & 0xFFu};
  for (int32_t tick = 1; tick <= 12 * 9; ++tick) {
    const uint32_t before = flicker.GetFrameNumber();
    flicker.Step(tick, 640);
    if (flicker.GetFrameNumber() != before) shown.push_back(LayerPixel(flicker.GetSprite(), 640, 360) & 0xFFu);
  }
  ASSERT_EQ(shown.size(), 10u) << "a frame every 12 ticks";
  for (size_t n = 0; n < shown.size(); ++n) {
    EXPECT_EQ(shown[n], ((first + n) % 8 + 1) * 0x10) << "frame " << n;
  }
}

TEST_F(SceneEffectTest, AnEffectWhosePictureIsMissingSaysWhichAndMakesNothing) {
  StartStage({FlatPicture("st00.akb", 64, 64, 0xFFFFFFFF), FlatPicture("eff07_00.akb", 1280, 720, 0xFF101010)});
  before_ = DrawList();
  CS04022 burst(Context());
  EXPECT_EQ(burst.Create(), 0);
  EXPECT_NE(burst.Failure().find("black.akb"), std::string::npos) << burst.Failure();
  burst.Begin();
  burst.Step(1, 255);
  burst.End();
  EXPECT_EQ(burst.GetStarted(), 0) << "nothing runs";
  CS0501202 flicker(Context());
  EXPECT_EQ(flicker.Create(), 0);
  EXPECT_NE(flicker.Failure().find("eff07_01.akb"), std::string::npos) << flicker.Failure();
  CS0405 pieces(Context());
  EXPECT_EQ(pieces.Create(), 0);
  EXPECT_NE(pieces.Failure().find("bg005g_00.akb"), std::string::npos) << pieces.Failure();
  pieces.Step(1, 200);
  EXPECT_EQ(DrawList(), before_);
}

}  // namespace

namespace {

// The animation task asks for no frame for a sub-animation's step: each effect asks for its own
// on every tick it draws, or the player would see nothing move until something else drew.
TEST_F(SceneEffectTest, EachEffectAsksForAFrameOnEveryTickItDraws) {
  int frames = 0;
  SetRedrawHandler([&frames] { ++frames; });
  auto ticksAskFrames = [&](CThreadEffect& effect, const char* name) {
    ASSERT_EQ(effect.Create(), 1) << name;
    effect.Begin();
    frames = 0;
    Run(effect, 1, 10, 100);
    EXPECT_GE(frames, 10) << name;
  };
  CS0402 flash(Context());
  ticksAskFrames(flash, "flash");
  CS04022 burst(Context());
  ticksAskFrames(burst, "star burst");
  CS0405 pieces(Context());
  ticksAskFrames(pieces, "floating pieces");
  CS0501202 flicker(Context());
  ticksAskFrames(flicker, "flicker");
  CSootEff soot(Context());
  ticksAskFrames(soot, "soot");
  CSpiral spiral(Context(), GameScreenLayerState());
  spiral.SetParameters(0, 30, 0, 255);
  ticksAskFrames(spiral, "spiral");
  SetRedrawHandler(nullptr);
}

}  // namespace
