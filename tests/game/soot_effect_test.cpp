// The soot flakes, stepped by hand with the random source replaced so that every draw is known:
// the draws of a group and of each flake, the first flakes rising at once, the fade to half
// opacity, the three modes, the ends at the top and past the right edge, the full set of slots,
// the haze, missing pictures and what Release leaves.
#include "effects/soot_effect.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_random.h"
#include "graphics/sprite_manager.h"
#include "platform/random_source.h"
#include "stage_command_fixture.h"

namespace {

constexpr uint32_t kDarkSquare = 0xFF202020;   // the soot picture's square at (0, 0)
constexpr uint32_t kLightSquare = 0xFFA0A0A0;  // and at (8, 0)
constexpr uint32_t kHazeColour = 0xFF404040;
constexpr int32_t kRunTicks = 640;

ArchiveMember SootPicture() {
  std::vector<uint32_t> pixels(16 * 8);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 16 < 8 ? kDarkSquare : kLightSquare;
  return PictureMember(CSootEff::kPictureName, 16, 8, pixels, {0, 0, 16, 8});
}

ArchiveMember HazePicture() { return FlatPicture(CSootEff::kHazeName, 64, 64, kHazeColour); }

// What a group's engine draws for one flake, replayed from the seed the group took.
struct GroupDraw {
  float x;
  float y;
  int32_t delay;
};

// The flakes of a group of `count` made while `alive` flakes lived, and the countdown after it.
std::vector<GroupDraw> ReplayGroup(uint32_t seed, int32_t count, int32_t alive, int32_t* countdown) {
  EffectRandom random(seed);
  std::vector<GroupDraw> flakes;
  for (int32_t i = 0; i < count; ++i) {
    GroupDraw flake;
    flake.x = static_cast<float>(1280 - static_cast<int32_t>(random.Next(1280)));
    flake.y = static_cast<float>(570 + static_cast<int32_t>(random.Next(100)));
    flake.delay = alive + i == 0 ? 0 : static_cast<int32_t>(random.Next(100));
    flakes.push_back(flake);
  }
  *countdown = 16 + static_cast<int32_t>(random.Next(static_cast<uint32_t>(4 * std::max((alive + count) / 100, 1))));
  return flakes;
}

// Where the rule puts a risen flake's sprite.
float SwayedX(const CSootEff::Particle& p) {
  return static_cast<float>(
      static_cast<int32_t>(std::sin((p.y + p.swayPhase) * 3.141592 / 180.0) * p.swayAmplitude + p.x));
}

// The first seed from `from` on whose engine's first `count` draws pass the test.
template <typename Test>
uint32_t SeedWhoseDraws(uint32_t from, int32_t count, Test test) {
  for (uint32_t seed = from;; ++seed) {
    EffectRandom random(seed);
    std::vector<uint32_t> draws;
    for (int32_t i = 0; i < count; ++i) draws.push_back(random.Draw());
    if (test(draws)) return seed;
  }
}

class SootEffectTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    // The pattern the haze comes in by.
    dataMembers_.push_back({"45.bin", std::vector<uint8_t>(1280 * 720, 0x80)});
    platform::SetRandomSeedSource([this] {
      const uint32_t seed = constantSeed_ ? *constantSeed_ : nextSeed_++;
      seeds_.push_back(seed);
      return seed;
    });
  }
  void TearDown() override {
    soot_.reset();
    platform::SetRandomSeedSource(nullptr);
    StageCommandTest::TearDown();
  }

  // A stage whose layer archive holds the pictures, and the effect made on it in the mode; listed_
  // counts the sprites on the draw list before it.
  void Make(int32_t mode, const std::vector<ArchiveMember>& pictures = {SootPicture(), HazePicture()}) {
    StartStage(pictures);
    ASSERT_NE(GetSpriteManager(), nullptr);
    listed_ = GetSpriteManager()->GetSprites().size();
    soot_ = std::make_unique<CSootEff>(MakeScreenContext());
    created_ = soot_->Create();
    soot_->SetMode(mode);
  }
  void Steps(int32_t n) {
    for (int32_t i = 0; i < n; ++i) soot_->Step(++frame_, kRunTicks);
  }
  const CSootEff::Particle* Slot(int32_t slot) const { return soot_->GetParticle(slot); }
  std::vector<const CSootEff::Particle*> Flakes() const {
    std::vector<const CSootEff::Particle*> flakes;
    for (int32_t i = 0; i < CSootEff::kSlots; ++i) {
      if (Slot(i)) flakes.push_back(Slot(i));
    }
    return flakes;
  }
  struct Seen {
    float x = 0.0f;
    float y = 0.0f;
    float riseSpeed = 0.0f;
  };
  // Steps until the slot's flake is gone: the number of steps, and the flake as the last of them
  // found it.
  int32_t StepsUntilGone(int32_t slot, Seen* last, int32_t limit) {
    const CSpriteTexture* sprite = Slot(slot)->sprite.get();
    for (int32_t tick = 1; tick <= limit; ++tick) {
      *last = Seen{Slot(slot)->x, Slot(slot)->y, Slot(slot)->riseSpeed};
      Steps(1);
      if (!Slot(slot) || Slot(slot)->sprite.get() != sprite) return tick;
    }
    return -1;
  }

  uint32_t nextSeed_ = 1000;
  const uint32_t* constantSeed_ = nullptr;
  std::vector<uint32_t> seeds_;
  std::unique_ptr<CSootEff> soot_;
  size_t listed_ = 0;
  int created_ = -1;
  int32_t frame_ = 0;
};

