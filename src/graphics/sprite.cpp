/*
 * Moves a sprite through its queue of timed steps and keeps its rectangle, visibility and place on
 * the draw list. Update is the tick: it lets a delay run down, ends a step whose time is up
 * through FinishStep and NextStep, and has UpdateStep interpolate. NextStep finds the next step to
 * run, lets the set-up methods store its values, starts the clock with SetStepTime and applies the
 * start values with BeginStep. kinds_ ties these together: NextStep adds a bit for each kind, the
 * others act on the bits, FinishStep clears them. Update and FinishSteps take the sprite lock;
 * NextStep and FinishStep do not take it themselves.
 */
#include "graphics/sprite.h"

#include "frame/app_services.h"
#include "frame/render_lock.h"
#include "frame/user_config.h"
#include "graphics/sprite_manager.h"
#include "graphics/user_anime.h"

namespace {

// While the game status has this bit, steps keep their full length whatever the player chose.
constexpr uint32_t kFullLengthEffectsFlag = 0x4000;
constexpr const char* kEffectSpeedKey = "/Config/DisplayEffect/Speed";
// Any setting other than these two leaves a step at its full length.
constexpr int32_t kEffectSpeedHalf = 1;
constexpr int32_t kEffectSpeedInstant = 2;

// from + (to - from) × elapsed / duration, truncated toward zero. The product is formed in 64
// bits so that a long move cannot overflow; wherever the 32-bit product fits the result is the
// same.
int32_t Interpolate(int32_t from, int32_t to, int32_t elapsed, int32_t duration) {
  const int64_t delta = static_cast<int64_t>(to) - from;
  // Only the offset is truncated, not the sum: from 10 to 0 at tick 1 of 3 gives 10 + (-10 / 3) =
  // 7. The duration is never zero, as SetStepTime raises it to at least 1.
  return static_cast<int32_t>(from + delta * elapsed / duration);
}

}  // namespace

CSprite::~CSprite() {
  if (priority_ != kNoPriority) {
    // The manager may already be gone when a late sprite is destroyed, hence the test.
    if (CSpriteManager* manager = GetSpriteManager()) manager->Remove(this);
  }
}

int CSprite::Create(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t priority) {
  rect_ = platform::Rect{x, y, x + width, y + height};
  priority_ = priority;
  return 1;
}

void CSprite::SetPriority(uint32_t priority) {
  priority_ = priority;
  CSpriteManager* manager = GetSpriteManager();
  if (!manager) return;
  if (priority != kNoPriority) {
    manager->Add(this);
  } else {
    manager->Remove(this);
  }
  // A sprite already listed whose priority changed moves to its new place.
  manager->Sort();
}

void CSprite::SetPositionF(float x, float y) { SetPosition(static_cast<int32_t>(x), static_cast<int32_t>(y)); }

void CSprite::SetPosition(int32_t x, int32_t y) {
  const int32_t width = rect_.right - rect_.left;
  const int32_t height = rect_.bottom - rect_.top;
  rect_ = platform::Rect{x, y, x + width, y + height};
}

platform::Point CSprite::GetPosition() { return platform::Point{rect_.left, rect_.top}; }

void CSprite::ShowMode(int32_t mode) {
  bool changed = false;
  switch (mode) {
    case 0:
      changed = visible_ == 0;
      visible_ = 1;
      break;
    case 1:
      changed = visible_ == 1;
      visible_ = 0;
      break;
    case 2:
      changed = true;
      break;
    default:
      return;
  }
  // Showing a visible sprite or hiding a hidden one costs no redraw; mode 2 asks for one without
  // touching the flag.
  if (changed && IsDrawingReady()) CallRedrawHandler();
}

void CSprite::SetupDelay(const CSpriteStep& step) { delayCount_ = static_cast<int32_t>(step.delay); }

void CSprite::SetupMove(const CSpriteStep& step) {
  moveFrom_ = platform::Point{step.moveFromX, step.moveFromY};
  moveTo_ = platform::Point{step.moveToX, step.moveToY};
  SetPositionPoint(moveFrom_);
}

void CSprite::SetupVisible(const CSpriteStep& step) { visibleValue_ = step.visible; }

