/*
 * Plays the scripted effect sequences along one common path: load or make the sprites, queue steps
 * on them, then block in PlayAndWait until the queues are empty. Sprites and effects sit in owners
 * that delete under the render lock, while steps and runs hold plain pointers to them, so an owner
 * has to live until its run has ended. Screen layers are looked up in the document at each use and
 * are not owned here. The reveals change the screen layer while a picture stands over it, or fade
 * the transition layer in and then copy it down.
 */
#include "effects/effect_sequences.h"

#include <iterator>
#include <string>

#include "effects/host_render_lock.h"
#include "effects/sprite_image_loader.h"
#include "effects/star_burst.h"
#include "effects/thread_effect.h"
#include "frame/effect_wait.h"
#include "frame/exceptions.h"
#include "frame/text_util.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "graphics/sprite_texture.h"
#include "meswnd/screen_layers.h"
#include "meswnd/string_anime.h"
#include "platform/critical_section.h"
#include "platform/text_codec.h"
#include "script/screen_document.h"
#include "script/script_document.h"

namespace {

constexpr int32_t kScreenLayer = CScreenLayers::kScreenLayer;
constexpr int32_t kImageLayer = CScreenLayers::kImageLayer;
constexpr int32_t kTransitionLayer = CScreenLayers::kTransitionLayer;
constexpr int32_t kWholePixels = 1;
constexpr int32_t kColourOnly = 0;

// The two pictures of a reveal: A flashes over B, which holds the picture being revealed.
constexpr uint32_t kLowerPriority = 0;
constexpr uint32_t kUpperPriority = 1;

constexpr int32_t kStarBurstTicks = 255;

// Sequence 2: the effect pictures stand 60 pixels down, above the other sequences' pictures.
constexpr uint32_t kFlashPriority = 12;
constexpr int32_t kFlashTop = 60;
constexpr const char* kFlashPictures[] = {"eff00.akb", "eff02.akb", "eff03.akb", "eff05.akb"};
constexpr int32_t kFlashPictureCount = static_cast<int32_t>(std::size(kFlashPictures));
constexpr int32_t kFlashTicks = 6;
constexpr int32_t kFlashInPatterns[] = {20, 305};  // n 0 and 1 come and go through the same pattern
constexpr int32_t kBurstDelay = 2;
constexpr int32_t kBurstTicks = 8;
constexpr float kBurstScale = 4.0f;
constexpr int32_t kLingerPattern = 19;
constexpr int32_t kLingerDelay = 6;
constexpr int32_t kLingerOutTicks = 24;

// Sequence 3.
constexpr uint32_t kPulsePriority = 7;
constexpr int32_t kPulseAlpha = 128;
constexpr float kPulseScale = 1.2f;
constexpr uint32_t kPulseShowsMs = 20;
constexpr uint32_t kPulseWaitFlags = CEffectWait::kSkipOnLatch | CEffectWait::kSkipOnControl | CEffectWait::kSkipOnShift;
constexpr uint32_t kPulseWaitParameter = 15;
constexpr int32_t kPulseTicks = 8;

// Sequences 4 and 5: A comes in quickly, B a little slower; B then fades over the new screen.
constexpr int32_t kRevealFlashTicks = 4;
constexpr int32_t kRevealPictureTicks = 6;
constexpr int32_t kRevealFadeTicks = 64;
// The two pictures of a reveal, each with the pattern it comes in through.
struct FlashReveal {
  const char* a;
  int32_t patternA;
  const char* b;
  int32_t patternB;
};
constexpr FlashReveal kFlashReveals[] = {
    {"eff02.akb", 305, "HG011100_02.akb", 35},
    {"eff08.akb", 311, "HG011100_03.akb", 34},
};
// Sequence 5 uses both halves; sequence 4 with n 2 uses only A.
constexpr FlashReveal kSecondFlash = {"eff08.akb", 311, "eff09.akb", 34};
constexpr int32_t kFlashOnly = 2;  // sequence 4's n that flashes and reveals nothing
constexpr int32_t kFlashOnlyOutPattern = 34;

// Sequence 6: A fades in, B comes in through its pattern well after, and the screen picture then
// fades in over both on the transition layer.
constexpr const char* kCrossFadeA = "HG011400_01.akb";
constexpr const char* kCrossFadeB = "HG011400_02.akb";
constexpr int32_t kCrossFadeInTicks = 128;
// B starts 32 ticks after A's fade ends at 128 and is in at 160 + 12 = 172. The screen picture
// starts at 184 and is full at 184 + 128 = 312.
constexpr int32_t kCrossFadeBDelay = 160;
constexpr int32_t kCrossFadeBTicks = 12;
constexpr int32_t kCrossFadeBPattern = 45;
constexpr int32_t kCrossFadeScreenDelay = 184;

constexpr int32_t kCentreX = EffectSequences::kScreenWidth / 2;
constexpr int32_t kCentreY = EffectSequences::kScreenHeight / 2;

// Works on its own copy of the step and adds the delay flag with |=, so the flags that the step's
// maker set are kept.
CSpriteStep Delayed(CSpriteStep step, int32_t delay) {
  step.kind |= CSpriteStep::kDelay;
  step.delay = static_cast<uint32_t>(delay);
  return step;
}

std::string NoLayer() { return platform::Sjis("レイヤーオブジェクトの作成に失敗しました。"); }

}  // namespace

