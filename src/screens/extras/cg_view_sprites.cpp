/*
 * Creates, hides and frees the viewer's four sprites as a set. Each step copes with sprites that
 * do not exist, so a set only partly made can still be hidden and released.
 */
#include "screens/extras/cg_view_sprites.h"

#include "graphics/sprite_layer.h"
#include "screens/extras/cg_view.h"
#include "ui/select.h"

using namespace cg_view;

CGViewSprites::CGViewSprites() = default;

CGViewSprites::~CGViewSprites() = default;

bool CGViewSprites::Make(ISelect& screen) {
  const auto make = [&screen](std::unique_ptr<CSpriteLayer>& sprite, int32_t y, int32_t width, int32_t height,
                              uint32_t priority) {
    // A sprite already there is kept, so a repeated call creates only what is lacking.
    if (!sprite) sprite.reset(screen.CreateSprite(0, y, width, height, priority, ILayer::kTexture));
    return sprite != nullptr;
  };
  // Stops at the first failure; the sprites made before it remain until Release.
  return make(background, 0, kScreenWidth, kScreenHeight, kBackgroundPriority) &&
         make(bar, kBarY, kScreenWidth, kBarHeight, kBarPriority) &&
         make(picture, 0, kScreenWidth, kScreenHeight, kPicturePriority) &&
         make(cursor, 0, cg_sheet::kCellWidth, cg_sheet::kCellHeight, kCursorPriority);
}

bool CGViewSprites::HideAll(ISelect& screen) {
  bool shown = false;
  ScreenRenderLock lock(screen);
  for (CSpriteLayer* sprite : {background.get(), bar.get(), picture.get(), cursor.get()}) {
    if (!sprite || !sprite->IsVisible()) continue;
    sprite->SetVisible(0);
    shown = true;
  }
  // Tells End whether anything was visible, and so whether a new frame is needed.
  return shown;
}

void CGViewSprites::Release(ISelect& screen) {
  ScreenRenderLock lock(screen);
  cursor.reset();
  picture.reset();
  bar.reset();
  background.reset();
}
