/*
 * Plays a loop of pictures on one sprite, which is reloaded whenever its queued steps run out.
 * frame_ is the link between the methods: QueueFrame moves it on as it starts a picture, so Step
 * finds the next one's number there.
 */
#include "effects/flicker_overlay.h"

#include "frame/text_util.h"

namespace {

constexpr uint32_t kPriority = 2;
constexpr float kCentreX = 640.0f;
constexpr float kCentreY = 360.0f;
constexpr float kGrownScale = 2.0f;
// The random start takes the third of three draws.
constexpr int32_t kStartDraws = 3;

}  // namespace

CS0501202::CS0501202(const ScreenContext& context) : CThreadEffect(context) {}

CS0501202::~CS0501202() { Release(); }

// The remainder lets frame_ count on without a reset: 9 names eff07_01.akb. Even the wrap of 32
// bits keeps the order, as 2^32 is a multiple of 8.
std::string CS0501202::FrameName(uint32_t frame) { return Format("eff07_%02u.akb", frame % kFrames); }

int CS0501202::Create() {
  // Every frame and the pattern are needed later, on the animation thread: a missing one is told
  // here, before anything runs.
  for (uint32_t n = 0; n < kFrames; ++n) {
    if (!HasPicture(FrameName(n))) return 0;
  }
  random_.Reseed();
  uint32_t drawn = 0;
  for (int32_t n = 0; n < kStartDraws; ++n) drawn = random_.Draw();
  frame_ = drawn % kFrames;
  sprite_ = LoadTexture(FrameName(frame_), kPriority);
  if (!sprite_) return 0;
  sprite_->SetAdditive(1);
  if (!LoadPatternInto(kPattern, sprite_.get())) {
    Release();
    return 0;
  }
  QueueFrame();
  return 1;
}

int CS0501202::Release() {
  sprite_.reset();
  return 0;
}

int CS0501202::Step(int32_t, int32_t) {
  // After Release there is no sprite, and no further frame is asked for.
  if (!sprite_) return 0;
  sprite_->Update();
  if (!sprite_->IsAnimating()) {
    if (!LoadPictureInto(FrameName(frame_), sprite_.get())) {
      EndOnFailure();
      return 0;
    }
    QueueFrame();
  }
  AskForFrame();
  return 0;
}

void CS0501202::QueueFrame() {
  CSpriteStep grow = CSpriteStep::PatternIn(kHalfTicks, kPattern);
  grow.SetScale(0, 0, 1.0f, 1.0f, kGrownScale, kGrownScale);
  // The centre is set after SetScale, whose first two arguments are a centre too and would replace
  // it.
  grow.scaleCenterX = static_cast<int32_t>(kCentreX);
  grow.scaleCenterY = static_cast<int32_t>(kCentreY);
  const CSpriteStep fade = CSpriteStep::PatternOut(kHalfTicks, kPattern, true);
  // The steps of the previous picture go first, so the queue holds just this picture's two, twelve
  // ticks in all.
  sprite_->ClearSteps();
  sprite_->AddStep(grow);
  sprite_->AddStep(fade);
  sprite_->SetStepIndex(0);
  sprite_->NextStep(0);
  ++frame_;
}