TEST_F(SootEffectTest, AGroupIsDrawnFromOneSeedEachFlakeFromItsOwnAndOnlyTheFirstOfARunRisesAtOnce) {
  Make(0);
  ASSERT_EQ(created_, 1);
  EXPECT_EQ(soot_->GetCountdown(), 1);
  EXPECT_TRUE(seeds_.empty()) << "Create draws nothing";
  Steps(1);
  // The group's seed, then one for each flake's set-up.
  ASSERT_EQ(seeds_.size(), 5u);
  int32_t countdown = 0;
  const std::vector<GroupDraw> group = ReplayGroup(seeds_[0], 4, 0, &countdown);
  EXPECT_EQ(soot_->GetCountdown(), countdown);
  EXPECT_EQ(soot_->GetLiveCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("flake " + std::to_string(i));
    const CSootEff::Particle* p = Slot(i);
    ASSERT_NE(p, nullptr);
    EffectRandom own(seeds_[static_cast<size_t>(i) + 1]);
    EXPECT_EQ(p->swayAmplitude, 11.0 + own.Next(20));
    EXPECT_EQ(p->swayPhase, 101.0 + own.Next(100));
    EXPECT_EQ(p->riseSpeed, std::max(1.0f, static_cast<float>((1 + own.Next(100)) / 100.0 * 2.0)));
    EXPECT_EQ(p->x, group[i].x);
    EXPECT_EQ(p->mode, 0);
    EXPECT_TRUE(p->alive);
    CSpriteTexture& sprite = *p->sprite;
    EXPECT_EQ(sprite.IsVisible(), 1);
    EXPECT_EQ(sprite.GetRect()->Width(), 8);
    EXPECT_EQ(sprite.GetRect()->Height(), 8);
    EXPECT_EQ(sprite.GetPriority(), 2u);
    EXPECT_EQ(sprite.GetAdditive(), 1u);
    EXPECT_EQ(sprite.GetScalingCenter().x, 4.0f);
    EXPECT_EQ(sprite.GetScalingCenter().y, 4.0f);
    if (group[i].delay == 0) {
      // It rose on the tick it was made.
      EXPECT_EQ(p->frame, 1);
      EXPECT_EQ(p->y, group[i].y - p->riseSpeed);
      EXPECT_EQ(sprite.GetAlpha(), 4);
      EXPECT_EQ(sprite.GetPositionFloat().x, SwayedX(*p));
      EXPECT_EQ(sprite.GetPositionFloat().y, p->y);
    } else {
      // It waits where it was made, unseen.
      EXPECT_EQ(p->delay, group[i].delay - 1);
      EXPECT_EQ(p->frame, 0);
      EXPECT_EQ(p->y, group[i].y);
      EXPECT_EQ(sprite.GetAlpha(), 0);
      EXPECT_EQ(sprite.GetPositionFloat().x, p->x);
      EXPECT_EQ(sprite.GetPositionFloat().y, p->y);
    }
  }
  EXPECT_EQ(group[0].delay, 0);
  EXPECT_GT(group[1].delay + group[2].delay + group[3].delay, 0) << "the seeds chosen delay a later flake";

  // A tick without a group still takes a seed; the next group waits from its first flake on.
  const size_t seedsBefore = seeds_.size();
  Steps(1);
  EXPECT_EQ(seeds_.size(), seedsBefore + 1);
  Steps(soot_->GetCountdown() - 1);
  const size_t groupSeed = seeds_.size();
  Steps(1);
  ASSERT_EQ(seeds_.size(), groupSeed + 5);
  const std::vector<GroupDraw> second = ReplayGroup(seeds_[groupSeed], 4, 4, &countdown);
  EXPECT_EQ(soot_->GetCountdown(), countdown);
  for (int32_t i = 0; i < 4; ++i) {
    const CSootEff::Particle* p = Slot(4 + i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, second[i].x);
    EXPECT_EQ(p->delay, std::max(second[i].delay - 1, 0)) << "flake " << i;
  }
}

