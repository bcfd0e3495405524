// Command 989, the spiral, and command 1001, the scene effects.
//
// A scene effect runs as the sub-animation of a step on a sprite of the scene, followed by a jump
// back to the start, on an animation task of its own that plays without waiting: it repeats until
// the script ends it. Made again, the effect replaces the one that runs. An effect that cannot be
// made (a picture or pattern missing) is a script error naming the file; it and a number outside
// the table leave the running effect as it was.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "effects/flash_wave.h"
#include "effects/flicker_overlay.h"
#include "effects/floating_pieces.h"
#include "effects/host_render_lock.h"
#include "effects/soot_effect.h"
#include "effects/spiral.h"
#include "effects/tilted_closeup.h"
#include "frame/exceptions.h"
#include "game/func_exec.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_texture.h"
#include "meswnd/screen_layers.h"
#include "platform/critical_section.h"
#include "script/library_catalog.h"
#include "script/screen_document.h"
#include "ui/screen_context.h"

namespace {

// Command 1001's effect numbers.
enum class SceneEffectKind : int32_t {
  kSoot = 0,
  kThickSoot = 1,
  kFlash = 2,
  kWave = 3,
  kLightSoot = 4,
  kFloatingPieces = 5,
  kStagedPulse = 6,
  kCloseUp = 7,
  kFlicker = 8,
};

constexpr int32_t kSootTicks = 640;
constexpr int32_t kFlashTicks = 136;
constexpr int32_t kFlashMarkers = 8;
constexpr int32_t kFlickerTicks = 640;
constexpr int32_t kCloseUpTicks = 1;
constexpr int32_t kOverlayTurnTicks = 10;
constexpr float kOverlayAngle = 324.0f;
constexpr int32_t kScreenCentreX = 640;
constexpr int32_t kScreenCentreY = 360;

// The spiral's runs by mode: strengths from and to, over so many ticks.
struct SpiralRun {
  int32_t from;
  int32_t to;
  int32_t ticks;
};
constexpr SpiralRun kSpiralRuns[] = {{0, 180, 24}, {0, 30, 1}, {30, 0, 24}};
constexpr int32_t kSpiralSpare1 = 0;
constexpr int32_t kSpiralSpare2 = 255;

// Effect 6: a copy of the screen picture at half alpha shrinks back to the screen's size as it
// fades, three times, from these growths in percent.
constexpr int32_t kPulseGrowths[] = {48, 1, 32};
constexpr int32_t kPulseTicks = 24;
constexpr uint32_t kPulsePriority = 7;
constexpr uint8_t kPulseAlpha = 128;
constexpr const char* kPulseSound = "seg_025a.wav";
constexpr int32_t kPulseSoundChannel = 0;
constexpr uint32_t kPulseSkipFlags = 0x70;
constexpr uint32_t kPulseSkipParameter = 15;

// Made and created, or null after the script error that says why.
template <typename Effect, typename... Parts>
std::unique_ptr<Effect> MakeEffect(const ScreenContext& context, Parts&... parts) {
  auto effect = std::make_unique<Effect>(context, parts...);
  try {
    if (effect->Create()) return effect;
    context.host->ShowScriptError(effect->Failure());
  } catch (const CExecException& failure) {
    context.host->ShowScriptError(failure.GetMessage());
  }
  return nullptr;
}

// The effect of the number, made and created, with the queues of the sprites that carry it; null
// for a number outside the table or an effect that cannot be made (after the script error).
using CarrierQueues = std::vector<std::pair<CSprite*, std::vector<CSpriteStep>>>;
std::unique_ptr<CThreadEffect> MakeSceneEffect(SceneEffectKind kind, const ScreenContext& context, CSpriteLayer* screen,
                                               CarrierQueues& queues) {
  std::unique_ptr<CThreadEffect> effect;
  switch (kind) {
    case SceneEffectKind::kSoot:
    case SceneEffectKind::kThickSoot:
    case SceneEffectKind::kLightSoot: {
      std::unique_ptr<CSootEff> soot = MakeEffect<CSootEff>(context);
      if (!soot) return nullptr;
      soot->SetMode(kind == SceneEffectKind::kSoot ? 0 : kind == SceneEffectKind::kThickSoot ? 1 : 2);
      queues.push_back({screen, {CSpriteStep::SubAnime(kSootTicks, soot.get()), CSpriteStep::Plain(0), CSpriteStep::JumpToStart()}});
      effect = std::move(soot);
      break;
    }
    case SceneEffectKind::kFlash:
    case SceneEffectKind::kWave: {
      std::unique_ptr<CS0402> flash = MakeEffect<CS0402>(context);
      if (!flash) return nullptr;
      if (kind == SceneEffectKind::kWave) flash->SetWave(1);
      std::vector<CSpriteStep> steps{CSpriteStep::SubAnime(kFlashTicks, flash.get())};
      for (int32_t n = 0; n < kFlashMarkers; ++n) steps.push_back(CSpriteStep::Plain(CSpriteStep::kMarker));
      steps.push_back(CSpriteStep::JumpToStart());
      queues.push_back({screen, std::move(steps)});
      effect = std::move(flash);
      break;
    }
    case SceneEffectKind::kFloatingPieces: {
      std::unique_ptr<CS0405> pieces = MakeEffect<CS0405>(context);
      if (!pieces) return nullptr;
      queues.push_back({screen,
                        {CSpriteStep::SubAnime(CS0405::kFirstMoveTicks, pieces.get()), CSpriteStep::Plain(CSpriteStep::kMarker),
                         CSpriteStep::SubAnime(1, pieces.get()), CSpriteStep::JumpToStart()}});
      effect = std::move(pieces);
      break;
    }
    case SceneEffectKind::kCloseUp: {
      std::unique_ptr<CS0501> closeUp = MakeEffect<CS0501>(context);
      if (!closeUp) return nullptr;
      CSpriteStep turn(kOverlayTurnTicks);
      turn.kind = CSpriteStep::kVisible | CSpriteStep::kRotation;
      turn.visible = 1;
      turn.rotationCenterX = kScreenCentreX;
      turn.rotationCenterY = kScreenCentreY;
      turn.angleFrom = kOverlayAngle;
      turn.angleTo = kOverlayAngle;
      // The close-up is what the player is to see: its step shows it.
      CSpriteStep closeUpStep = CSpriteStep::SubAnime(kCloseUpTicks, closeUp.get());
      closeUpStep.kind |= CSpriteStep::kVisible;
      closeUpStep.visible = 1;
      queues.push_back({closeUp->GetCopy(), {closeUpStep, CSpriteStep::JumpToStart()}});
      queues.push_back({closeUp->GetOverlay(), {turn, CSpriteStep::Plain(0)}});
      effect = std::move(closeUp);
      break;
    }
    case SceneEffectKind::kFlicker: {
      std::unique_ptr<CS0501202> flicker = MakeEffect<CS0501202>(context);
      if (!flicker) return nullptr;
      queues.push_back({screen, {CSpriteStep::SubAnime(kFlickerTicks, flicker.get()), CSpriteStep::JumpToStart()}});
      effect = std::move(flicker);
      break;
    }
    default:
      return nullptr;
  }
  return effect;
}

// Whether a sprite's queue holds a marker step that a stop can end it at.
bool HasMarker(CSprite* sprite) {
  CSectionLock lock(sprite->GetLock());
  for (int32_t n = 0; n < sprite->GetStepCount(); ++n) {
    if (sprite->GetStep(n).kind & CSpriteStep::kMarker) return true;
  }
  return false;
}

}  // namespace

