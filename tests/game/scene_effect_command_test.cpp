// Commands 1001 (the scene effects) and 989 (the spiral) on a real document: what each effect
// queues on the sprites that carry it, the effect kept until the script ends it, a new effect
// replacing the old, the wave switched on in a running flash, a missing picture told by name,
// and what the scene skip takes and leaves.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effects/flash_wave.h"
#include "effects/flicker_overlay.h"
#include "effects/soot_effect.h"
#include "effects/tilted_closeup.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_manager.h"
#include "platform/random_source.h"
#include "stage_command_fixture.h"

namespace {

constexpr int32_t kSceneEffect = 1001;
constexpr int32_t kSpiral = 989;

std::vector<ArchiveMember> EffectPictures() {
  std::vector<ArchiveMember> pictures = {
      FlatPicture("soot.akb", 16, 8, 0xFF202020),          FlatPicture("soot2.akb", 1280, 720, 0x40808080),
      FlatPicture("bg005g.akb", 1280, 720, 0xFF203040),    FlatPicture("bg005g_00.akb", 100, 80, 0xFF808080),
      FlatPicture("bg005g_01.akb", 100, 80, 0xFF909090),   FlatPicture("bg005g_02.akb", 100, 80, 0xFFA0A0A0),
      FlatPicture("eff04.akb", 1280, 720, 0x80FFFFFF),     FlatPicture("bg.akb", 1280, 720, 0xFF405060),
  };
  for (int n = 0; n < 8; ++n) {
    pictures.push_back(FlatPicture("eff07_0" + std::to_string(n) + ".akb", 1280, 720, 0xFF101010));
  }
  return pictures;
}

// A queue as the kinds of its steps with their lengths: "sub 136", "marker", "jump", "plain".
std::vector<std::string> Queue(CSprite* sprite) {
  std::vector<std::string> steps;
  for (int32_t n = 0; n < sprite->GetStepCount(); ++n) {
    const CSpriteStep& step = sprite->GetStep(n);
    if (step.kind == CSpriteStep::kSubAnime) {
      steps.push_back("sub " + std::to_string(step.duration));
    } else if (step.kind == (CSpriteStep::kSubAnime | CSpriteStep::kVisible) && step.visible == 1) {
      steps.push_back("shown sub " + std::to_string(step.duration));
    } else if (step.kind == CSpriteStep::kMarker) {
      steps.push_back("marker");
    } else if (step.kind == CSpriteStep::kJump && step.jumpTarget == -1) {
      steps.push_back("jump");
    } else if (step.kind == (CSpriteStep::kVisible | CSpriteStep::kRotation)) {
      steps.push_back("turn " + std::to_string(step.duration) + " to " + std::to_string(int(step.angleTo)));
    } else {
      steps.push_back(step.kind == 0 ? "plain " + std::to_string(step.duration) : "other");
    }
  }
  return steps;
}

class SceneEffectCommandTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    platform::SetRandomSeedSource([] { return 77u; });
    // The patterns the soot's haze and the flicker's frames come in by.
    for (const char* pattern : {"20.bin", "45.bin"}) dataMembers_.push_back({pattern, std::vector<uint8_t>(1280 * 720, 0x80)});
    StartStage(EffectPictures());
    // The composed screen is shown, as in the game: a hidden sprite's steps do not run.
    Screen()->SetVisible(1);
    before_ = DrawList();
  }
  void TearDown() override {
    platform::SetRandomSeedSource(nullptr);
    StageCommandTest::TearDown();
  }
  static std::set<CSprite*> DrawList() {
    const std::vector<CSprite*> sprites = GetSpriteManager()->GetSprites();
    return {sprites.begin(), sprites.end()};
  }
  CThreadEffect* Effect() { return Exec().GetSceneEffect(); }
  CSpriteLayer* Screen() { return Layer(CScreenLayers::kScreenLayer); }

  std::set<CSprite*> before_;
};

