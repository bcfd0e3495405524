#include "graphics/sprite_anime.h"

#include <algorithm>
#include <optional>

#include "frame/event_manager.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/scope_exit.h"
#include "frame/talvir_app.h"
#include "frame/wait_turn.h"
#include "graphics/sprite.h"
#include "graphics/sprite_step.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kAnimationInterval = 15;
constexpr uint32_t kPlayAndWaitFlags =
    CEffectWait::kSkipOnLatch | CEffectWait::kSkipOnControl | CEffectWait::kSkipOnShift;
constexpr uint32_t kPlayAndWaitParameter = 15;

bool RequestPending(uint32_t mask) {
  const CEventManager* events = GetEventManager();
  return events && events->Test(mask);
}

// Kinds that change what is drawn on every tick they run (a sub-animation asks for its own frames
// when it draws, and a delay holds the step still).
constexpr uint32_t kKindsDrawnEveryTick = CSpriteStep::kMove | CSpriteStep::kAlpha | CSpriteStep::kPattern |
                                          CSpriteStep::kRotation | CSpriteStep::kScale | CSpriteStep::kCrossFade |
                                          CSpriteStep::kLink;

bool DrawsThisTick(uint32_t kinds) {
  return (kinds & CSpriteStep::kDelay) == 0 && (kinds & kKindsDrawnEveryTick) != 0;
}

// What a step can change of how a sprite is put on the screen, besides its picture.
struct Placement {
  platform::Rect rect;
  int32_t alpha = 0;
  int32_t visible = 0;
  bool operator==(const Placement& other) const {
    return rect.left == other.rect.left && rect.top == other.rect.top && rect.right == other.rect.right &&
           rect.bottom == other.rect.bottom && alpha == other.alpha && visible == other.visible;
  }
};

Placement PlacementOf(CSprite& sprite) { return {*sprite.GetRect(), sprite.GetAlpha(), sprite.IsVisible()}; }

}  // namespace

CSpriteAnime::CSpriteAnime() { SetInterval(kAnimationInterval); }

CSpriteAnime::CSpriteAnime(int32_t) : CSpriteAnime() {}

CSpriteAnime::~CSpriteAnime() {
  UnregisterTask();
  Finish();
}

CAppTask* CSpriteAnime::TaskList() const { return tasks_ ? tasks_ : GetAppTaskList(); }

void CSpriteAnime::RegisterTask() {
  if (CAppTask* tasks = TaskList()) tasks->AddTask(this);
}

void CSpriteAnime::UnregisterTask() {
  if (CAppTask* tasks = TaskList()) tasks->RemoveTask(this);
}

void CSpriteAnime::AddSprite(CSprite* sprite) {
  if (std::find(sprites_.begin(), sprites_.end(), sprite) == sprites_.end()) sprites_.push_back(sprite);
}

void CSpriteAnime::RemoveSprite(CSprite* sprite) {
  const auto found = std::find(sprites_.begin(), sprites_.end(), sprite);
  if (found != sprites_.end()) sprites_.erase(found);
}

int CSpriteAnime::Play(int32_t wait, uint32_t flags, uint32_t parameter, int32_t reverse) {
  wait_.SetFlags(flags);
  wait_.SetParameter(parameter);
  {
    // Priming and ticking never overlap: the task thread ticks under the render lock.
    std::optional<CSectionLock> renderLock;
    if (IsDrawingReady()) renderLock.emplace(GetRenderLock());
    for (CSprite* sprite : sprites_) {
      CSectionLock spriteLock(sprite->GetLock());
      sprite->SetReverse(reverse != 0 ? 1 : 0);
      sprite->SetSpeedSetting(wait == 1 ? 1 : 0);
      sprite->SetStepIndex(reverse != 0 ? sprite->GetStepCount() - 1 : 0);
      sprite->NextStep(0);
    }
  }
  // Cleared before the task is registered, so that a skip seen by its first tick is kept.
  if (wait == 1) result_ = 0;
  running_ = 1;
  RegisterTask();
  if (wait != 1) return 0;

  bool skipped = false;
  {
    // A document control code from a menu command leaves through here too: the sprites are
    // finished and drawn first. Drawn at once: what the caller does next (a screen composed and
    // faded in) would otherwise be drawn over the end before it was shown, and on a busy machine,
    // whose frames come far apart, the player would never see how the animation ends.
    ScopeExit finish([this] {
      UnregisterTask();
      Finish();
      if (IsDrawingReady()) RedrawAtOnce();
    });
    for (;;) {
      if (!PumpWaitTurn(AppRequests::kLeave)) break;
      if ((flags & CEffectWait::kSkipOnRequest) && RequestPending(parameter)) {
        skipped = true;
        break;
      }
      ProcessAppRequests();
      if (running_.load() == 0) break;
      WaitForChange(kNoDeadline);  // the task thread wakes the loop after each run
    }
  }
  if (skipped) {
    result_ = 1;
    return 1;
  }
  return 0;
}

