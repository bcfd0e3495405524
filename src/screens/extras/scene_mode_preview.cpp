/*
 * Runs a looping slideshow on one sprite: Start loads the pictures and draws the first, then
 * repeated Step calls fade each into the next by the time elapsed since frameStart_. HeldUntil
 * tells the caller how long it can leave Step alone. A scene_ of -1 marks the preview as idle,
 * which makes Step return at once.
 */
#include "screens/extras/scene_mode_preview.h"

#include <algorithm>

#include "graphics/sprite_layer.h"
#include "platform/clock.h"
#include "screens/extras/scene_mode_layout.h"
#include "ui/screen_host.h"

using namespace scene_mode;

namespace {

constexpr int32_t kWholePixels = 1;

}  // namespace

// Readiness is read once and kept in render_, so the destructor leaves exactly the locks taken
// here, in reverse order, even if readiness changes meanwhile.
ScenePreview::Guard::Guard(ScenePreview& preview) : preview_(preview), render_(preview.host_.IsDrawingReady()) {
  if (render_) preview_.host_.GetRenderLock().Enter();
  preview_.lock_.Enter();
}

ScenePreview::Guard::~Guard() {
  preview_.lock_.Leave();
  if (render_) preview_.host_.GetRenderLock().Leave();
}

ScenePreview::ScenePreview(IScreenHost& host, ILayer* sheet, std::unique_ptr<CSpriteLayer> frames,
                           std::unique_ptr<CSpriteLayer> sprite)
    : host_(host), sheet_(sheet), frames_(std::move(frames)), sprite_(std::move(sprite)) {
  sprite_->SetVisible(0);
}

ScenePreview::~ScenePreview() {
  Guard guard(*this);
  sprite_.reset();
  frames_.reset();
}

void ScenePreview::Start(int32_t scene, platform::Point at, uint32_t now,
                         const std::function<bool(CSpriteLayer&)>& load) {
  {
    Guard guard(*this);
    if (scene_ == scene && at_.x == at.x && at_.y == at.y && sprite_->IsVisible()) return;
    // With no scene shown the task leaves the frames alone, so they load without holding it up.
    scene_ = -1;
    sprite_->SetVisible(0);
  }
  if (!load(*frames_)) return;
  Guard guard(*this);
  // All that Compose reads must be set before it runs; frameCount_ starts at 0 and is a divisor
  // there.
  scene_ = scene;
  at_ = at;
  frame_ = 0;
  frameCount_ = kPreviewFrames;
  // The first picture is already half through its hold.
  frameStart_ = now - static_cast<uint32_t>(kFirstHoldMs);
  sprite_->SetPosition(at.x, at.y);
  // The first picture shows at once: the sprite would otherwise show the last preview's until the
  // first cross-fade begins.
  Compose(0);
  sprite_->SetVisible(1);
}

void ScenePreview::Hide() {
  Guard guard(*this);
  scene_ = -1;
  sprite_->SetVisible(0);
}

// Draws nothing: the new overlay appears with the next Compose.
void ScenePreview::SetChosen(int32_t scene) {
  Guard guard(*this);
  chosen_ = scene;
}

int32_t ScenePreview::GetScene() {
  Guard guard(*this);
  return scene_;
}

bool ScenePreview::Step(uint32_t now) {
  Guard guard(*this);
  if (scene_ < 0 || !sprite_->IsVisible()) return false;
  const int64_t shown = platform::Elapsed(now, frameStart_);
  // A held picture needs no drawing: the frame it is in still shows it.
  if (shown <= kHoldMs) return false;
  // 1500 ms after frameStart_ gives 500 * 255 / 1000 = 127; from 2000 ms on the level stays at
  // 255.
  const auto level = static_cast<int32_t>(std::min<int64_t>(255, (shown - kHoldMs) * 255 / kFadeMs));
  Compose(level);
  // The next picture now covers the old one fully, so it becomes the current one and its hold
  // counts from this step, however late it came. After picture 2 comes 0.
  if (level == 255) {
    frame_ = (frame_ + 1) % frameCount_;
    frameStart_ = now;
  }
  return true;
}

std::optional<uint32_t> ScenePreview::HeldUntil(uint32_t now) {
  Guard guard(*this);
  if (scene_ < 0 || !sprite_->IsVisible() || platform::Elapsed(now, frameStart_) > kHoldMs) return std::nullopt;
  // Step draws only once more than kHoldMs has passed, hence the extra 1: a start at 5000 gives
  // 6001.
  return frameStart_ + static_cast<uint32_t>(kHoldMs) + 1;
}

// The caller holds the guard. Each call rebuilds the cell from the frame up, so blends do not pile
// up over successive steps.
void ScenePreview::Compose(int32_t level) {
  sprite_->Copy(0, 0, kCellWidth, kCellHeight, sheet_, kCellFrame.x, kCellFrame.y, kWholePixels);
  sprite_->Copy(kThumbnailInset, kThumbnailInset, kThumbnailWidth, kThumbnailHeight, frames_.get(),
                kThumbnailWidth * frame_, 0, kWholePixels);
  const int32_t next = (frame_ + 1) % frameCount_;
  sprite_->BlendOpacity(kThumbnailInset, kThumbnailInset, kThumbnailWidth, kThumbnailHeight, frames_.get(),
                        kThumbnailWidth * next, 0, level, kWholePixels);
  const platform::Point overlay = scene_ == chosen_ ? kCellFrame : kPointedOverlay;
  sprite_->AlphaBlend(0, 0, kCellWidth, kCellHeight, sheet_, overlay.x, overlay.y);
}
