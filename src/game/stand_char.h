// One standing character: where it stands, how large, and its pictures. The sprite is what the
// screen shows; the pending picture waits to be cross-faded onto it, the part picture is blended
// onto it, and the hop animation moves it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "game/char_anime.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_texture.h"
#include "platform/geometry.h"

struct CStandChar {
  // The priority a character's sprite gets above its depth order.
  static constexpr int32_t kPriorityBase = 5;

  std::string name;
  int32_t order = 0;
  int32_t position = -1;
  int32_t x = 0;
  int32_t y = 0;
  float scale = 1.0f;
  int32_t kind = -1;
  int32_t frames = 0;
  int32_t alpha = 255;

  std::unique_ptr<CSpriteTexture> sprite;
  platform::Rect rect;
  // A sprite only so that a cross-fade step can name it; never drawn.
  std::unique_ptr<CSpriteLayer> pending;
  platform::Rect pendingRect;
  std::unique_ptr<ILayer> part;
  platform::Rect partRect;
  std::unique_ptr<CCharAnime> hop;

  // Lets go of the pictures only the next change would use.
  void DropExtraLayers() {
    pending.reset();
    part.reset();
    if (hop) hop->SetActive(false);
  }
};