TEST_F(SceneEffectCommandTest, EachEffectRepeatsOnItsCarrierUntilTheScriptEndsIt) {
  struct Case {
    int32_t effect;
    std::vector<std::string> queue;
  };
  const std::vector<std::string> flash = {"sub 136", "marker", "marker", "marker", "marker", "marker",
                                          "marker",  "marker", "marker", "jump"};
  const Case cases[] = {
      {0, {"sub 640", "plain 1", "jump"}},
      {1, {"sub 640", "plain 1", "jump"}},
      {4, {"sub 640", "plain 1", "jump"}},
      {2, flash},
      {3, flash},
      {5, {"sub 200", "marker", "sub 1", "jump"}},
      {8, {"sub 640", "jump"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("effect " + std::to_string(c.effect));
    Run(kSceneEffect, {Int(0), Int(c.effect)}, false);
    ASSERT_NE(Effect(), nullptr);
    EXPECT_EQ(Queue(Screen()), c.queue);
    EXPECT_TRUE(Exec().GetEffectTask()->IsRunning());
    for (int tick = 0; tick < 700; ++tick) Tick();
    EXPECT_EQ(Queue(Screen()), c.queue) << "still repeating";
    if (auto* soot = dynamic_cast<CSootEff*>(Effect())) {
      EXPECT_EQ(soot->GetMode(), c.effect == 0 ? 0 : c.effect == 1 ? 1 : 2);
    }
    if (auto* wave = dynamic_cast<CS0402*>(Effect())) {
      EXPECT_EQ(wave->GetWave(), c.effect == 3 ? 1 : 0);
    }
    Run(kSceneEffect, {Int(1)}, false);
    EXPECT_EQ(Effect(), nullptr);
    EXPECT_EQ(Exec().GetEffectTask(), nullptr);
    EXPECT_EQ(Screen()->GetStepCount(), 0);
    EXPECT_EQ(DrawList(), before_) << "the effect's sprites went with it";
    EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(SceneEffectCommandTest, TheWaveIsSwitchedOnInTheRunningFlashAndStoppingWaitsForTheFlashToEnd) {
  Run(kSceneEffect, {Int(0), Int(2)}, false);
  CThreadEffect* flash = Effect();
  for (int tick = 0; tick < 10; ++tick) Tick();
  Run(kSceneEffect, {Int(0), Int(3)}, false);
  EXPECT_EQ(Effect(), flash) << "the running flash is kept";
  EXPECT_EQ(dynamic_cast<CS0402*>(flash)->GetWave(), 1);
  const int32_t index = Screen()->GetStepIndex();
  EXPECT_EQ(index, 1) << "nothing queued anew";

  // Stopping lets the flash run to its marker: the cover is clear again when it returns.
  Layer(CScreenLayers::kTransitionLayer)->SetVisible(1);
  Layer(CScreenLayers::kTransitionLayer)->SetAlpha(9);
  Run(kSceneEffect, {Int(2)}, false);
  EXPECT_EQ(Effect(), nullptr);
  EXPECT_EQ(Layer(CScreenLayers::kTransitionLayer)->IsVisible(), 0);
  EXPECT_EQ(Layer(CScreenLayers::kTransitionLayer)->GetAlpha(), 255);
  EXPECT_EQ(DrawList(), before_);
  EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
}

TEST_F(SceneEffectCommandTest, ANewEffectReplacesTheOldAndFreesIt) {
  Run(kSceneEffect, {Int(0), Int(7)}, false);
  auto* closeUp = dynamic_cast<CS0501*>(Effect());
  ASSERT_NE(closeUp, nullptr);
  EXPECT_EQ(Queue(closeUp->GetCopy()), (std::vector<std::string>{"shown sub 1", "jump"}));
  EXPECT_EQ(Queue(closeUp->GetOverlay()), (std::vector<std::string>{"turn 10 to 324", "plain 1"}));
  for (int tick = 0; tick < 12; ++tick) Tick();
  EXPECT_TRUE(closeUp->GetCopy()->IsVisible());
  EXPECT_TRUE(closeUp->GetOverlay()->IsVisible());
  EXPECT_EQ(closeUp->GetOverlay()->GetAngle(), 324.0f);
  const size_t withCloseUp = DrawList().size();
  EXPECT_EQ(withCloseUp, before_.size() + 2);

  Run(kSceneEffect, {Int(0), Int(2)}, false);
  EXPECT_NE(dynamic_cast<CS0402*>(Effect()), nullptr);
  EXPECT_EQ(DrawList().size(), before_.size() + 3) << "the close-up's two sprites are gone, the flash's three there";
  Run(kSceneEffect, {Int(1)}, false);
  EXPECT_EQ(DrawList(), before_);
}

TEST_F(SceneEffectCommandTest, AMissingPictureIsAScriptErrorNamingItAndNothingRuns) {
  StartStage({FlatPicture("bg005g.akb", 1280, 720, 0xFF203040)});
  Screen()->SetVisible(1);
  Run(kSceneEffect, {Int(0), Int(5)}, false);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("bg005g_00.akb"), std::string::npos) << messages_[0];
  EXPECT_EQ(Effect(), nullptr);
  EXPECT_EQ(Screen()->GetStepCount(), 0);
  EXPECT_EQ(LayerPixel(Screen(), 0, 0), kUntouched);
  EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
}

// Op 2 lets an effect run on to its next marker; the soot, the close-up and the flicker have none
// to stop at, and stop at once (the blocking stop would otherwise wait until a skip or a quit).
TEST_F(SceneEffectCommandTest, AStopEndsAnEffectWithoutAMarkerAtOnce) {
  for (int32_t effect : {0, 1, 4, 7, 8}) {
    SCOPED_TRACE("effect " + std::to_string(effect));
    Run(kSceneEffect, {Int(0), Int(effect)}, false);
    ASSERT_NE(Effect(), nullptr);
    for (int tick = 0; tick < 20; ++tick) Tick();
    const int pumps = app_->pumps;
    Run(kSceneEffect, {Int(2)}, false);
    EXPECT_EQ(app_->pumps, pumps) << "the stop waited";
    EXPECT_EQ(Effect(), nullptr);
    EXPECT_EQ(Exec().GetEffectTask(), nullptr);
    EXPECT_EQ(DrawList(), before_);
    EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// An effect that cannot start leaves the running one as it was: still running, its queue and its
// sprites untouched.
TEST_F(SceneEffectCommandTest, AnEffectThatCannotStartLeavesTheRunningOne) {
  std::vector<ArchiveMember> pictures = EffectPictures();
  std::erase_if(pictures, [](const ArchiveMember& member) { return member.name == "eff04.akb"; });
  StartStage(pictures);
  Screen()->SetVisible(1);
  before_ = DrawList();
  Run(kSceneEffect, {Int(0), Int(1)}, false);
  CThreadEffect* soot = Effect();
  ASSERT_NE(soot, nullptr);
  for (int tick = 0; tick < 40; ++tick) Tick();
  const std::vector<std::string> queue = Queue(Screen());
  struct Case {
    int32_t effect;
    const char* error;  // the missing file the script error names; null: none
  };
  for (const Case& c : {Case{9, nullptr}, Case{-1, nullptr}, Case{7, "eff04.akb"}}) {
    SCOPED_TRACE("effect " + std::to_string(c.effect));
    messages_.clear();
    const std::set<CSprite*> drawn = DrawList();
    Run(kSceneEffect, {Int(0), Int(c.effect)}, false);
    EXPECT_EQ(Effect(), soot);
    ASSERT_NE(Exec().GetEffectTask(), nullptr);
    EXPECT_TRUE(Exec().GetEffectTask()->IsRunning());
    EXPECT_EQ(Queue(Screen()), queue);
    EXPECT_EQ(DrawList(), drawn);
    if (c.error) {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_NE(messages_[0].find(c.error), std::string::npos) << messages_[0];
    } else {
      EXPECT_TRUE(messages_.empty()) << messages_.front();
    }
    EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  }
  Run(kSceneEffect, {Int(1)}, false);
  EXPECT_EQ(DrawList(), before_);
}

// The patterns the soot's haze and the flicker's frames come in by are read when the effect is
// made: a missing one is a single script error naming it, and nothing runs.
TEST_F(SceneEffectCommandTest, AMissingPatternIsOneScriptErrorAndNothingRuns) {
  struct Case {
    int32_t effect;
    const char* pattern;
  };
  for (const Case& c : {Case{1, "45.bin"}, Case{8, "20.bin"}}) {
    SCOPED_TRACE("effect " + std::to_string(c.effect));
    std::erase_if(dataMembers_, [](const ArchiveMember& member) { return member.name.ends_with(".bin"); });
    for (const char* kept : {"20.bin", "45.bin"}) {
      if (std::string(kept) != c.pattern) dataMembers_.push_back({kept, std::vector<uint8_t>(1280 * 720, 0x80)});
    }
    StartStage(EffectPictures());
    Screen()->SetVisible(1);
    before_ = DrawList();
    messages_.clear();
    Run(kSceneEffect, {Int(0), Int(c.effect)}, false);
    for (int tick = 0; tick < 100; ++tick) Tick();
    ASSERT_EQ(messages_.size(), 1u) << messages_.back();
    EXPECT_NE(messages_[0].find(c.pattern), std::string::npos) << messages_[0];
    EXPECT_EQ(Effect(), nullptr);
    EXPECT_EQ(Screen()->GetStepCount(), 0);
    EXPECT_EQ(DrawList(), before_);
    EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  }
}

// A frame of the flicker that is there but cannot be read fails on the animation thread: it is
// told once, and the effect ends there instead of trying again on every tick.
TEST_F(SceneEffectCommandTest, AFlickerFrameThatCannotBeReadIsToldOnceAndEndsTheEffect) {
  Run(kSceneEffect, {Int(0), Int(8)}, false);
  auto* flicker = dynamic_cast<CS0501202*>(Effect());
  ASSERT_NE(flicker, nullptr);
  const std::string broken = CS0501202::FrameName(flicker->GetFrameNumber());
  Run(kSceneEffect, {Int(1)}, false);
  // The same seed starts at the same frame; the next one is damaged.
  std::vector<ArchiveMember> pictures = EffectPictures();
  for (ArchiveMember& member : pictures) {
    if (member.name == broken) member.bytes = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
  }
  StartStage(pictures);
  Screen()->SetVisible(1);
  before_ = DrawList();
  Run(kSceneEffect, {Int(0), Int(8)}, false);
  flicker = dynamic_cast<CS0501202*>(Effect());
  ASSERT_NE(flicker, nullptr);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  for (int tick = 0; tick < 100; ++tick) Tick();
  ASSERT_EQ(messages_.size(), 1u) << messages_.back();
  EXPECT_NE(messages_[0].find(broken), std::string::npos) << messages_[0];
  EXPECT_EQ(flicker->GetSprite(), nullptr);
  EXPECT_EQ(DrawList(), before_) << "nothing of the effect is drawn";
  Run(kSceneEffect, {Int(1)}, false);
  EXPECT_EQ(Effect(), nullptr);
}

TEST_F(SceneEffectCommandTest, WhileSkippingTheArgumentsAreTakenYetAnEndStillEndsTheRunningEffect) {
  Run(kSceneEffect, {Int(0), Int(2)}, true);
  EXPECT_EQ(Effect(), nullptr);
  EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow}) << "the effect number is taken";
  ResetStack();
  Run(kSpiral, {Int(0)}, true);
  EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow}) << "the spiral's mode is taken";
  EXPECT_EQ(LayerPixel(Screen(), 640, 360), kUntouched);
  ResetStack();

  Run(kSceneEffect, {Int(0), Int(0)}, false);
  ASSERT_NE(Effect(), nullptr);
  Run(kSceneEffect, {Int(1)}, true);
  EXPECT_EQ(Effect(), nullptr) << "an effect begun before the skip ends with its scene";
  EXPECT_EQ(DrawList(), before_);
  EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
}

TEST_F(SceneEffectCommandTest, TheStagedPulseAndTheSpiralBlockAndLeaveNothingBehind) {
  Run(kSceneEffect, {Int(0), Int(6)}, false);
  EXPECT_EQ(Effect(), nullptr) << "the pulse is over when the command returns";
  EXPECT_EQ(DrawList(), before_);
  EXPECT_GT(app_->pumps, 3 * 20) << "three stages of 24 ticks";

  // The composed screen is twirled and the twirl stays on the screen; other modes do nothing.
  Command(12, {Int(0), Text("bg.akb")});
  ResetStack();
  const int pumps = app_->pumps;
  Run(kSpiral, {Int(9)}, false);
  EXPECT_EQ(LayerPixel(Screen(), 640, 360), kUntouched);
  Run(kSpiral, {Int(0)}, false);
  EXPECT_GT(app_->pumps - pumps, 20) << "a twirl of 24 ticks";
  EXPECT_EQ(LayerPixel(Screen(), 640, 360) & 0xFFFFFFu, 0x405060u);
  EXPECT_EQ(Screen()->GetStepCount(), 0);
  EXPECT_EQ(DrawList(), before_);
  EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