// The host is dereferenced for the lock, so an owner needs a valid host even when it starts out
// empty and is filled later. unique_ptr does not call the deleter for a null pointer.
template <typename T>
void EffectSequences::LockedDelete::operator()(T* object) const {
  HostRenderLock lock(*host);
  delete object;
}

// Null without a document as well as for an unregistered layer, so callers test the result before
// using it.
CSpriteLayer* EffectSequences::ScreenLayer(int32_t n) const {
  return context_.document ? context_.document->FindSpriteLayer(n) : nullptr;
}

void EffectSequences::CopyScreen(int32_t from, int32_t to, int32_t whole) {
  CSpriteLayer* source = ScreenLayer(from);
  CSpriteLayer* target = ScreenLayer(to);
  if (!source || !target) return;
  HostRenderLock lock(*context_.host);
  target->Copy(0, 0, kScreenWidth, kScreenHeight, source, 0, 0, whole);
}

// The layer must not be null. The render lock is taken first and the sprite's own lock inside it;
// code that needs both should keep this order, or two threads could each wait for the other.
void EffectSequences::QueueOnScreenLayer(CSpriteLayer* layer, const CSpriteStep& step) {
  HostRenderLock lock(*context_.host);
  CSectionLock spriteLock(layer->GetLock());
  layer->AddStep(step);
}

// The sprites are only borrowed for the run. Nulls are skipped, which lets a caller pass a screen
// layer that may not be registered.
void EffectSequences::PlayAndWait(std::initializer_list<CSprite*> sprites) {
  // Leaving, also by a control code, the task is off the list and every sprite at its end.
  CSpriteAnime anime;
  anime.SetTaskList(context_.host->GetTaskList());
  for (CSprite* sprite : sprites) {
    if (sprite) anime.AddSprite(sprite);
  }
  anime.PlayAndWait(0);
}

// A missing layer file, an exception from the archive and a sprite that is not a texture all end
// in one script error and an empty owner. The archive's own message is preferred when there is
// one.
EffectSequences::Sprite EffectSequences::LoadAdditive(const std::string& name, uint32_t priority) {
  std::string failure;
  CSpriteLayer* loaded = nullptr;
  if (context_.layerFile) {
    try {
      loaded = LoadEffectSprite(*context_.layerFile, name, priority);
    } catch (const CString& missing) {
      failure = missing.GetText();
    }
  }
  // Ownership is taken before the type check, so a sprite of another kind is freed on the error
  // return.
  Sprite sprite(loaded, LockedDelete{context_.host});
  auto* texture = dynamic_cast<CSpriteTexture*>(loaded);
  if (!texture) {
    context_.host->ShowScriptError(failure.empty() ? PictureNotLoaded(name) : failure);
    return Sprite(nullptr, LockedDelete{context_.host});
  }
  texture->SetAdditive(1);
  return sprite;
}

// The index is not checked here: n must be 0 to 3. PlayPictureFlash tests its argument first and
// PlayDoubleFlash passes a constant 3.
EffectSequences::Sprite EffectSequences::LoadFlashPicture(int32_t n) {
  Sprite sprite = LoadAdditive(kFlashPictures[n], kFlashPriority);
  if (sprite) sprite->SetPosition(0, kFlashTop);
  return sprite;
}

// The steps of one sprite run one after the other: n 0 and 1 take 6 + 6 = 12 ticks, n 2 takes 2 +
// 8 = 10, and n 3 takes 6 + 6 + 24 = 36 with its delay.
void EffectSequences::QueueFlash(CSpriteLayer* sprite, int32_t n) {
  switch (n) {
    case 0:
    case 1:
      sprite->AddStep(CSpriteStep::PatternIn(kFlashTicks, kFlashInPatterns[n]));
      sprite->AddStep(CSpriteStep::PatternOut(kFlashTicks, kFlashInPatterns[n], false));
      return;
    case 2: {
      // Still for a moment, then it grows to four times its size around the screen's centre as
      // it fades.
      sprite->Show();
      CSpriteStep burst = Delayed(CSpriteStep::Fade(kBurstTicks, false), kBurstDelay);
      burst.SetScale(kCentreX, kCentreY, 1.0f, 1.0f, kBurstScale, kBurstScale);
      sprite->AddStep(burst);
      return;
    }
    case 3:
      sprite->AddStep(CSpriteStep::PatternIn(kFlashTicks, kLingerPattern));
      sprite->AddStep(Delayed(CSpriteStep::PatternOut(kLingerOutTicks, kLingerPattern, false), kLingerDelay));
      return;
    default:
      return;
  }
}