void CSprite::SetupAlpha(const CSpriteStep& step) {
  alphaFrom_ = step.alphaFrom;
  alphaTo_ = step.alphaTo;
  SetAlpha(alphaFrom_);
}

void CSprite::SetupSubAnime(const CSpriteStep& step) { subAnime_ = step.subAnime; }

void CSprite::NextStep(uint32_t mode) {
  if (steps_.empty()) return;
  const int32_t count = static_cast<int32_t>(steps_.size());
  const int32_t direction = reverse_ ? -1 : 1;
  // A pass that looks at more steps than the queue holds is going round a loop of markers and
  // jumps in which no step can run: the queue ends.
  int32_t visits = 0;
  int32_t index = stepIndex_;
  for (;;) {
    if (index < 0 || index >= count || ++visits > count) {
      // stepIndex_ is not reset when the queue ends, so SetStepIndex has to place it before a
      // refilled queue is started.
      steps_.clear();
      return;
    }
    const CSpriteStep* step = &steps_[index];
    if ((step->kind & CSpriteStep::kJump) && !(mode & kIgnoreJumps) &&
        step->jumpCondition == CSpriteStep::kJumpAlways) {
      // A negative target restarts the queue; one at or past the end ends it.
      index = step->jumpTarget < 0 ? 0 : step->jumpTarget;
      stepIndex_ = index;
      // A followed jump counts as two visits, the jump and its target. In a queue of a move and a
      // jump back to 0, the jump is visit 1 and the move visit 2, which is not above the count of
      // 2, so the loop goes on playing.
      if (index >= count || ++visits > count) {
        steps_.clear();
        return;
      }
      step = &steps_[index];
    }
    if (!(step->kind & CSpriteStep::kMarker)) break;
    if (mode & kEndAtMarker) {
      steps_.clear();
      kinds_ = 0;
      // The request to stop is used up here; otherwise the next queue would also end at its first
      // marker.
      stopMode_ = kStopNormal;
      return;
    }
    index += direction;
    stepIndex_ = index;
  }
  stepIndex_ = index;

  // A copy: the set-up hooks of derived sprites may touch the queue.
  const CSpriteStep step = steps_[index];
  const uint32_t kind = step.kind;
  if (kind & CSpriteStep::kDelay) {
    SetupDelay(step);
    kinds_ |= CSpriteStep::kDelay;
  }
  if (kind & CSpriteStep::kVisible) {
    SetupVisible(step);
    kinds_ |= CSpriteStep::kVisible;
  }
  if (kind & CSpriteStep::kMove) {
    SetupMove(step);
    kinds_ |= CSpriteStep::kMove;
  }
  if (kind & CSpriteStep::kAlpha) {
    SetupAlpha(step);
    kinds_ |= CSpriteStep::kAlpha;
  }
  if (kind & CSpriteStep::kCrossFade) {
    SetupCrossFade(step);
    kinds_ |= CSpriteStep::kCrossFade;
  }
  if (kind & CSpriteStep::kLink) {
    SetupLink(step);
    kinds_ |= CSpriteStep::kLink;
  }
  if (kind & CSpriteStep::kPattern) {
    SetupPattern(step);
    kinds_ |= CSpriteStep::kPattern;
  }
  if (kind & CSpriteStep::kRotation) {
    SetupRotation(step);
    kinds_ |= CSpriteStep::kRotation;
  }
  if (kind & CSpriteStep::kScale) {
    SetupScale(step);
    kinds_ |= CSpriteStep::kScale;
  }
  if (kind & CSpriteStep::kSubAnime) {
    SetupSubAnime(step);
    kinds_ |= CSpriteStep::kSubAnime;
  }

  if (kind != 0) {
    // Must follow SetupDelay, because the speed setting shortens the stored delay along with the
    // duration.
    SetStepTime(step.duration);
  } else {
    kinds_ = 0;  // an empty step: the clock is left as it is
  }
  // Comes after SetStepTime, since BeginStep hands the final duration to BeginStepEx.
  BeginStep();
  stepIndex_ = index + direction;
}

