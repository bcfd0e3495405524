// The title's light particles, stepped by hand on a fake clock with the random source replaced:
// when particles appear (one a step at most, never while switched off, never a 21st), how they
// move, twinkle and end.
#include "effects/prism_effect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/akb_writer.h"
#include "effects/effect_random.h"
#include "frame/app_task.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_texture.h"
#include "platform/clock.h"
#include "platform/random_source.h"
#include "script/document_fixture.h"

namespace {

constexpr uint32_t kStepMs = 15;

ArchiveMember Light() {
  std::vector<uint32_t> pixels(64 * 64, 0x80FFFFFF);
  AkbPicture picture;
  picture.width = 64;
  picture.height = 64;
  picture.pixels = reinterpret_cast<const uint8_t*>(pixels.data());
  picture.right = 64;
  picture.bottom = 64;
  return {CPrismEffect::kPictureName, BuildAkb(picture)};
}

// The first seed from `from` on whose draw is 0 by 500: every draw from it gives the same number,
// so with it particles appear with no time between them and all start alike.
uint32_t SeedWithoutSpacing(uint32_t from) {
  for (uint32_t seed = from;; ++seed) {
    platform::SetRandomSeedSource([seed] { return seed; });
    if (DrawEffectRandom(CPrismEffect::kSpacingBound) == 0) return seed;
  }
}

class PrismEffectTest : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    platform::SetClockSource([this] { return now_; });
    platform::SetRandomSeedSource([this] { return seed_++; });
    Start({{"start.mes", "end\n"}}, {Light()});
    prism_ = std::make_unique<CPrismEffect>(&tasks_);
    ASSERT_EQ(prism_->Create(*document_->GetLayerFile()), 1);
  }
  void TearDown() override {
    prism_.reset();
    platform::SetRandomSeedSource(nullptr);
    platform::SetClockSource(nullptr);
    DocumentFixture::TearDown();
  }

  void SwitchOn() {
    prism_->SetSwitch(1);
    prism_->AddToTaskList();
  }
  void Step() {
    now_ += kStepMs;
    prism_->Execute();
  }
  CSpriteTexture& Sprite(int32_t index) { return *prism_->GetParticle(index).sprite; }

  uint32_t now_ = 50000;
  uint32_t seed_ = 1;
  CAppTask tasks_;
  std::unique_ptr<CPrismEffect> prism_;
};

TEST_F(PrismEffectTest, ParticlesAreMadeHiddenAndStartInTheLowerPartOfTheScreen) {
  for (int32_t i = 0; i < CPrismEffect::kParticles; ++i) {
    EXPECT_EQ(Sprite(i).IsVisible(), 0);
    EXPECT_EQ(Sprite(i).GetAlpha(), 128);
    EXPECT_EQ(Sprite(i).GetPriority(), CPrismEffect::kPriority);
    EXPECT_EQ(Sprite(i).GetScalingCenter().x, 32.0f);
  }
  EXPECT_EQ(tasks_.GetCount(), 0u);
  SwitchOn();
  EXPECT_EQ(tasks_.GetCount(), 1u);
  // Every start: within the ranges, its first step already taken, the next one due within 500 ms.
  int32_t started = 0;
  for (int round = 0; round < 200; ++round) {
    Step();
    for (int32_t i = 0; i < CPrismEffect::kParticles; ++i) {
      const CPrismEffect::Particle& p = prism_->GetParticle(i);
      if (p.active == 0 || p.birth != now_) continue;
      SCOPED_TRACE("particle " + std::to_string(i) + " at step " + std::to_string(round));
      ++started;
      const float startX = p.x - p.horizontalSpeed;
      const float startY = p.y - p.verticalSpeed;
      EXPECT_GE(startX, 120.0f);
      EXPECT_LE(startX, 1119.0f);
      EXPECT_GE(startY, 360.0f);
      EXPECT_LE(startY, 719.0f);
      EXPECT_LE(p.verticalSpeed, -0.1f);
      EXPECT_GE(p.verticalSpeed, -3.1f);
      EXPECT_GE(p.horizontalSpeed, 0.1f);
      EXPECT_LE(p.horizontalSpeed, 3.1f);
      EXPECT_GE(p.scale, 0.1f);
      EXPECT_LE(p.scale, 1.1f);
      EXPECT_EQ(Sprite(i).GetScale().x, p.scale);
      EXPECT_EQ(Sprite(i).GetScale().y, p.scale);
      EXPECT_GE(p.lifetime, 2000u);
      EXPECT_LT(p.lifetime, 4000u);
      EXPECT_LE(p.twinkle, 100u);
      EXPECT_EQ(Sprite(i).IsVisible(), 1);
      EXPECT_EQ(Sprite(i).GetPositionFloat().x, p.x);
      EXPECT_EQ(Sprite(i).GetPositionFloat().y, p.y);
      EXPECT_GE(platform::Elapsed(prism_->GetNextAppearance(), now_), 0);
      EXPECT_LT(platform::Elapsed(prism_->GetNextAppearance(), now_), 500);
    }
  }
  EXPECT_GE(started, 5);
}

