#include "effects/shake_thread.h"

#include "frame/exceptions.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"

namespace {

// Rows by strength, columns by step: a move down, a move up, and rest for the other six frames.
constexpr int32_t kOffsetY[CShakeThread::kMaxStrength + 1][CShakeThread::kPeriod] = {
    {4, -4, 0, 0, 0, 0, 0, 0},
    {16, -16, 0, 0, 0, 0, 0, 0},
};

}  // namespace

CShakeThread::~CShakeThread() { Release(); }

bool CShakeThread::Create() {
  // A texture sprite: the screen picture under it may itself be one, which a picture composed in
  // software at the same priority would never show over.
  std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kTexture));
  try {
    if (!layer || !layer->Create(0, 0, kWidth, kHeight, 0)) return false;
  } catch (const CExecException&) {
    return false;
  }
  layer_ = std::move(layer);
  strength_ = 0;
  step_ = 0;
  return true;
}

int CShakeThread::Release() {
  if (transition_) transition_->SetPosition(0, 0);
  layer_.reset();
  return 0;
}

int CShakeThread::Begin() {
  if (!layer_) return 0;
  layer_->SetAlpha(kAlpha);
  layer_->SetVisible(1);
  return 0;
}

int CShakeThread::Step(int32_t, int32_t) {
  if (layer_) layer_->SetPositionPoint(Offset(strength_, step_));
  step_ = (step_ + 1) % kPeriod;
  return 0;
}

platform::Point CShakeThread::Offset(int32_t strength, int32_t step) {
  if (!IsStrength(strength) || step < 0 || step >= kPeriod) return {0, 0};
  return {0, kOffsetY[strength][step]};
}
