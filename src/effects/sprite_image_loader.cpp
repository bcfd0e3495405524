/*
 * Turns archive pictures into sprites by two routes: one decodes a layer and wraps it in a sprite
 * here, the other leaves both to the sprite layer file.
 */
#include "effects/sprite_image_loader.h"

#include <memory>

#include "frame/exceptions.h"
#include "graphics/layer_file.h"
#include "graphics/sprite.h"
#include "graphics/sprite_layer.h"

CSpriteLayer* LoadSpriteImage(CLayerFile& file, const std::string& name, CSpriteLayer* sprite, int type,
                              uint32_t priority, std::string* failure) {
  ILayer* decoded = nullptr;
  try {
    decoded = file.LoadPictureEx(name, sprite, type, nullptr, 0, 0, 0);
  } catch (const CString& missing) {
    if (failure) *failure = missing.GetText();
    return nullptr;
  }
  if (!decoded) return nullptr;
  // The picture went into this sprite's own layer, so `decoded` must not be freed below.
  if (sprite) return sprite;
  // Owns the new layer until the attach, so the null return below frees it.
  std::unique_ptr<ILayer> layer(decoded);
  std::unique_ptr<CSpriteLayer> made(CreateSpriteLayer(type));
  if (!made) return nullptr;
  made->AttachLayer(layer.release(), 0, 0, CSprite::kNoPriority);
  made->SetPriority(priority);
  return made.release();
}

CSpriteLayer* LoadEffectSprite(CSpriteLayerFile& file, const std::string& name, uint32_t priority) {
  platform::Rect placement;
  return file.LoadSprite(name, nullptr, ILayer::kTexture, priority, &placement, 0, 0, 0);
}
