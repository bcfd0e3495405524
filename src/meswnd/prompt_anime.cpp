/*
 * Plays a looping prompt by copying one square frame at a time from a sheet sprite into a target
 * sprite. Begin draws and shows the target, Step redraws on every tenth tick, and End only hides
 * it, so the frame position carries over until Restart resets it.
 */
#include "meswnd/prompt_anime.h"

#include "graphics/layer.h"
#include "graphics/sprite.h"
#include "ui/screen_host.h"

void CPronptAnm::Restart(int32_t look, int32_t frameCount) {
  look_ = look;
  frame_ = 0;
  changed_ = 1;
  // Kept at 1 or more because DrawFrame takes a remainder by it.
  frameCount_ = frameCount > 0 ? frameCount : 1;
}

void CPronptAnm::DrawFrame() {
  ILayer* from = source_ ? source_->GetLayer() : nullptr;
  ILayer* to = target_ ? target_->GetLayer() : nullptr;
  if (from && to) {
    const int32_t columnX = look_ == 0 ? kVoiceColumnX : kPlainColumnX;
    to->Copy(0, 0, kFrameSize, kFrameSize, from, columnX, kColumnY + kFrameSize * frame_, 1);
    // The animation task asks for a frame only for what moves; a new picture asks for its own.
    target_->Refresh();
  }
  // Advanced after the copy, so GetFrame gives the next frame to draw.
  frame_ = (frame_ + 1) % frameCount_;
  lastFrameTime_ = host_.GetTime();
}

int CPronptAnm::Begin() {
  DrawFrame();
  if (target_) target_->SetVisible(1);
  return 0;
}

int CPronptAnm::Step(int32_t elapsed, int32_t) {
  if (elapsed % 10 != 9) return 0;
  changed_ = 0;
  DrawFrame();
  return 0;
}

int CPronptAnm::End() {
  if (target_) target_->SetVisible(0);
  return 0;
}