void CSprite::SetStepTime(uint32_t d) {
  if (!TestSystemFlags(kFullLengthEffectsFlag) && speedSetting_ == 1) {
    const int32_t speed = GetConfigInt(kEffectSpeedKey, 0);
    if (speed == kEffectSpeedHalf) {
      d /= 2;
      delayCount_ /= 2;
    } else if (speed == kEffectSpeedInstant) {
      d = 1;
      delayCount_ = 0;
    }
  }
  // The clock starts at 1, so the first interpolated tick already moves away from the start
  // values.
  elapsed_ = 1;
  const int32_t ticks = static_cast<int32_t>(d);
  // Halving a one-tick step gives 0; raising it to 1 keeps the division in Interpolate valid.
  duration_ = ticks < 1 ? 1 : ticks;
}

void CSprite::BeginStep() {
  const uint32_t kinds = kinds_;
  if (kinds & CSpriteStep::kMove) SetPositionPoint(moveFrom_);
  // Only showing happens at the start. Hiding waits for FinishStep, so a sprite that fades out and
  // hides in one step stays visible during the fade.
  if ((kinds & CSpriteStep::kVisible) && visibleValue_ == 1) SetVisible(1);
  if (kinds & CSpriteStep::kAlpha) SetAlpha(alphaFrom_);
  if ((kinds & CSpriteStep::kSubAnime) && subAnime_) subAnime_->Begin();
  BeginStepEx(kinds, duration_);
}

void CSprite::UpdateStep() {
  if (kinds_ & CSpriteStep::kDelay) {
    // A delay of 3 holds the step for three ticks at its start values with elapsed_ standing
    // still; the fourth call drops the delay bit and interpolates.
    if (delayCount_ > 0) {
      --delayCount_;
      return;
    }
    kinds_ &= ~static_cast<uint32_t>(CSpriteStep::kDelay);
  }
  const uint32_t kinds = kinds_;
  const int32_t e = elapsed_;
  const int32_t d = duration_;
  if (kinds & CSpriteStep::kMove) {
    // With a move from 0 to 100 in 4 ticks, elapsed 1, 2 and 3 give 25, 50 and 75; the exact 100
    // comes from FinishStep.
    SetPosition(Interpolate(moveFrom_.x, moveTo_.x, e, d), Interpolate(moveFrom_.y, moveTo_.y, e, d));
  }
  if (kinds & CSpriteStep::kAlpha) SetAlpha(Interpolate(alphaFrom_, alphaTo_, e, d));
  if ((kinds & CSpriteStep::kSubAnime) && subAnime_) subAnime_->Step(e, d);
  UpdateStepEx(kinds, e, d);
  elapsed_ = e + 1;
}

void CSprite::FinishStep() {
  const uint32_t kinds = kinds_;
  if (kinds & CSpriteStep::kDelay) delayCount_ = 0;
  if (kinds & CSpriteStep::kMove) SetPositionPoint(moveTo_);
  if (kinds & CSpriteStep::kVisible) SetVisible(visibleValue_);
  if (kinds & CSpriteStep::kAlpha) SetAlpha(alphaTo_);
  if ((kinds & CSpriteStep::kSubAnime) && subAnime_) subAnime_->End();
  FinishStepEx(kinds);
  // NextStep only adds bits, so kinds left set here would run on into the following step with old
  // values.
  kinds_ = 0;
}

void CSprite::Update() {
  CSectionLock lock(lock_);
  const uint32_t k = kinds_;
  const int32_t e = elapsed_;
  const int32_t d = duration_;
  if (k == 0) return;
  if (k & CSpriteStep::kDelay) {
    UpdateStep();
    if (kinds_ & CSpriteStep::kDelay) return;
  }
  if (e >= d) {
    FinishStep();
    // The stop mode doubles as the NextStep mode: kStopAtMarker and kEndAtMarker have the same
    // value, so a requested stop takes effect between steps and never cuts one short.
    NextStep(stopMode_);
  }
  UpdateStep();
}

void CSprite::FinishSteps() {
  CSectionLock lock(lock_);
  while (!steps_.empty()) {
    FinishStep();
    // With jumps ignored the index moves one way only, so even a queue that loops for ever runs
    // off its end and is emptied. Each step is started before it is finished, which lets its
    // set-up store the end values that FinishStep applies.
    NextStep(kIgnoreJumps);
  }
  OnStepsFinished();
  stopMode_ = kStopNormal;
}
