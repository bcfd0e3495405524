// A small frame animation driven by a sprite step (kind 0x2000000). The step holds a pointer to
// it and does not own it; the object must stay alive while a step naming it is queued.
// Begin comes when the step starts, Step(elapsed, duration) on each tick of the step, End when
// the step ends or is finished early. Finishing a queue starts each remaining step and ends it
// at once: Begin, then End, with no Step between. Results are ignored by the sprite.
#pragma once
#include <cstdint>

class IUserAnime {
 public:
  virtual ~IUserAnime() = default;
  virtual int Release() = 0;
  virtual int Begin() = 0;
  virtual int End() = 0;
  virtual int Step(int32_t elapsed, int32_t duration) = 0;
};