int CSpriteAnime::PlayAndWait(int32_t) { return Play(1, kPlayAndWaitFlags, kPlayAndWaitParameter, 0); }

void CSpriteAnime::Finish() {
  // Finishing and ticking never overlap either: the main thread finishes an animation (a page
  // that ends puts its prompt away) while the task thread may be ticking it.
  std::optional<CSectionLock> renderLock;
  if (IsDrawingReady()) renderLock.emplace(GetRenderLock());
  running_ = 0;
  for (CSprite* sprite : sprites_) sprite->FinishSteps();
}

void CSpriteAnime::Stop(int32_t wait) {
  for (CSprite* sprite : sprites_) sprite->SetStopMode(CSprite::kStopAtMarker);
  if (wait == 0) return;

  ScopeExit finish([this] {
    running_ = 0;
    Finish();
    UnregisterTask();
  });
  for (;;) {
    if (!PumpWaitTurn(AppRequests::kLeave)) break;
    CInput* input = GetInput();
    // Skipping finishes the sprites at once.
    if (input->GetButton(CInput::kLatch, false) != 0 || input->GetButton(CInput::kCtrl, false) != 0) break;
    if (std::all_of(sprites_.begin(), sprites_.end(), [](CSprite* sprite) { return sprite->GetStepCount() == 0; }))
      break;
    WaitForChange(kNoDeadline);
  }
}

void CSpriteAnime::Execute() {
  // Stopped (its sprites hidden, or finished) but still listed, as the message window's prompt
  // is while a menu hides the window: it leaves the list, which Play joins again, so that neither
  // this thread nor the main thread wakes for it at every tick.
  if (running_.load() == 0) {
    SetQuiet();
    UnregisterTask();
    return;
  }
  try {
    wait_.CheckSkip();
  } catch (CEffectWait::tagEVENT_SKIP) {
    result_ = 1;
    running_ = 0;
    Finish();
    SetChanged();
    return;
  }
  {
    std::optional<CSectionLock> renderLock;
    if (IsDrawingReady()) renderLock.emplace(GetRenderLock());
    bool moved = false;
    bool drawn = false;
    bool watched = false;  // a sprite's queue ran out, or a sub-animation of its own ran
    for (CSprite* sprite : sprites_) {
      if (sprite->IsAnimating() && sprite->IsVisible() != 0 && sprite->IsPaused() == 0) {
        const Placement before = PlacementOf(*sprite);
        const uint32_t kindsBefore = sprite->GetCurrentKinds();
        sprite->Update();
        moved = true;
        if (DrawsThisTick(kindsBefore) || DrawsThisTick(sprite->GetCurrentKinds()) || PlacementOf(*sprite) != before)
          drawn = true;
        const uint32_t kindsRun = kindsBefore | sprite->GetCurrentKinds();
        if (!sprite->IsAnimating() || (kindsRun & CSpriteStep::kSubAnime) != 0) watched = true;
      }
    }
    // A hidden or paused sprite does not keep the animation alive.
    if (!moved) running_ = 0;
    // A frame only for a tick that changed the screen: a looping prompt that redraws a few times
    // a second must not keep the main thread presenting at the task's rate. A tick that only
    // counted down a delay or stood between the changes of a step leaves the main thread asleep.
    if (drawn || !moved) {
      SetChanged();
    } else if (!watched) {
      SetQuiet();
    }
  }
}