void CFuncExec::DropSceneEffect() {
  // The task leaves the task list and then ends the effect's step as it is deleted, so the effect
  // outlives it; once off the list no tick runs it, so this thread alone touches the sprites.
  effectTask_.reset();
  sceneEffect_.reset();
}

void CFuncExec::Spiral(bool skipping) {
  const int32_t mode = PopInt();
  if (skipping) return;
  const ScreenContext context = MakeScreenContext();
  CSpriteLayer* screen = context.document ? context.document->FindSpriteLayer(CScreenLayers::kScreenLayer) : nullptr;
  std::unique_ptr<CSpiral> spiral = screen ? MakeEffect<CSpiral>(context, GameScreenLayerState()) : nullptr;
  if (!spiral || mode < 0 || mode >= static_cast<int32_t>(std::size(kSpiralRuns))) return;
  const SpiralRun& run = kSpiralRuns[mode];
  spiral->SetParameters(run.from, run.to, kSpiralSpare1, kSpiralSpare2);
  {
    HostRenderLock lock(*context.host);
    CSectionLock spriteLock(screen->GetLock());
    screen->AddStep(CSpriteStep::SubAnime(run.ticks, spiral.get()));
  }
  CSpriteAnime anime;
  anime.SetTaskList(context.host->GetTaskList());
  anime.AddSprite(screen);
  anime.PlayAndWait(0);
  anime.Finish();
}