// Takes both sprites over, and neither may be null. The first run lasts 6 ticks, the longer of A's
// 4 and B's 6; the second is B's fade of 64.
void EffectSequences::RevealBehind(Sprite a, int32_t patternA, Sprite b, int32_t patternB) {
  a->AddStep(CSpriteStep::PatternIn(kRevealFlashTicks, patternA));
  b->AddStep(CSpriteStep::PatternIn(kRevealPictureTicks, patternB));
  PlayAndWait({a.get(), b.get()});
  a.reset();
  // Done between the two runs, while B is fully in and not yet fading, so the change of screen
  // happens behind it.
  CopyScreen(kImageLayer, kScreenLayer, kWholePixels);
  b->AddStep(CSpriteStep::Fade(kRevealFadeTicks, false));
  PlayAndWait({b.get()});
}

// The copy comes before the hiding, so the screen layer already holds the picture when the layer
// over it disappears. Copying colour only leaves the screen layer's alpha as it was.
void EffectSequences::KeepTransitionLayer() {
  CopyScreen(kTransitionLayer, kScreenLayer, kColourOnly);
  if (CSpriteLayer* transition = ScreenLayer(kTransitionLayer)) transition->SetVisible(0);
}

// The size is turned into right and bottom edges: x 100 and w 300 give a right edge of 400. The
// effect and the step that drives it get the same number of frames, so they end together.
void EffectSequences::PlayTextReveal(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pattern, int32_t frames) {
  Owned<CStringAnime> reveal(
      new CStringAnime(platform::Rect{x, y, x + w, y + h}, static_cast<uint32_t>(pattern), frames, context_),
      LockedDelete{context_.host});
  CSpriteLayer* screen = ScreenLayer(kScreenLayer);
  if (!screen) return;
  // The step keeps a plain pointer to the effect, so the run below must finish before reveal goes
  // out of scope.
  QueueOnScreenLayer(screen, CSpriteStep::SubAnime(frames, reveal.get()));
  PlayAndWait({screen});
}

void EffectSequences::PlayStarBurst() {
  Owned<CS04022> burst(new CS04022(context_), LockedDelete{context_.host});
  // A failed Create is reported with the effect's own message before any step is queued, so the
  // screen layer is untouched.
  if (!burst->Create()) {
    context_.host->ShowScriptError(burst->Failure());
    return;
  }
  CSpriteLayer* screen = ScreenLayer(kScreenLayer);
  if (!screen) return;
  QueueOnScreenLayer(screen, CSpriteStep::SubAnime(kStarBurstTicks, burst.get()));
  PlayAndWait({screen});
}

void EffectSequences::PlayPictureFlash(int32_t n) {
  // Guards the table of four pictures: -1 and 4 both return here before anything is loaded.
  if (n < 0 || n >= kFlashPictureCount) return;
  Sprite sprite = LoadFlashPicture(n);
  if (!sprite) return;
  QueueFlash(sprite.get(), n);
  PlayAndWait({sprite.get()});
}

void EffectSequences::PlayScreenPulse() {
  Sprite copy(CreateSpriteLayer(ILayer::kTexture), LockedDelete{context_.host});
  // Only a typed view of the sprite that copy owns; it is null when no sprite was made or it is of
  // another kind.
  auto* texture = dynamic_cast<CSpriteTexture*>(copy.get());
  bool made = false;
  std::string failure;
  try {
    made = texture && texture->Create(0, 0, kScreenWidth, kScreenHeight, kPulsePriority);
  } catch (const CExecException& refused) {
    failure = refused.GetMessage();
  }
  // Creation can fail by returning false or by throwing; both arrive here, and the general text is
  // used when no exception gave a message.
  if (!made) {
    context_.host->ShowScriptError(failure.empty() ? NoLayer() : failure);
    return;
  }
  if (CSpriteLayer* image = ScreenLayer(kImageLayer)) {
    texture->Copy(0, 0, kScreenWidth, kScreenHeight, image, 0, 0, kWholePixels);
  }
  texture->SetAlpha(kPulseAlpha);
  texture->SetScalingCenter(static_cast<float>(kCentreX), static_cast<float>(kCentreY));
  // Grown around the centre, the 1280 by 720 copy covers 1536 by 864, so it reaches 128 pixels
  // past the left and right edges and 72 past the top and bottom.
  texture->SetScale(kPulseScale, kPulseScale);
  texture->Show();

  // The grown copy is seen for a moment before it shrinks; a skip input only shortens that.
  CEffectWait wait;
  wait.SetFlags(kPulseWaitFlags);
  wait.SetParameter(kPulseWaitParameter);
  wait.SetStartTime(context_.host->GetTime());
  wait.Wait(kPulseShowsMs, 1);

  // Full opacity at once, then back to the screen's size as it fades.
  CSpriteStep shrink = CSpriteStep::Fade(kPulseTicks, false);
  // Starts from the scale set directly above, since another starting value would make the picture
  // jump when the step begins.
  shrink.SetScale(kCentreX, kCentreY, kPulseScale, kPulseScale, 1.0f, 1.0f);
  texture->AddStep(shrink);
  PlayAndWait({texture});
}