TEST_F(SootEffectTest, AFlakeFadesInToHalfOpacityOverItsFirst32TicksOfRising) {
  Make(0);
  const CSootEff::Particle* first = nullptr;
  int32_t ticks = 0;
  for (const auto& [tick, alpha] :
       std::vector<std::pair<int32_t, int32_t>>{{1, 4}, {2, 8}, {16, 64}, {31, 124}, {32, 128}, {33, 128}, {60, 128}}) {
    Steps(tick - ticks);
    ticks = tick;
    if (!first) first = Slot(0);
    ASSERT_EQ(Slot(0), first) << "the first flake lives on";
    EXPECT_EQ(first->frame, tick);
    EXPECT_EQ(first->sprite->GetAlpha(), alpha) << "tick " << tick;
  }
}

TEST_F(SootEffectTest, TheModesDifferInGroupSizePictureSquareAndDrift) {
  struct Case {
    int32_t mode;
    size_t group;
    uint32_t square;
    float drift;
  };
  for (const Case& c :
       {Case{0, 4, kDarkSquare, 0.0f}, Case{1, 40, kDarkSquare, 0.5f}, Case{2, 4, kLightSquare, 0.5f}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    Make(c.mode);
    Steps(1);
    const std::vector<const CSootEff::Particle*> flakes = Flakes();
    ASSERT_EQ(flakes.size(), c.group);
    EXPECT_EQ(soot_->GetLiveCount(), static_cast<int32_t>(c.group));
    for (const CSootEff::Particle* p : flakes) {
      EXPECT_EQ(p->mode, c.mode);
      CSpriteTexture* sprite = p->sprite.get();
      EXPECT_EQ(LayerPixel(sprite, 0, 0), c.square);
      EXPECT_EQ(LayerPixel(sprite, 7, 7), c.square);
    }
    const float x = Slot(0)->x;
    Steps(1);
    EXPECT_EQ(Slot(0)->x, x + c.drift);
    soot_.reset();
  }
}

TEST_F(SootEffectTest, AFlakeEndsOnTheTickItPassesTheTopOrDriftsBeyondTheRightEdge) {
  // The first flake of the run starts at x 1271 or further right.
  const uint32_t seed = SeedWhoseDraws(1, 1, [](const std::vector<uint32_t>& draws) { return draws[0] % 1280 < 10; });
  for (const int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    nextSeed_ = seed;
    Make(mode);
    Steps(1);
    const float startX = Slot(0)->x - (mode == 0 ? 0.0f : 0.5f);
    ASSERT_GE(startX, 1271.0f);
    Seen last;
    const int32_t lived = StepsUntilGone(0, &last, 1000);
    if (mode == 0) {
      // Straight up until the top.
      ASSERT_GT(lived, 0);
      EXPECT_GE(last.y, -8.0f);
      EXPECT_LT(last.y - last.riseSpeed, -8.0f);
      EXPECT_EQ(last.x, startX);
    } else {
      // Ticks 1 .. n drift it by n / 2: it goes on the first tick that takes it past 1288.
      EXPECT_EQ(1 + lived, static_cast<int32_t>((1288.0f - startX) / 0.5f) + 1);
      EXPECT_LE(last.x, 1288.0f);
      EXPECT_GT(last.x + 0.5f, 1288.0f);
      EXPECT_GT(last.y, 400.0f) << "still low on the screen, rising";
    }
    soot_.reset();
  }
}

TEST_F(SootEffectTest, WithEverySlotTakenAGroupStopsShortAndThenOnlyTheCountdownIsDrawnAgain) {
  // One seed for every engine, whose first draws all put flakes at x 1240 or further left (none
  // drifts off the screen while the slots fill), and whose first two draws give different
  // countdowns (a draw taken before the slots were looked at would show).
  const uint32_t seed = SeedWhoseDraws(1, 120, [](const std::vector<uint32_t>& draws) {
    return draws[0] % 4 != draws[1] % 4 &&
           std::all_of(draws.begin(), draws.end(), [](uint32_t draw) { return draw % 1280 >= 40; });
  });
  constantSeed_ = &seed;
  Make(1);
  std::vector<int32_t> groups;
  for (int32_t tick = 0; tick < 200 && soot_->GetLiveCount() < CSootEff::kSlots; ++tick) {
    const int32_t before = soot_->GetLiveCount();
    Steps(1);
    if (soot_->GetLiveCount() != before) groups.push_back(soot_->GetLiveCount() - before);
  }
  EXPECT_EQ(groups, (std::vector<int32_t>{40, 40, 40, 8}));
  ASSERT_EQ(Flakes().size(), static_cast<size_t>(CSootEff::kSlots));

  while (soot_->GetCountdown() > 1) Steps(1);
  std::vector<const CSpriteTexture*> sprites;
  for (const CSootEff::Particle* p : Flakes()) sprites.push_back(p->sprite.get());
  const size_t seedsBefore = seeds_.size();
  Steps(1);
  EXPECT_EQ(seeds_.size(), seedsBefore + 1) << "no flake was set up";
  std::vector<const CSpriteTexture*> after;
  for (const CSootEff::Particle* p : Flakes()) after.push_back(p->sprite.get());
  EXPECT_EQ(after, sprites);
  EXPECT_EQ(soot_->GetLiveCount(), CSootEff::kSlots);
  // The countdown is the group engine's first draw: 16 + r % 4 for 128 flakes.
  EXPECT_EQ(soot_->GetCountdown(), 16 + static_cast<int32_t>(EffectRandom(seed).Next(4)));
}

TEST_F(SootEffectTest, TheHazeComesInThroughItsPatternOverTheFirst64TicksOfModeOneOnly) {
  for (const int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Make(mode);
    CSpriteTexture* haze = soot_->GetHaze();
    ASSERT_NE(haze, nullptr);
    EXPECT_EQ(haze->GetPriority(), 1u);
    EXPECT_EQ(haze->GetAdditive(), 1u);
    EXPECT_EQ(haze->IsVisible(), 1);
    EXPECT_TRUE(haze->IsAnimating());
    EXPECT_EQ(LayerPixel(haze, 10, 10) >> 24, 0u) << "the haze starts unseen";
    Steps(CSootEff::kHazeTicks - 1);
    EXPECT_TRUE(haze->IsAnimating());
    Steps(1);
    if (mode == 1) {
      EXPECT_FALSE(haze->IsAnimating());
      EXPECT_EQ(LayerPixel(haze, 10, 10), kHazeColour);
      EXPECT_EQ(haze->IsVisible(), 1);
    } else {
      EXPECT_TRUE(haze->IsAnimating());
      EXPECT_EQ(LayerPixel(haze, 10, 10) >> 24, 0u);
    }
    soot_.reset();
  }
}

TEST_F(SootEffectTest, AMissingPictureMakesNoSpriteAndTheEffectDrawsNothing) {
  struct Case {
    std::vector<ArchiveMember> pictures;
    std::string missing;
  };
  for (const Case& c : {Case{{HazePicture()}, CSootEff::kPictureName}, Case{{SootPicture()}, CSootEff::kHazeName}}) {
    SCOPED_TRACE(c.missing);
    Make(1, c.pictures);
    EXPECT_EQ(created_, 0);
    EXPECT_NE(soot_->Failure().find(c.missing), std::string::npos) << soot_->Failure();
    EXPECT_EQ(soot_->GetPicture(), nullptr);
    EXPECT_EQ(soot_->GetHaze(), nullptr);
    EXPECT_EQ(GetSpriteManager()->GetSprites().size(), listed_);
    Steps(3);
    EXPECT_TRUE(Flakes().empty());
    EXPECT_EQ(soot_->Release(), 0);
    soot_.reset();
  }
}

TEST_F(SootEffectTest, ReleaseFreesEveryFlakeThePictureAndTheHazeAndASecondFindsNothing) {
  Make(1);
  Steps(20);
  ASSERT_GE(Flakes().size(), 40u);
  EXPECT_EQ(GetSpriteManager()->GetSprites().size(), listed_ + 1 + Flakes().size()) << "the flakes and the haze";
  soot_->Release();
  EXPECT_TRUE(Flakes().empty());
  EXPECT_EQ(soot_->GetPicture(), nullptr);
  EXPECT_EQ(soot_->GetHaze(), nullptr);
  EXPECT_EQ(GetSpriteManager()->GetSprites().size(), listed_);
  soot_->Release();
  Steps(3);
  EXPECT_TRUE(Flakes().empty()) << "a released effect makes no flakes";
  soot_.reset();
  EXPECT_EQ(GetSpriteManager()->GetSprites().size(), listed_);
}

}  // namespace
