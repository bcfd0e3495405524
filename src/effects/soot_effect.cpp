#include "effects/soot_effect.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_random.h"
#include "graphics/sprite_step.h"
#include "platform/critical_section.h"

namespace {

constexpr int32_t kFewFlakes = 4;    // modes 0 and 2
constexpr int32_t kManyFlakes = 40;  // mode 1
constexpr int32_t kFlakeSize = 8;
constexpr uint32_t kFlakePriority = 2;
constexpr uint32_t kHazePriority = 1;
// Mode 2 draws its flakes from the picture's second square.
constexpr int32_t kLightSquareX = 8;
constexpr int32_t kDriftingMode = 2;
constexpr int32_t kManyMode = 1;
// Flakes start in a band below the bottom of the screen.
constexpr int32_t kStartTop = 570;
constexpr uint32_t kStartBand = 100;
constexpr uint32_t kDelayBound = 100;
// The next group comes after kSpawnGap ticks plus up to 4 per hundred flakes alive.
constexpr int32_t kSpawnGap = 16;
constexpr int32_t kFlakesPerSpread = 100;
// A flake fades in to half opacity over its first ticks of rising.
constexpr int32_t kFadeTicks = 32;
constexpr int32_t kFlakeAlpha = 128;
constexpr float kDrift = 0.5f;
// A flake is gone once it has passed the top, or the right edge by a flake's width.
constexpr float kGoneAbove = -8.0f;
constexpr float kGoneRight = 1288.0f;
constexpr double kPi = 3.141592;
constexpr int32_t kWholePixels = 1;  // ILayer::Copy flag: colour and alpha

}  // namespace

CSootEff::CSootEff(const ScreenContext& context) : CThreadEffect(context) {}

CSootEff::~CSootEff() { Release(); }

int CSootEff::Create() {
  Release();
  picture_ = LoadPicture(kPictureName, ILayer::kDib, CSprite::kNoPriority);
  if (!picture_) return 0;
  haze_ = LoadTexture(kHazeName, kHazePriority);
  if (!haze_) {
    picture_.reset();
    return 0;
  }
  haze_->SetAdditive(1);
  if (!LoadPatternInto(kHazePattern, haze_.get())) {
    Release();
    return 0;
  }
  countdown_ = 1;
  liveCount_ = 0;

  const CSpriteStep step = CSpriteStep::PatternIn(kHazeTicks, kHazePattern);
  CSectionLock lock(haze_->GetLock());
  haze_->ClearSteps();
  haze_->AddStep(step);
  haze_->SetStepIndex(0);
  haze_->NextStep(0);
  return 1;
}

int CSootEff::Release() {
  for (std::unique_ptr<Particle>& slot : slots_) slot.reset();
  haze_.reset();
  picture_.reset();
  liveCount_ = 0;
  return 0;
}

int CSootEff::Step(int32_t, int32_t) {
  if (!picture_ || !haze_) return 0;
  Spawn();
  for (std::unique_ptr<Particle>& slot : slots_) {
    if (slot) Advance(*slot);
  }
  Sweep();
  if (mode_ == kManyMode && haze_->IsAnimating()) haze_->Update();
  AskForFrame();
  return 0;
}

void CSootEff::Spawn() {
  // Every tick takes a seed, whether a group comes or not.
  EffectRandom random;
  random.Reseed();
  if (--countdown_ > 0) return;
  const int32_t wanted = mode_ == kManyMode ? kManyFlakes : kFewFlakes;
  for (int32_t made = 0; made < wanted; ++made) {
    auto slot = std::find(slots_.begin(), slots_.end(), nullptr);
    if (slot == slots_.end()) break;
    auto particle = std::make_unique<Particle>();
    particle->x = static_cast<float>(kScreenWidth - static_cast<int32_t>(random.Next(kScreenWidth)));
    particle->y = static_cast<float>(kStartTop + static_cast<int32_t>(random.Next(kStartBand)));
    // The first flakes of a run rise at once, so the screen is not empty while the rest wait.
    particle->delay = liveCount_ == 0 ? 0 : static_cast<int32_t>(random.Next(kDelayBound));
    particle->mode = mode_;
    particle->sprite = NewTexture(0, 0, kFlakeSize, kFlakeSize, kFlakePriority);
    particle->sprite->Copy(0, 0, kFlakeSize, kFlakeSize, picture_.get(), mode_ == kDriftingMode ? kLightSquareX : 0, 0,
                           kWholePixels);
    particle->sprite->SetAdditive(1);
    SetUp(*particle);
    *slot = std::move(particle);
    ++liveCount_;
  }
  const int32_t spread = std::max(liveCount_ / kFlakesPerSpread, 1);
  countdown_ = kSpawnGap + static_cast<int32_t>(random.Next(static_cast<uint32_t>(4 * spread)));
}

void CSootEff::SetUp(Particle& particle) {
  EffectRandom random;
  random.Reseed();
  particle.swayAmplitude = 11 + random.Next(20);
  particle.swayPhase = 101 + random.Next(100);
  CSpriteTexture& sprite = *particle.sprite;
  sprite.SetPositionFloat(particle.x, particle.y);
  sprite.SetVisible(1);
  sprite.SetAlpha(0);
  sprite.SetScalingCenter(kFlakeSize / 2, kFlakeSize / 2);
  particle.riseSpeed = std::max(1.0f, static_cast<float>((1 + random.Next(100)) / 100.0 * 2.0));
  particle.alive = true;
  particle.frame = 0;
}

void CSootEff::Advance(Particle& particle) {
  if (!particle.alive) return;
  if (particle.delay > 0) {
    --particle.delay;
    return;
  }
  ++particle.frame;
  if (particle.frame <= kFadeTicks) particle.sprite->SetAlpha(particle.frame * kFlakeAlpha / kFadeTicks);
  particle.y -= particle.riseSpeed;
  if (particle.mode == kManyMode || particle.mode == kDriftingMode) particle.x += kDrift;
  const double sway = std::sin((particle.y + particle.swayPhase) * kPi / 180.0) * particle.swayAmplitude;
  particle.sprite->SetPositionFloat(static_cast<float>(static_cast<int32_t>(sway + particle.x)), particle.y);
  if (particle.y < kGoneAbove || particle.x > kGoneRight) particle.alive = false;
}

void CSootEff::Sweep() {
  liveCount_ = 0;
  for (std::unique_ptr<Particle>& slot : slots_) {
    if (!slot) continue;
    if (slot->alive) {
      ++liveCount_;
    } else {
      slot.reset();
    }
  }
}