void EffectSequences::PlayFlashReveal(int32_t n) {
  // Tested before the range check because 2 is also the size of kFlashReveals and would otherwise
  // count as out of range. A third entry in that table would be hidden by this case.
  if (n == kFlashOnly) {
    Sprite a = LoadAdditive(kSecondFlash.a, kLowerPriority);
    if (!a) return;
    a->AddStep(CSpriteStep::PatternIn(kRevealFlashTicks, kSecondFlash.patternA));
    a->AddStep(CSpriteStep::PatternOut(kRevealPictureTicks, kFlashOnlyOutPattern, true));
    PlayAndWait({a.get()});
    return;
  }
  if (n < 0 || n >= static_cast<int32_t>(std::size(kFlashReveals))) {
    CopyScreen(kImageLayer, kScreenLayer, kWholePixels);
    return;
  }
  const FlashReveal& reveal = kFlashReveals[n];
  Sprite a = LoadAdditive(reveal.a, kLowerPriority);
  if (!a) return;
  // When B is missing, the return frees A, which has no steps yet.
  Sprite b = LoadAdditive(reveal.b, kUpperPriority);
  if (!b) return;
  RevealBehind(std::move(a), reveal.patternA, std::move(b), reveal.patternB);
}

void EffectSequences::PlayDoubleFlash() {
  constexpr int32_t kFirstFlash = 3;
  // Every picture is loaded first: a missing one must stop the sequence before anything shows.
  Sprite flash = LoadFlashPicture(kFirstFlash);
  if (!flash) return;
  Sprite a = LoadAdditive(kSecondFlash.a, kLowerPriority);
  if (!a) return;
  Sprite b = LoadAdditive(kSecondFlash.b, kUpperPriority);
  if (!b) return;
  QueueFlash(flash.get(), kFirstFlash);
  PlayAndWait({flash.get()});
  // The first flash is freed before the reveal, so it takes no part in the runs that follow.
  flash.reset();
  RevealBehind(std::move(a), kSecondFlash.patternA, std::move(b), kSecondFlash.patternB);
}

void EffectSequences::PlayCrossFadeReveal() {
  try {
    Sprite a = LoadAdditive(kCrossFadeA, kLowerPriority);
    // Returning from here or from B's check skips KeepTransitionLayer, so a missing picture leaves
    // the screen and transition layers unchanged.
    if (!a) return;
    Sprite b = LoadAdditive(kCrossFadeB, kUpperPriority);
    if (!b) return;
    CopyScreen(kImageLayer, kTransitionLayer, kWholePixels);
    a->AddStep(CSpriteStep::Fade(kCrossFadeInTicks, true));
    b->AddStep(Delayed(CSpriteStep::PatternIn(kCrossFadeBTicks, kCrossFadeBPattern), kCrossFadeBDelay));
    // Shown transparent from the start, so that it fades in over both pictures.
    CSpriteLayer* transition = ScreenLayer(kTransitionLayer);
    // Without a transition layer the two pictures still play; the null is skipped by PlayAndWait.
    if (transition) {
      QueueOnScreenLayer(transition, Delayed(CSpriteStep::Fade(kCrossFadeInTicks, true), kCrossFadeScreenDelay));
    }
    PlayAndWait({a.get(), b.get(), transition});
  } catch (const tagDOCUMENT_CODE&) {
    // A and B are gone by now; what has faded in so far stays on the screen.
    KeepTransitionLayer();
    // Passed on after the tidying, so that the control code still reaches whoever handles it
    // further up.
    throw;
  }
  // A and B were freed at the end of the try block, so only the transition layer still has to be
  // settled.
  KeepTransitionLayer();
}
