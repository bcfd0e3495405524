/*
 * Runs each screen fade as a blocking call on one full-screen cover sprite. A fade checks
 * visibility, sets the starting alpha, queues a single step on the sprite and plays it, then
 * leaves the cover hidden or shown for the next fade to test.
 */
#include "graphics/fade_sprite.h"

#include "frame/effect_wait.h"
#include "frame/screen_sizes.h"
#include "graphics/sprite_anime.h"

namespace {

// The alpha fades end at once on Ctrl, Shift or the skip latch.
constexpr uint32_t kFadeSkipFlags = CEffectWait::kSkipOnLatch | CEffectWait::kSkipOnControl | CEffectWait::kSkipOnShift;
constexpr uint32_t kFadeParameter = 15;
constexpr uint32_t kOpaque = 0xFF000000;

}  // namespace

int CFadeSprite::Create(int32_t) {
  const ScreenSize screen = GetOriginalScreenSize();
  return CSpriteTexture::Create(0, 0, screen.width, screen.height, kPriority);
}

void CFadeSprite::Fill(uint32_t colour) {
  // This test must precede the OR with kOpaque: white, 0x00FFFFFF, becomes 0xFFFFFFFF there, the
  // same value as kKeepPicture.
  if (colour == kKeepPicture) return;
  FillRect(rect_.left, rect_.top, rect_.Width(), rect_.Height(), colour | kOpaque, 1);
}

void CFadeSprite::Play(const CSpriteStep& step, bool withPlayAndWait) {
  AddStep(step);
  // The animation is local, so it must finish before this method returns. Only FadePattern takes
  // the PlayAndWait branch; the other three fades pass the skip flags.
  CSpriteAnime anime;
  anime.SetTaskList(tasks_);
  anime.AddSprite(this);
  if (withPlayAndWait) {
    anime.PlayAndWait(0);
  } else {
    anime.Play(1, kFadeSkipFlags, kFadeParameter, 0);
  }
}

void CFadeSprite::FadeIn(int32_t duration) {
  if (!IsVisible()) return;
  SetAlpha(255);
  SetVisible(1);
  CSpriteStep step(duration);
  step.kind = CSpriteStep::kAlpha;
  step.alphaFrom = 255;
  step.alphaTo = 0;
  Play(step, false);
  SetVisible(0);
}

void CFadeSprite::FadeOut(uint32_t colour, int32_t duration) {
  if (IsVisible()) return;
  Fill(colour);
  // The new picture and zero alpha are set before the cover is shown, so it does not flash up
  // opaque.
  SetAlpha(0);
  SetVisible(1);
  CSpriteStep step(duration);
  step.kind = CSpriteStep::kAlpha;
  step.alphaFrom = 0;
  step.alphaTo = 255;
  Play(step, false);
  SetVisible(1);
}

void CFadeSprite::FadePattern(int32_t pattern, int32_t duration) {
  // A hidden cover has nothing to remove. Fill is not called here, so the pattern works on the
  // picture already there.
  if (!IsVisible()) return;
  SetAlpha(255);
  SetVisible(1);
  CSpriteStep step(duration);
  step.kind = CSpriteStep::kPattern;
  step.patternMode = 0;
  step.patternDirection = 0;
  step.patternNumber = pattern;
  Play(step, true);
  SetVisible(0);
}

void CFadeSprite::FadeOutColor(uint32_t colour, int32_t pattern, int32_t duration) {
  if (IsVisible()) return;
  Fill(colour);
  SetAlpha(0);
  SetVisible(1);
  CSpriteStep step(duration);
  step.kind = CSpriteStep::kPattern;
  step.patternMode = 1;
  step.patternDirection = 0;
  step.patternNumber = pattern;
  Play(step, false);
  SetVisible(1);
}
