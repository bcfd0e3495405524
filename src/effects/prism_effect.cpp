/*
 * Runs a fixed pool of particles that drift up and to the right while their alpha twinkles. Create
 * loads a hidden sprite for each slot, AddToTaskList starts the timing, and Execute then starts at
 * most one idle particle per call and moves the active ones. A particle that ends is hidden and
 * its slot is reused, so nothing is loaded while the effect runs.
 */
#include "effects/prism_effect.h"

#include <optional>

#include "effects/effect_random.h"
#include "frame/exceptions.h"
#include "frame/render_lock.h"
#include "frame/talvir_app.h"
#include "frame/win_app.h"
#include "graphics/layer.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_texture.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kScalingCentre = 32;
constexpr int32_t kStartAlpha = 128;

// Where and how a particle starts: x from 120, y from 360, speeds and scale in hundredths.
constexpr int32_t kLeft = 120;
constexpr uint32_t kColumns = 1000;
constexpr int32_t kTop = 360;
constexpr uint32_t kRows = 360;
constexpr uint32_t kSpeedSteps = 300;
constexpr float kLeastSpeed = 0.1f;
constexpr uint32_t kScaleSteps = 100;
constexpr float kLeastScale = 0.1f;
constexpr uint32_t kTwinkleStarts = 1000;
constexpr uint32_t kTwinklePhases = 100;
constexpr uint32_t kLeastLifetime = 2000;
constexpr uint32_t kLifetimeSpread = 2000;

// A draw of 150 gives 1.5, which Start turns into a vertical speed of -1.6 or a horizontal speed
// of 1.6.
float Hundredths(uint32_t steps) { return static_cast<float>(DrawEffectRandom(steps)) / 100.0f; }

}  // namespace

CPrismEffect::CPrismEffect(CAppTask* tasks) : tasks_(tasks) {}

CPrismEffect::~CPrismEffect() {
  // The task leaves the list before its sprites are freed, so the list doesn't keep a pointer to a
  // destroyed object.
  RemoveFromTaskList();
  Free();
}

CAppTask* CPrismEffect::TaskList() const { return tasks_ ? tasks_ : GetAppTaskList(); }

void CPrismEffect::Free() {
  // The render lock is held while the sprites are destroyed, so that drawing under the same lock
  // can't be using them. It is taken only once drawing is ready.
  std::optional<CSectionLock> render;
  if (IsDrawingReady()) render.emplace(GetRenderLock());
  // Resetting the whole particle clears active together with the sprite, which Execute relies on.
  for (Particle& particle : particles_) particle = Particle{};
}

int CPrismEffect::Create(CLayerFile& layers) {
  spacingBound_ = kSpacingBound;
  for (Particle& particle : particles_) {
    CSpriteLayer* loaded = nullptr;
    try {
      // Both kinds of exception leave loaded null, so they end in the same failure path as a layer
      // of the wrong type.
      loaded = LoadSpriteFrom(layers, kPictureName, nullptr, ILayer::kTexture, kPriority, nullptr, 0, 0, 0);
    } catch (const CString&) {
    } catch (const CExecException&) {
    }
    auto* sprite = dynamic_cast<CSpriteTexture*>(loaded);
    if (!sprite) {
      // A layer that isn't a CSpriteTexture has no owner yet and is deleted here; deleting null
      // does nothing. Free then drops the particles already made, so Create fills the whole pool
      // or none of it.
      delete loaded;
      Free();
      return 0;
    }
    particle = Particle{};
    particle.sprite.reset(sprite);
    sprite->SetScalingCenter(kScalingCentre, kScalingCentre);
    sprite->SetVisible(0);
    sprite->SetAlpha(kStartAlpha);
  }
  return 1;
}

void CPrismEffect::AddToTaskList() {
  CAppTask* tasks = TaskList();
  if (!tasks) return;
  // Taken off first, so that the first appearance is timed from now with the task not running.
  tasks->RemoveTask(this);
  // The first particle is due at once and appears in the first Execute that finds the switch on.
  nextAppearance_ = GetTime();
  tasks->AddTask(this);
}

void CPrismEffect::RemoveFromTaskList() {
  if (CAppTask* tasks = TaskList()) tasks->RemoveTask(this);
}

int32_t CPrismEffect::CountActive() const {
  int32_t count = 0;
  for (const Particle& particle : particles_) count += particle.active != 0 ? 1 : 0;
  return count;
}

void CPrismEffect::Start(Particle& particle, uint32_t now) {
  particle.x = static_cast<float>(kLeft + static_cast<int32_t>(DrawEffectRandom(kColumns)));
  particle.y = static_cast<float>(kTop + static_cast<int32_t>(DrawEffectRandom(kRows)));
  particle.verticalSpeed = -Hundredths(kSpeedSteps) - kLeastSpeed;
  particle.horizontalSpeed = Hundredths(kSpeedSteps) + kLeastSpeed;
  particle.scale = Hundredths(kScaleSteps) + kLeastScale;
  particle.sprite->SetScale(particle.scale, particle.scale);
  particle.active = 1;
  particle.sprite->SetVisible(1);
  particle.twinkle = DrawEffectRandom(kTwinkleStarts) % kTwinklePhases;
  particle.lifetime = kLeastLifetime + DrawEffectRandom(kLifetimeSpread);
  particle.birth = now;
}

void CPrismEffect::Execute() {
  const uint32_t now = GetTime();
  // Turning the switch off stops new particles, while those already active live out their time.
  if (GetSwitch() != 0 && platform::Elapsed(now, nextAppearance_) >= 0) {
    for (Particle& particle : particles_) {
      if (particle.active != 0 || !particle.sprite) continue;
      Start(particle, now);
      // The next time is set only when a particle starts. If the pool is full, the appearance
      // stays due and is tried again on the next call.
      nextAppearance_ = now + DrawEffectRandom(spacingBound_);
      break;
    }
  }
  for (Particle& particle : particles_) {
    // An active particle has a sprite, since Start is called only for slots that hold one. A
    // particle started above is also moved here in the same call, which gives it its first
    // position.
    if (particle.active == 0) continue;
    // An alpha is held for kTwinkleSteps calls, and the remainder keeps the index inside the table
    // as twinkle grows.
    particle.sprite->SetAlpha(kTwinkle[(particle.twinkle / kTwinkleSteps) % kTwinkle.size()]);
    particle.y += particle.verticalSpeed;
    particle.x += particle.horizontalSpeed;
    particle.sprite->SetPositionFloat(particle.x, particle.y);
    // A particle ends at the first of three limits: its lifetime, the right edge or the top edge.
    // These are the two edges it can drift towards.
    if (platform::HasElapsed(now, particle.birth, particle.lifetime) || particle.x >= kRightEdge ||
        particle.y <= kTopEdge) {
      particle.active = 0;
      particle.sprite->SetVisible(0);
    }
    ++particle.twinkle;
  }
  SetChanged();
}
