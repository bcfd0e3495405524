// A character's hop or shake: four frames of offsets from where the sprite stood when the step
// began, and back there at the end. A hop rises by half the amplitude, by all of it, by half again
// and lands; a shake goes left by the amplitude, right by it, and back.
#pragma once
#include <array>
#include <cstdint>

#include "graphics/user_anime.h"
#include "platform/geometry.h"

class CSprite;

class CCharAnime : public IUserAnime {
 public:
  static constexpr int32_t kFrames = 4;

  // The sprite moved from now on, and the amplitudes: a horizontal shake of w pixels when w is not
  // 0, else a hop of h pixels. Marks the animation active.
  void Set(CSprite* sprite, int32_t w, int32_t h);
  // An inactive animation leaves the sprite alone.
  void SetActive(bool active) { active_ = active; }
  bool IsActive() const { return active_; }

  int Release() override { return 0; }
  int Begin() override;
  int End() override;
  // Frame elapsed - 1 of the step: its first tick shows the first offset.
  int Step(int32_t elapsed, int32_t duration) override;

  platform::Point GetOffset(int32_t frame) const { return offsets_[static_cast<size_t>(frame)]; }

 private:
  CSprite* sprite_ = nullptr;  // not owned
  bool active_ = false;
  int32_t w_ = 0;
  int32_t h_ = 0;
  std::array<platform::Point, kFrames> offsets_{};
  platform::Point saved_;
};
