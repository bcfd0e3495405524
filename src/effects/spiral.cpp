#include "effects/spiral.h"

#include "effects/twirl.h"
#include "frame/exceptions.h"
#include "graphics/layer_file.h"
#include "meswnd/screen_layers.h"
#include "platform/text_codec.h"

namespace {

constexpr int32_t kScreen = 0;
constexpr uint32_t kOutputPriority = 0;
constexpr int32_t kWholePixels = 1;  // ILayer::Copy flag: colour and alpha

// A picture sprite of the whole screen of the layer type.
std::unique_ptr<CSpriteLayer> NewScreenSprite(int type, uint32_t priority) {
  std::unique_ptr<CSpriteLayer> sprite(CreateSpriteLayer(type));
  if (!sprite || !sprite->Create(0, 0, CThreadEffect::kScreenWidth, CThreadEffect::kScreenHeight, priority)) {
    throw CExecException(platform::Sjis("レイヤーオブジェクトの作成に失敗しました。"));
  }
  return sprite;
}

}  // namespace

CSpiral::CSpiral(const ScreenContext& context, ScreenLayerState& layerState)
    : CThreadEffect(context), layerState_(layerState) {}

CSpiral::~CSpiral() { Release(); }

void CSpiral::SetParameters(int32_t start, int32_t end, int32_t, int32_t) {
  start_ = start;
  end_ = end;
}

int CSpiral::Create() {
  Release();
  std::unique_ptr<CSpriteLayer> source = NewScreenSprite(ILayer::kDib, CSprite::kNoPriority);
  // A texture sprite: the composed screen under it may itself be one, which a picture drawn in
  // software at the same priority would never show over, and the twirl would be seen only once
  // copied onto the screen at its end.
  std::unique_ptr<CSpriteLayer> output = NewScreenSprite(ILayer::kTexture, kOutputPriority);
  CScreenLayers(context_, layerState_).Compose(source.get(), 0, 0, kScreenWidth, kScreenHeight, 0, 0);
  if (CSpriteLayer* screen = ScreenLayer(kScreen))
    output->Copy(0, 0, kScreenWidth, kScreenHeight, screen, 0, 0, kWholePixels);
  source_ = std::move(source);
  output_ = std::move(output);
  return 1;
}

int CSpiral::Release() {
  output_.reset();
  source_.reset();
  return 0;
}

int CSpiral::Begin() {
  if (!output_) return 0;
  output_->SetVisible(1);
  output_->SetAlpha(255);
  Draw(start_);
  return 0;
}

int CSpiral::Step(int32_t frame, int32_t frames) {
  if (frames <= 0) return 0;
  Draw(start_ + (end_ - start_) * frame / frames);
  return 0;
}

int CSpiral::End() {
  if (!output_) return 0;
  Draw(end_);
  if (CSpriteLayer* screen = ScreenLayer(kScreen))
    screen->Copy(0, 0, kScreenWidth, kScreenHeight, output_.get(), 0, 0, kWholePixels);
  output_->SetVisible(0);
  return 0;
}

void CSpiral::Draw(int32_t strength) {
  if (!source_ || !output_) return;
  twirl::Draw(source_.get(), output_.get(), strength);
  AskForFrame();
}
