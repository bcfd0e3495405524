#include "effects/star_burst.h"

#include <algorithm>

#include "graphics/layer_file.h"

namespace {

constexpr uint32_t kNoPriority = CSprite::kNoPriority;
constexpr int32_t kCoverDelay = 128;
constexpr int32_t kCoverTicks = 128;
// The first star fades in over this many ticks, star n over kFirstFade / (n + 1), at least one.
constexpr int32_t kFirstFade = 32;
constexpr int32_t kTurn = 44;      // angles -22 to 21 degrees
constexpr int32_t kLargeChance = 50;  // of 100: above it a star is drawn larger
constexpr float kLargeScale = 1.2f;
// Where the stars of each pattern step fall: the quarter of the screen whose bottom-right corner
// is (right, bottom); the pattern counter runs through them in this order.
struct Quarter {
  int32_t right;
  int32_t bottom;
};
constexpr Quarter kQuarters[] = {{640, 360}, {1280, 720}, {640, 360}, {1280, 360}, {640, 720}};
constexpr int32_t kQuarterCount = static_cast<int32_t>(std::size(kQuarters));

}  // namespace

CS04022::CS04022(const ScreenContext& context) : CThreadEffect(context) {}

CS04022::~CS04022() { Release(); }

int CS04022::Create() {
  picture_ = LoadPicture("st00.akb", ILayer::kDib, kNoPriority);
  if (!picture_) return 0;
  // A texture, like the screen picture it darkens: a picture composed in software would stay below it.
  cover_ = LoadPicture("black.akb", ILayer::kTexture, 0);
  if (!cover_) {
    picture_.reset();
    return 0;
  }
  return 1;
}

int CS04022::Release() {
  for (std::unique_ptr<CSpriteTexture>& star : stars_) star.reset();
  cover_.reset();
  picture_.reset();
  started_ = 0;
  return 0;
}

int CS04022::Begin() {
  if (!picture_ || !cover_) return 0;
  random_.Reseed();
  const int32_t w = picture_->GetWidth();
  const int32_t h = picture_->GetHeight();
  for (int32_t n = 0; n < kStars; ++n) {
    if (n == 0) {
      stars_[0] = NewTexture(0, 0, w, h, 0);
      stars_[0]->Copy(0, 0, w, h, picture_.get(), 0, 0, 1);
    } else {
      stars_[n] = ShareTexture(stars_[0].get());
    }
    stars_[n]->SetAdditive(1);
    stars_[n]->SetRotationCenter(static_cast<float>(w / 2), static_cast<float>(h / 2));
    stars_[n]->SetScalingCenter(static_cast<float>(w / 2), static_cast<float>(h / 2));
  }
  started_ = 0;
  pattern_ = static_cast<int32_t>(random_.Draw());
  CSpriteStep darken(kCoverTicks);
  darken.kind = CSpriteStep::kVisible | CSpriteStep::kAlpha | CSpriteStep::kDelay;
  darken.visible = 1;
  darken.alphaFrom = 0;
  darken.alphaTo = 255;
  darken.delay = kCoverDelay;
  cover_->ClearSteps();
  cover_->AddStep(darken);
  cover_->NextStep(0);
  StartStar();
  return 0;
}

void CS04022::StartStar() {
  const int32_t n = started_;
  CSpriteTexture* star = stars_[n].get();
  const Quarter& quarter = kQuarters[static_cast<uint32_t>(pattern_) % kQuarterCount];
  const int32_t x = quarter.right - static_cast<int32_t>(random_.Next(640));
  const int32_t y = quarter.bottom - static_cast<int32_t>(random_.Next(360));
  star->SetAngle(static_cast<float>(static_cast<int32_t>(random_.Next(kTurn)) - kTurn / 2));
  const float scale = random_.Next(100) > kLargeChance ? kLargeScale : 1.0f;
  star->SetScale(scale, scale);
  const int32_t w = picture_->GetWidth();
  const int32_t h = picture_->GetHeight();
  star->SetPosition(x - w / 2, y - h / 2);
  CSpriteStep fadeIn = CSpriteStep::Fade(std::max(1, kFirstFade / (n + 1)), true);
  star->ClearSteps();
  star->AddStep(fadeIn);
  star->NextStep(0);
  ++started_;
  ++pattern_;
}

int CS04022::Step(int32_t, int32_t) {
  if (!cover_ || !stars_[0]) return 0;
  cover_->Update();
  AskForFrame();
  for (int32_t n = 0; n < started_; ++n) {
    CSpriteTexture* star = stars_[n].get();
    if (!star->IsAnimating()) continue;
    star->Update();
    if (star->IsAnimating()) return 0;
    break;
  }
  if (started_ < kStars) StartStar();
  return 0;
}

int CS04022::End() {
  if (CSpriteLayer* screen = ScreenLayer(0)) screen->FillRect(0, 0, kScreenWidth, kScreenHeight, 0, 0);
  AskForFrame();
  return 0;
}
