// The screen shake: a half-transparent copy of the screen picture laid over the screen and moved
// down, up and then held still, a period of eight animation frames. It has no thread of its own:
// a one-frame step of its layer names it as the step's sub-animation, and a jump back repeats the
// step, so the animation task that plays the layer calls Step once a frame.
#pragma once
#include <cstdint>
#include <memory>

#include "graphics/user_anime.h"
#include "platform/geometry.h"

class CSpriteLayer;

class CShakeThread final : public IUserAnime {
 public:
  static constexpr int32_t kWidth = 1280;
  static constexpr int32_t kHeight = 720;
  // Frames of one down-up-rest cycle.
  static constexpr int32_t kPeriod = 8;
  // The strengths the offset table has rows for: 0 a light shake, 1 a strong one.
  static constexpr int32_t kMaxStrength = 1;
  // The copy's alpha while it shakes.
  static constexpr int32_t kAlpha = 128;

  CShakeThread() = default;
  ~CShakeThread() override;
  CShakeThread(const CShakeThread&) = delete;
  CShakeThread& operator=(const CShakeThread&) = delete;

  // The shake layer, a hidden kWidth x kHeight sprite at (0, 0) of priority 0; strength and step 0.
  // False when the layer cannot be made.
  bool Create();

  // Puts the transition layer kept by KeepTransitionLayer back at (0, 0) and frees the shake
  // layer; a second call finds nothing left to free.
  int Release() override;
  // The layer shows at kAlpha.
  int Begin() override;
  int End() override { return 0; }
  // The layer moves to the offset of the strength and the step, and the step moves on.
  int Step(int32_t elapsed, int32_t duration) override;

  // The offset of a frame: strength 0 moves 4 pixels, strength 1 16.
  static platform::Point Offset(int32_t strength, int32_t step);
  static bool IsStrength(int32_t strength) { return strength >= 0 && strength <= kMaxStrength; }

  // The caller checks the strength with IsStrength.
  void SetStrength(int32_t strength) { strength_ = strength; }
  int32_t GetStrength() const { return strength_; }
  int32_t GetStep() const { return step_; }
  // The document's transition layer, put back in place when the shake is freed.
  void KeepTransitionLayer(CSpriteLayer* layer) { transition_ = layer; }
  CSpriteLayer* GetLayer() const { return layer_.get(); }

 private:
  std::unique_ptr<CSpriteLayer> layer_;
  int32_t strength_ = 0;
  int32_t step_ = 0;
  CSpriteLayer* transition_ = nullptr;  // the document's
};
