/*
 * Passes a volume to the registered movie player, and leaves the player alone when there is none.
 */
#include "frame/settings.h"
#include "script/game_parts.h"
#include "script/movie_control.h"

void MovieVolume::Set(int32_t newKind, int32_t newValue) {
  kind = newKind;
  value = newValue;
  IMovieControl* player = GetMovieControl();
  if (!player) return;
  if (kind == kMusic) player->SetVolume(UserSettings().GetMusicVolume());
  if (kind == kEffect) player->SetVolume(UserSettings().GetEffectVolume());
}

void MovieVolume::Apply(bool enabled, int32_t volume) const {
  IMovieControl* player = GetMovieControl();
  if (!player) return;
  // An own volume of 0 follows the caller's volume too; a nonzero one leaves the player untouched
  // here.
  const bool follows = kind == kMusic || kind == kEffect || (kind == kOwn && value == 0);
  if (follows) player->SetVolume(enabled ? volume : -10000);
}
