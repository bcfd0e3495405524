#include "effects/screen_overlay.h"

#include "frame/exceptions.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"

namespace {

constexpr uint32_t kOverlayPriority = 0;

CSpriteStep SlideStep(int32_t fromX, int32_t toX, uint8_t fromAlpha, uint8_t toAlpha, bool show) {
  CSpriteStep step(ScreenOverlay::kSlideTicks);
  step.kind = CSpriteStep::kVisible | CSpriteStep::kMove | CSpriteStep::kAlpha;
  step.visible = show ? 1 : 0;
  step.moveFromX = fromX;
  step.moveToX = toX;
  step.alphaFrom = fromAlpha;
  step.alphaTo = toAlpha;
  return step;
}

}  // namespace

ScreenOverlay::ScreenOverlay(std::unique_ptr<CSpriteLayer> sprite) : sprite_(std::move(sprite)) {}

ScreenOverlay::~ScreenOverlay() = default;

std::unique_ptr<ScreenOverlay> ScreenOverlay::Make(ILayer* picture) {
  // A texture sprite: the screen picture under it may itself be one, which a picture composed in
  // software at the same priority would never show over.
  std::unique_ptr<CSpriteLayer> sprite(CreateSpriteLayer(ILayer::kTexture));
  try {
    if (!sprite || !sprite->Create(0, 0, kWidth, kHeight, kOverlayPriority)) return nullptr;
  } catch (const CExecException&) {
    return nullptr;
  }
  if (picture) sprite->Copy(0, 0, kWidth, kHeight, picture, 0, 0, 1);
  return std::unique_ptr<ScreenOverlay>(new ScreenOverlay(std::move(sprite)));
}

CSpriteStep ScreenOverlay::SlideInStep() { return SlideStep(kWidth, 0, 0, 255, true); }

CSpriteStep ScreenOverlay::SlideOutStep() { return SlideStep(0, -kWidth, 255, 0, false); }

void ScreenOverlay::SlideIn(CAppTask* tasks) { Play(SlideInStep(), tasks); }

void ScreenOverlay::SlideOut(CAppTask* tasks) { Play(SlideOutStep(), tasks); }

void ScreenOverlay::Show() {
  sprite_->SetPosition(0, 0);
  sprite_->SetAlpha(255);
  sprite_->Show();
}

void ScreenOverlay::Play(const CSpriteStep& step, CAppTask* tasks) {
  sprite_->ClearSteps();
  sprite_->AddStep(step);
  CSpriteAnime anime;
  anime.SetTaskList(tasks);
  anime.AddSprite(sprite_.get());
  // Blocks until the slide has ended; the animation then leaves the task list finished.
  anime.PlayAndWait(0);
}
