// Command 993, the screen shake: what each sub-command takes and keeps, with the scene skip off
// and on; the copy's offsets frame by frame for both strengths; and the shake freed once, whether
// it is replaced, released or destroyed.
#include <string>
#include <vector>

#include "effects/shake_thread.h"
#include "graphics/sprite_anime.h"
#include "stage_command_fixture.h"

namespace {

constexpr uint32_t kImage = 0xFF4080C0;

class ShakeCommandTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    StartStage({});
    Layer(CScreenLayers::kImageLayer)->FillRect(0, 0, 1280, 720, kImage, 1);
  }
  void Shake(const std::vector<int32_t>& popped, bool skipping = false) {
    std::vector<CScriptValue> values;
    for (int32_t value : popped) values.push_back(Int(value));
    Run(993, values, skipping);
  }
  // What the library keeps: the shake's strength and picture, and whether it plays.
  std::string Kept() {
    CShakeThread* shake = Exec().GetShake();
    if (!shake) return "none";
    const bool playing = Exec().GetAnimeTask()->IsRunning();
    const bool copied = LayerPixel(shake->GetLayer(), 640, 360) == kImage;
    return "strength " + std::to_string(shake->GetStrength()) + (copied ? " copied" : "") + (playing ? " playing" : "");
  }
};

TEST_F(ShakeCommandTest, EachSubCommandTakesItsArgumentsAndWhileSkippingOnlyTakesThem) {
  struct Case {
    std::vector<std::vector<int32_t>> before;  // commands run first, not skipping
    std::vector<int32_t> popped;
    bool skipping;
    std::vector<int32_t> stack;
    std::string kept;
    size_t messages;
  };
  const Case cases[] = {
      {{}, {0}, false, {kBelow}, "strength 0", 0},
      {{}, {0}, true, {kBelow}, "none", 0},
      {{{0}}, {2, 1}, false, {kBelow}, "strength 1 copied", 0},
      // The strength is taken also while skipping, and nothing is copied.
      {{{0}}, {2, 1}, true, {kBelow}, "strength 0", 0},
      // A strength without a row of offsets is refused, and the one kept stays.
      {{{0}, {2, 1}}, {2, 2}, false, {kBelow}, "strength 1 copied", 1},
      {{{0}}, {2, -1}, false, {kBelow}, "strength 0", 1},
      {{{0}, {2, 1}}, {3}, false, {kBelow}, "strength 1 copied playing", 0},
      {{{0}, {2, 1}}, {3}, true, {kBelow}, "strength 1 copied", 0},
      {{{0}, {2, 1}, {3}}, {1}, false, {kBelow}, "none", 0},
      {{{0}, {2, 1}, {3}}, {1}, true, {kBelow}, "strength 1 copied playing", 0},
      // Without a shake: nothing to release, copy or play.
      {{}, {1}, false, {kBelow}, "none", 0},
      {{}, {2, 1}, false, {kBelow}, "none", 0},
      {{}, {3}, false, {kBelow}, "none", 0},
      // No such sub-command: nothing more is taken.
      {{{0}}, {5, 7}, false, {kBelow, 7}, "strength 0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sub " + std::to_string(c.popped[0]) + (c.skipping ? " skipping" : "") + " after " +
                 std::to_string(c.before.size()) + " commands");
    Shake({1});
    for (const std::vector<int32_t>& command : c.before) Shake(command);
    messages_.clear();
    ResetStack();
    Shake(c.popped, c.skipping);
    EXPECT_EQ(Stack(), c.stack);
    EXPECT_EQ(Kept(), c.kept);
    EXPECT_EQ(messages_.size(), c.messages);
    if (c.messages == 1) {
      EXPECT_NE(messages_[0].find("揺れの強さ"), std::string::npos) << messages_[0];
    }
  }
}

TEST_F(ShakeCommandTest, TheCopyMovesDownUpAndRestsEveryEightFrames) {
  for (int32_t strength : {0, 1}) {
    SCOPED_TRACE("strength " + std::to_string(strength));
    Shake({0});
    Shake({2, strength});
    Shake({3});
    CSpriteLayer* copy = Exec().GetShake()->GetLayer();
    EXPECT_TRUE(copy->IsVisible());
    EXPECT_EQ(copy->GetAlpha(), CShakeThread::kAlpha);
    std::vector<int32_t> ys;
    for (int tick = 0; tick < 16; ++tick) {
      Tick();
      EXPECT_EQ(copy->GetPosition().x, 0);
      ys.push_back(copy->GetPosition().y);
    }
    const int32_t d = strength == 0 ? 4 : 16;
    EXPECT_EQ(ys, (std::vector<int32_t>{d, -d, 0, 0, 0, 0, 0, 0, d, -d, 0, 0, 0, 0, 0, 0}));
    Shake({1});
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(ShakeCommandTest, AShakeMadeAgainOrReleasedLeavesTheAnimationAndPutsLayerSixBack) {
  Shake({0});
  Shake({2, 1});
  Shake({4});
  Shake({3});
  CSpriteLayer* transition = Layer(CScreenLayers::kTransitionLayer);
  EXPECT_EQ(LayerPixel(transition, 10, 10), kImage);
  EXPECT_EQ(transition->GetAlpha(), 0);
  EXPECT_TRUE(transition->IsVisible());
  Tick();
  CShakeThread* first = Exec().GetShake();
  ASSERT_EQ(Exec().GetAnimeTask()->GetSprites(), std::vector<CSprite*>{first->GetLayer()});

  // Made again while it plays: the old one leaves the task before it is freed, so the task has
  // nothing left to step.
  transition->SetPosition(3, 5);
  Shake({0});
  EXPECT_TRUE(Exec().GetAnimeTask()->GetSprites().empty());
  EXPECT_FALSE(Exec().GetAnimeTask()->IsRunning());
  EXPECT_EQ(transition->GetPosition().y, 0) << "the old shake put layer 6 back";
  for (int tick = 0; tick < 3; ++tick) Tick();

  Shake({4});
  Shake({3});
  Tick();
  transition->SetPosition(3, 5);
  Shake({1});
  EXPECT_EQ(Exec().GetShake(), nullptr);
  EXPECT_TRUE(Exec().GetAnimeTask()->GetSprites().empty());
  EXPECT_EQ(transition->GetPosition().x, 0);
  EXPECT_EQ(transition->GetPosition().y, 0);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(ShakeCommandTest, ReleaseAndTheDestructorFreeTheLayerOnce) {
  CSpriteLayer* transition = Layer(CScreenLayers::kTransitionLayer);
  {
    CShakeThread shake;
    ASSERT_TRUE(shake.Create());
    shake.KeepTransitionLayer(transition);
    transition->SetPosition(0, 16);
    shake.Release();
    EXPECT_EQ(shake.GetLayer(), nullptr);
    EXPECT_EQ(transition->GetPosition().y, 0);
    transition->SetPosition(0, -4);
  }  // the destructor: nothing left to free, layer 6 put back again
  EXPECT_EQ(transition->GetPosition().y, 0);
}

}  // namespace
