// The open and close animations of the screens: sprites that fade in or out and sprites that slide
// along their column, one step each of kScreenStepTicks ticks, gathered into one animation that
// is played to its end before the screen goes on. Skip inputs and the application's requests
// cut it short (every sprite then at its end).
#pragma once
#include <cstdint>

#include "graphics/sprite_anime.h"

class CAppTask;
class CSprite;

constexpr int32_t kScreenStepTicks = 12;
// How the screens play them: blocking, cut short by Shift, Ctrl and the skip latch, and by every
// pending request.
constexpr uint32_t kScreenAnimationFlags = 0x70;
constexpr uint32_t kScreenAnimationRequests = 15;

class ScreenAnimation {
 public:
  // On the task list given (the context's host gives the program's).
  explicit ScreenAnimation(CAppTask* tasks);

  // Shown with its alpha from 0 to 255 (in), or taken to 0 and hidden (out), in one step of
  // `ticks`. Null is passed over.
  void Fade(CSprite* sprite, bool in, int32_t ticks = kScreenStepTicks);
  // Along its column at x from y `from` to y `to`, shown as it starts (in) or hidden as it ends.
  void Slide(CSprite* sprite, int32_t x, int32_t from, int32_t to, bool in);
  // A sprite whose own steps the caller queued.
  void Add(CSprite* sprite);

  // Plays every queue to its end; 1 when a pending request cut it short.
  int Play();

  CSpriteAnime& GetAnime() { return anime_; }

 private:
  CSpriteAnime anime_;
};
