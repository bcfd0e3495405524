/*
 * Sets the cover's alpha from the tick number alone, while the wave carries its state from tick to
 * tick in counter_ and phase_. Create builds the three textures, Begin picks the peak, and Step
 * then does the work of a tick, calling DrawWave once for each copy. A null cover_ stands for all
 * three textures being absent, so Begin and Step do nothing before Create or after Release.
 */
#include "effects/flash_wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The peak is picked by the time: entry (t % 3) + 2, so one of the last three.
constexpr int32_t kPeaks[] = {0, 32, 128, 64, 24};
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kCoverPriority = 8;
constexpr uint32_t kWaveAPriority = 1;
constexpr uint32_t kWaveBPriority = 0;
constexpr double kPi = 3.141592;

}  // namespace

CS0402::CS0402(const ScreenContext& context) : CThreadEffect(context) {}

CS0402::~CS0402() { Release(); }

int CS0402::Create() {
  cover_ = NewTexture(0, 0, kScreenWidth, kScreenHeight, kCoverPriority);
  cover_->FillRect(0, 0, kScreenWidth, kScreenHeight, kOpaqueBlack, 1);
  waveA_ = NewTexture(0, 0, kScreenWidth, kScreenHeight, kWaveAPriority);
  waveB_ = NewTexture(0, 0, kScreenWidth, kScreenHeight, kWaveBPriority);
  // The copies add their light to the scene; the cover darkens it, so it is drawn as it is.
  cover_->SetAlpha(0);
  // Additive copies at alpha 0 show nothing until Step raises their alpha.
  for (CSpriteTexture* wave : {waveA_.get(), waveB_.get()}) {
    wave->SetAdditive(1);
    wave->SetAlpha(0);
  }
  counter_ = 0;
  wave_ = 0;
  phase_ = 0.0;
  return 1;
}

int CS0402::Release() {
  cover_.reset();
  waveA_.reset();
  waveB_.reset();
  return 0;
}

int CS0402::Begin() {
  if (!cover_) return 0;
  cover_->SetVisible(1);
  cover_->SetAlpha(0);
  peak_ = kPeaks[Now() % 3 + 2];
  return 0;
}

// With a peak of 128, frame 32 gives 64, frames 64 to 72 give 128, frame 104 gives 64, and from
// frame 136 on it is 0. The multiplication comes before the division, since frame / kRiseTicks
// alone would be 0 throughout the rise.
int32_t CS0402::CoverAlpha(int32_t peak, int32_t frame) {
  if (frame < kRiseTicks) return peak * frame / kRiseTicks;
  if (frame < kFallFrom) return peak;
  if (frame < kFallFrom + kRiseTicks) return peak - (frame - kFallFrom) * peak / kRiseTicks;
  return 0;
}

// A phase of 45 with amplitude 24 gives 16.97, cut to 16, or -16 for direction 0.
int32_t CS0402::RowShift(double phase, double amplitude, int32_t direction) {
  const auto v = static_cast<int32_t>(std::sin(phase * kPi / 180.0) * amplitude);
  return direction == 0 ? -v : v;
}

int CS0402::Step(int32_t frame, int32_t) {
  if (!cover_) return 0;
  cover_->SetAlpha(CoverAlpha(peak_, frame));
  AskForFrame();
  if (wave_ != 1) return 0;
  waveA_->SetVisible(1);
  waveB_->SetVisible(1);
  // counter_ starts at 0 and moves on only in ticks that draw the wave, so the first drawn tick
  // has alpha 0, the 65th has 64, and later ones stay there.
  const int32_t alpha = counter_ <= kWaveAlpha && waveA_->GetAlpha() <= kWaveAlpha ? counter_ : kWaveAlpha;
  waveA_->SetAlpha(alpha);
  waveB_->SetAlpha(alpha);
  DrawWave(waveA_.get(), 1.0, 0);
  DrawWave(waveB_.get(), 2.0, 1);
  ++counter_;
  return 0;
}

void CS0402::DrawWave(CSpriteTexture* sprite, double rowStep, int32_t direction) {
  // phase_ is shared by both copies, so a tick of the wave moves it on by two degrees.
  phase_ += 1.0;
  CSpriteLayer* screen = ScreenLayer(2);
  const platform::Rect& rect = *sprite->GetRect();
  const int32_t width = std::min(rect.right - rect.left, sprite->GetInfoHeader()->width);
  // A bitmap header may hold a negative height for rows stored from the top down, so its size is
  // taken without the sign.
  const int32_t height = std::min(rect.bottom - rect.top, std::abs(sprite->GetInfoHeader()->height));
  if (!screen || !screen->GetLayer()) {
    // With no screen picture the copy is cleared, or it would go on adding the last one drawn.
    sprite->FillRect(0, 0, width, height, 0, 1);
    return;
  }
  const int32_t sourceWidth = std::min(width, screen->GetInfoHeader()->width);
  const int32_t rows = std::min(height, std::abs(screen->GetInfoHeader()->height));
  sprite->Lock();
  screen->Lock();
  double phase = phase_;
  for (int32_t y = 0; y < height; ++y) {
    phase += rowStep;
    auto* out = reinterpret_cast<uint32_t*>(sprite->GetPixelAddress(0, y));
    const int32_t v = RowShift(phase, kWaveAmplitude, direction);
    // Limiting the shift to the width keeps the three lengths below from going negative.
    const int32_t shift = std::min(std::abs(v), width);
    // A negative v moves the row left: with both widths 1280 and v = -16, pixels 16 to 1279 land
    // at 0 to 1263 and the last 16 are cleared. For v = 16 the first 16 are cleared instead.
    const int32_t to = v < 0 ? 0 : shift;
    const int32_t from = v < 0 ? shift : 0;
    // What the shifted row leaves uncovered is clear, as if the layer had been cleared first.
    const int32_t count = y < rows ? std::max(0, std::min(width - shift, sourceWidth - from)) : 0;
    std::memset(out, 0, sizeof(uint32_t) * static_cast<size_t>(to));
    if (count > 0) {
      const auto* in = reinterpret_cast<const uint32_t*>(screen->GetPixelAddress(from, y));
      std::memcpy(out + to, in, sizeof(uint32_t) * static_cast<size_t>(count));
    }
    std::memset(out + to + count, 0, sizeof(uint32_t) * static_cast<size_t>(width - to - count));
  }
  screen->Unlock();
  sprite->Unlock();
}
