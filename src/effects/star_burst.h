// The star burst: stars fade in one after another at random places of one quarter of the screen
// after another, turned and some of them larger, while a black cover darkens the screen over them;
// at the end the composed screen is left black.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "effects/effect_random.h"
#include "effects/thread_effect.h"

class CS04022 final : public CThreadEffect {
 public:
  static constexpr int32_t kStars = 255;

  explicit CS04022(const ScreenContext& context);
  ~CS04022() override;

  int Create() override;
  int Release() override;
  int Begin() override;
  int End() override;
  int Step(int32_t frame, int32_t frames) override;

  int32_t GetStarted() const { return started_; }
  CSpriteTexture* GetStar(int32_t n) const { return stars_[n].get(); }
  CSpriteLayer* GetCover() const { return cover_.get(); }

 private:
  // Places star n (the number started so far), queues its fade-in and starts it.
  void StartStar();

  std::array<std::unique_ptr<CSpriteTexture>, kStars> stars_;
  std::unique_ptr<CSpriteLayer> cover_;   // "black.akb"
  std::unique_ptr<CSpriteLayer> picture_; // "st00.akb", only read
  int32_t started_ = 0;
  int32_t pattern_ = 0;
  EffectRandom random_;
};
