/*
 * Moves a sprite through four offsets around the position that Begin saves. Step adds each offset
 * to that saved point, so they never accumulate, and End returns there; Begin must run before
 * both.
 */
#include "game/char_anime.h"

#include "graphics/sprite.h"

void CCharAnime::Set(CSprite* sprite, int32_t w, int32_t h) {
  sprite_ = sprite;
  w_ = w;
  h_ = h;
  active_ = true;
}

int CCharAnime::Begin() {
  if (!active_ || !sprite_) return 0;
  offsets_.fill(platform::Point{});
  if (h_ != 0) {
    // An h_ of 10 gives y offsets -5, -10, -5, 0.
    offsets_ = {platform::Point{0, -h_ / 2}, platform::Point{0, -h_}, platform::Point{0, -h_ / 2},
                platform::Point{0, 0}};
  } else {
    offsets_ = {platform::Point{-w_, 0}, platform::Point{w_, 0}, platform::Point{0, 0}, platform::Point{0, 0}};
  }
  saved_ = sprite_->GetPosition();
  return 1;
}

int CCharAnime::Step(int32_t elapsed, int32_t) {
  if (!active_ || !sprite_) return 0;
  const int32_t frame = elapsed - 1;
  // Ticks 1 to 4 pick entries 0 to 3; others leave the sprite in place.
  if (frame < 0 || frame >= kFrames) return 1;
  const platform::Point offset = offsets_[static_cast<size_t>(frame)];
  sprite_->SetPosition(saved_.x + offset.x, saved_.y + offset.y);
  return 1;
}

int CCharAnime::End() {
  if (!active_ || !sprite_) return 0;
  sprite_->SetPosition(saved_.x, saved_.y);
  return 1;
}
