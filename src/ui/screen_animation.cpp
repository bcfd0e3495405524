/*
 * Queues a step on each sprite and registers it with one shared animation, which Play then runs,
 * so sprites must be added before Play.
 */
#include "ui/screen_animation.h"

#include "graphics/sprite.h"
#include "graphics/sprite_step.h"

ScreenAnimation::ScreenAnimation(CAppTask* tasks) { anime_.SetTaskList(tasks); }

void ScreenAnimation::Fade(CSprite* sprite, bool in, int32_t ticks) {
  if (!sprite) return;
  sprite->AddStep(CSpriteStep::Fade(ticks, in));
  anime_.AddSprite(sprite);
}

void ScreenAnimation::Slide(CSprite* sprite, int32_t x, int32_t from, int32_t to, bool in) {
  if (!sprite) return;
  sprite->AddStep(CSpriteStep::Slide(kScreenStepTicks, x, from, to, in));
  anime_.AddSprite(sprite);
}

// Adds no step itself, so the sprite moves only by those already queued.
void ScreenAnimation::Add(CSprite* sprite) {
  if (sprite) anime_.AddSprite(sprite);
}

int ScreenAnimation::Play() { return anime_.Play(1, kScreenAnimationFlags, kScreenAnimationRequests, 0); }
