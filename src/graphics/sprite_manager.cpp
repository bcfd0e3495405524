/*
 * Holds the sprites in ascending priority order and draws frames from that list. Adding, removing
 * and sorting change the list, while drawing, rendering and the device events walk it, under the
 * same lock. GetSpriteManager hands out the manager that was last set, which sprites join when
 * they are placed.
 */
#include "graphics/sprite_manager.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include "graphics/layer.h"
#include "graphics/sprite.h"
#include "graphics/sprite_texture.h"

namespace {

std::atomic<CSpriteManager*> g_spriteManager{nullptr};

}  // namespace

CSpriteManager* GetSpriteManager() { return g_spriteManager.load(); }

void SetSpriteManager(CSpriteManager* manager) { g_spriteManager.store(manager); }

void CSpriteManager::SortLocked() {
  // The caller must hold lock_. Adding priority 0 to a list of 0 and 5 appends it, and the sort
  // moves it between them.
  std::stable_sort(sprites_.begin(), sprites_.end(),
                   [](CSprite* a, CSprite* b) { return a->GetPriority() < b->GetPriority(); });
}

void CSpriteManager::Add(CSprite* sprite) {
  CSectionLock lock(lock_);
  if (std::find(sprites_.begin(), sprites_.end(), sprite) != sprites_.end()) return;
  sprites_.push_back(sprite);
  SortLocked();
}

void CSpriteManager::Remove(CSprite* sprite) {
  CSectionLock lock(lock_);
  const auto found = std::find(sprites_.begin(), sprites_.end(), sprite);
  if (found == sprites_.end()) return;
  sprites_.erase(found);
  SortLocked();
}

void CSpriteManager::Sort() {
  CSectionLock lock(lock_);
  SortLocked();
}

CSpriteTexture* CSpriteManager::CreateTexture(int32_t width, int32_t height) {
  CSectionLock lock(lock_);
  // The holder frees the sprite if Create throws. Create also enters Add, which takes lock_ a
  // second time when this is the current manager.
  std::unique_ptr<CSpriteTexture> sprite(new (std::nothrow) CSpriteTexture);
  if (!sprite) return nullptr;
  sprite->Create(0, 0, width, height, 0);
  return sprite.release();
}

void CSpriteManager::DrawTo(CSprite* target) { DrawFrame(target, platform::Rect{}, {}); }

void CSpriteManager::DrawFrame(CSprite* target, const platform::Rect& area, const std::function<void()>& clear) {
  if (!target) return;
  CSectionLock lock(lock_);
  ILayer* layer = target->GetLayer();
  auto shownTexture = [](CSprite* sprite) {
    return sprite->IsVisible() == 1 && sprite->GetLayerType() == ILayer::kTexture;
  };
  // Software sprites go first because the target may be a texture sprite of this list, whose
  // picture must be complete before it is drawn below.
  for (CSprite* sprite : sprites_) {
    if (sprite->IsVisible() == 1 && sprite->GetLayerType() != ILayer::kTexture) sprite->Draw(layer);
  }
  // The texture sprites are drawn from the topmost one that hides the area on.
  size_t first = 0;
  bool hidden = false;
  if (area.right > area.left && area.bottom > area.top) {
    // If sprites 1 and 2 of four both hide the area, the search from the top stops at 2, so 0, 1
    // and the clear are skipped.
    for (size_t i = sprites_.size(); i-- > 0;) {
      if (shownTexture(sprites_[i]) && sprites_[i]->HidesArea(area)) {
        first = i;
        hidden = true;
        break;
      }
    }
  }
  // DrawTo passes an empty area and no function, so it draws from index 0 without clearing.
  if (!hidden && clear) clear();
  for (size_t i = first; i < sprites_.size(); ++i) {
    if (shownTexture(sprites_[i])) sprites_[i]->Draw(layer);
  }
}

int CSpriteManager::OnLostDevice() {
  CSectionLock lock(lock_);
  for (CSprite* sprite : sprites_) sprite->OnLostDevice();
  return 0;
}

int CSpriteManager::OnResetDevice() {
  CSectionLock lock(lock_);
  for (CSprite* sprite : sprites_) sprite->OnResetDevice();
  return 0;
}

int CSpriteManager::OnChangeMode() {
  CSectionLock lock(lock_);
  for (CSprite* sprite : sprites_) sprite->OnChangeMode();
  return 0;
}

int CSpriteManager::Render() {
  CSectionLock lock(lock_);
  for (CSprite* sprite : sprites_) {
    if (sprite->IsVisible() != 0) sprite->Render();
  }
  return 0;
}

std::vector<CSprite*> CSpriteManager::GetSprites() {
  CSectionLock lock(lock_);
  return sprites_;
}