void CFuncExec::SceneEffect(bool skipping) {
  const auto op = static_cast<SceneEffectCommand>(PopInt());
  const ScreenContext context = MakeScreenContext();
  // Ending also while skipping, so that an effect begun before the skip does not run on past
  // the scene that ended it.
  if (op == SceneEffectCommand::kEnd || op == SceneEffectCommand::kStopAndEnd) {
    // A stop lets the effect run on to its next marker; one without a marker would never get
    // there, and stops at once.
    if (op == SceneEffectCommand::kStopAndEnd && effectTask_ && !skipping) {
      const std::vector<CSprite*>& carriers = effectTask_->GetSprites();
      if (std::any_of(carriers.begin(), carriers.end(), HasMarker)) effectTask_->Stop(1);
    }
    if (CSpriteLayer* transition =
            context.document ? context.document->FindSpriteLayer(CScreenLayers::kTransitionLayer) : nullptr) {
      HostRenderLock lock(*context.host);
      transition->SetVisible(0);
      transition->SetAlpha(255);
      if (CSpriteTexture* texture = dynamic_cast<CSpriteTexture*>(transition)) {
        texture->SetScale(1.0f, 1.0f);
        texture->SetAngle(0.0f);
      }
    }
    DropSceneEffect();
    return;
  }
  if (op != SceneEffectCommand::kStart) return;
  const auto kind = static_cast<SceneEffectKind>(PopInt());
  if (skipping) return;
  if (kind == SceneEffectKind::kWave) {
    if (CS0402* flash = dynamic_cast<CS0402*>(sceneEffect_.get())) {
      HostRenderLock lock(*context.host);
      flash->SetWave(1);
      return;
    }
  }
  if (kind == SceneEffectKind::kStagedPulse) {
    PlayStagedPulse();
    return;
  }
  CSpriteLayer* screen = context.document ? context.document->FindSpriteLayer(CScreenLayers::kScreenLayer) : nullptr;
  if (!screen) return;

  // The new effect is made while the old one still runs: one that cannot start leaves it running.
  CarrierQueues queues;
  std::unique_ptr<CThreadEffect> effect = MakeSceneEffect(kind, context, screen, queues);
  if (!effect) return;
  DropSceneEffect();
  if (!effectTask_) effectTask_ = std::make_unique<CSpriteAnime>();
  effectTask_->SetTaskList(context.host->GetTaskList());
  {
    HostRenderLock lock(*context.host);
    for (auto& [sprite, steps] : queues) {
      CSectionLock spriteLock(sprite->GetLock());
      sprite->ClearSteps();
      for (const CSpriteStep& step : steps) sprite->AddStep(step);
      effectTask_->AddSprite(sprite);
    }
  }
  sceneEffect_ = std::move(effect);
  effectTask_->Play(0, 0, 15, 0);
}

void CFuncExec::PlayStagedPulse() {
  const ScreenContext context = MakeScreenContext();
  CSpriteLayer* picture = context.document ? context.document->FindSpriteLayer(CScreenLayers::kImageLayer) : nullptr;
  if (!picture) return;
  auto copy = std::make_unique<CSpriteTexture>();
  try {
    copy->Create(0, 0, CThreadEffect::kScreenWidth, CThreadEffect::kScreenHeight, kPulsePriority);
  } catch (const CExecException& failure) {
    context.host->ShowScriptError(failure.GetMessage());
    return;
  }
  copy->Copy(0, 0, CThreadEffect::kScreenWidth, CThreadEffect::kScreenHeight, picture, 0, 0, 1);
  for (int32_t growth : kPulseGrowths) {
    const float grown = 1.0f + static_cast<float>(growth) / 100.0f;
    CSpriteStep pulse(kPulseTicks);
    pulse.kind = CSpriteStep::kVisible | CSpriteStep::kAlpha;
    pulse.visible = 1;
    pulse.alphaFrom = kPulseAlpha;
    pulse.alphaTo = 0;
    pulse.SetScale(kScreenCentreX, kScreenCentreY, grown, grown, 1.0f, 1.0f);
    copy->AddStep(pulse);
  }
  if (context.sound) context.sound->PlayEffect(kPulseSound, kPulseSoundChannel);
  CSpriteAnime anime;
  anime.SetTaskList(context.host->GetTaskList());
  anime.AddSprite(copy.get());
  anime.Play(1, kPulseSkipFlags, kPulseSkipParameter, 0);
  anime.Finish();
}
