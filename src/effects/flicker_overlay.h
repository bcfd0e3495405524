// The flickering overlay: eight overlay pictures shown one after another in a loop from a random
// one, each coming in through a pattern while it grows to twice its size and going out through it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "effects/effect_random.h"
#include "effects/thread_effect.h"

class CS0501202 final : public CThreadEffect {
 public:
  static constexpr int32_t kFrames = 8;
  // Each half of a frame (growing in, going out) in ticks.
  static constexpr int32_t kHalfTicks = 6;
  // The patterns the frames come in and go out by.
  static constexpr int32_t kPattern = 20;

  explicit CS0501202(const ScreenContext& context);
  ~CS0501202() override;

  int Create() override;
  int Release() override;
  int Step(int32_t frame, int32_t frames) override;

  // The number of the frame shown next (the one shown now is one less).
  uint32_t GetFrameNumber() const { return frame_; }
  CSpriteTexture* GetSprite() const { return sprite_.get(); }

  static std::string FrameName(uint32_t frame);

 private:
  // Queues the two steps of the frame whose picture the sprite holds, and counts it shown.
  void QueueFrame();

  std::unique_ptr<CSpriteTexture> sprite_;
  uint32_t frame_ = 0;
  EffectRandom random_;
};
