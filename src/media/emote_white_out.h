// The white-out of an animated character: a sprite step's small animation that moves the
// character's colour from one 0xRRGGBBAA value to another, each byte linearly in the ticks of
// the step, and leaves it at the end colour however the step ends.
#pragma once
#include <cstdint>

#include "graphics/user_anime.h"

class CEmoteCharSprite;

class CEmoteWhiteOut : public IUserAnime {
 public:
  // The target is not owned and must outlive every step carrying the object.
  CEmoteWhiteOut(CEmoteCharSprite* target, uint32_t from, uint32_t to) : target_(target), from_(from), to_(to) {}

  int Release() override { return 0; }
  int Begin() override;
  int End() override;
  int Step(int32_t elapsed, int32_t duration) override;

  CEmoteCharSprite* GetTarget() const { return target_; }

  // Each byte from + (to - from) × elapsed / duration, truncated toward zero.
  static uint32_t Interpolate(uint32_t from, uint32_t to, int32_t elapsed, int32_t duration);

 private:
  CEmoteCharSprite* target_;
  uint32_t from_;
  uint32_t to_;
};