TEST_F(PrismEffectTest, OneParticleAppearsAStepUntilTwentyFlyThenOnlyWhenOneHasEnded) {
  const uint32_t seed = SeedWithoutSpacing(1);
  platform::SetRandomSeedSource([seed] { return seed; });
  SwitchOn();
  for (int32_t step = 1; step <= CPrismEffect::kParticles; ++step) {
    Step();
    EXPECT_EQ(prism_->CountActive(), step);
  }
  // All alike, born a step apart: the first ends first, and its slot is taken again at the next
  // step, never a 21st.
  const CPrismEffect::Particle& first = prism_->GetParticle(0);
  const uint32_t firstBirth = first.birth;
  int steps = 0;
  while (prism_->GetParticle(0).birth == firstBirth && steps < 1000) {
    Step();
    ++steps;
    ASSERT_LE(prism_->CountActive(), CPrismEffect::kParticles);
    if (prism_->GetParticle(0).birth == firstBirth) {
      EXPECT_GE(prism_->CountActive(), CPrismEffect::kParticles - 1);
    }
  }
  ASSERT_LT(steps, 1000) << "the first particle never ended";
  // Its slot is taken at the step after the one it ended in, as the second one ends.
  EXPECT_EQ(prism_->GetParticle(0).birth, now_);
  EXPECT_EQ(prism_->GetParticle(1).active, 0);
  EXPECT_EQ(prism_->CountActive(), CPrismEffect::kParticles - 1);
}

TEST_F(PrismEffectTest, SwitchedOffNoParticleAppearsButTheFlyingOnesMoveOnUntilTheyEnd) {
  SwitchOn();
  while (prism_->CountActive() < 3) Step();
  prism_->SetSwitch(0);
  std::vector<float> ys;
  for (int32_t i = 0; i < CPrismEffect::kParticles; ++i) ys.push_back(prism_->GetParticle(i).y);
  Step();
  int32_t moved = 0;
  for (int32_t i = 0; i < CPrismEffect::kParticles; ++i) {
    if (prism_->GetParticle(i).active != 0) {
      EXPECT_LT(prism_->GetParticle(i).y, ys[static_cast<size_t>(i)]);
      ++moved;
    }
  }
  EXPECT_GE(moved, 2);
  int32_t active = prism_->CountActive();
  for (int step = 0; step < 400; ++step) {
    Step();
    EXPECT_LE(prism_->CountActive(), active) << "step " << step;
    active = prism_->CountActive();
  }
  EXPECT_EQ(active, 0);
  for (int32_t i = 0; i < CPrismEffect::kParticles; ++i) EXPECT_EQ(Sprite(i).IsVisible(), 0);
}

TEST_F(PrismEffectTest, AParticleTwinklesByTheTableEightStepsAPhaseAndEndsWhenItsTimeIsUpOrItLeaves) {
  SwitchOn();
  Step();
  ASSERT_EQ(prism_->CountActive(), 1);
  // Each step shows the phase of the counter before it, a phase lasting eight steps.
  const CPrismEffect::Particle& p = prism_->GetParticle(0);
  prism_->SetSwitch(0);
  bool transparentSeen = false;
  while (p.active != 0) {
    const uint32_t counter = p.twinkle;
    const uint32_t phase = (counter / 8) % 10;
    Step();
    if (p.active == 0) break;
    EXPECT_EQ(Sprite(0).GetAlpha(), CPrismEffect::kTwinkle[phase]) << "counter " << counter;
    if (phase == 3) {
      EXPECT_EQ(Sprite(0).GetAlpha(), 0);
      transparentSeen = true;
    }
    EXPECT_EQ(p.twinkle, counter + 1);
  }
  EXPECT_TRUE(transparentSeen) << "the seeds chosen fly a particle through phase 3";
  // It ended on the first step that found its time up, or at the top or right edge.
  const bool timeUp = platform::HasElapsed(now_, p.birth, p.lifetime);
  const bool timeUpBefore = platform::HasElapsed(now_ - kStepMs, p.birth, p.lifetime);
  EXPECT_TRUE((timeUp && !timeUpBefore) || p.y <= 64.0f || p.x >= 1280.0f);
  EXPECT_EQ(Sprite(0).IsVisible(), 0);
}

TEST_F(PrismEffectTest, WithoutItsPictureTheLightIsNotMade) {
  prism_.reset();
  Start({{"start.mes", "end\n"}});
  CPrismEffect prism(&tasks_);
  EXPECT_EQ(prism.Create(*document_->GetLayerFile()), 0);
}

}  // namespace
