#include "effects/tilted_closeup.h"

namespace {

constexpr float kCentreX = 640.0f;
constexpr float kCentreY = 360.0f;
constexpr float kZoom = 2.0f;
// The copy is grown around this point of the picture and turned, then moved so that the point
// lands where the close-up wants it.
constexpr float kCopyScalingX = 910.0f;
constexpr float kCopyScalingY = 218.0f;
constexpr float kCopyAngle = -35.0f;
constexpr int32_t kCopyX = -180;
constexpr int32_t kCopyY = 240;
constexpr uint32_t kCopyPriority = 0;
constexpr uint32_t kOverlayPriority = 1;

}  // namespace

CS0501::CS0501(const ScreenContext& context) : CThreadEffect(context) {}

CS0501::~CS0501() { Release(); }

int CS0501::Create() {
  overlay_ = LoadTexture("eff04.akb", kOverlayPriority);
  if (!overlay_) return 0;
  overlay_->SetAdditive(1);
  overlay_->SetRotationCenter(kCentreX, kCentreY);
  overlay_->SetScalingCenter(kCentreX, kCentreY);
  overlay_->SetScale(kZoom, kZoom);
  copy_ = NewTexture(0, 0, kScreenWidth, kScreenHeight, kCopyPriority);
  if (CSpriteLayer* picture = ScreenLayer(2)) copy_->Copy(0, 0, kScreenWidth, kScreenHeight, picture, 0, 0, 1);
  copy_->SetRotationCenter(kCentreX, kCentreY);
  copy_->SetScalingCenter(kCopyScalingX, kCopyScalingY);
  copy_->SetScale(kZoom, kZoom);
  copy_->SetAngle(kCopyAngle);
  copy_->SetPosition(kCopyX, kCopyY);
  return 1;
}

int CS0501::Release() {
  copy_.reset();
  overlay_.reset();
  return 0;
}
