// The draw list: every sprite with a priority, in ascending priority (a larger priority is drawn
// on top). Sprites of equal priority keep the order they had; one newly added goes after the
// others of its priority. The list does not own its sprites. It is guarded by its own lock.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/device_object.h"
#include "platform/critical_section.h"
#include "platform/geometry.h"

class CSprite;
class CSpriteTexture;

class CSpriteManager : public IRenderDeviceObject {
 public:
  // A sprite already listed is left where it is.
  void Add(CSprite* sprite);
  // An unlisted sprite is ignored.
  void Remove(CSprite* sprite);
  // Stable-sorts the list again by the sprites' priorities.
  void Sort();
  // A texture sprite of the size at (0, 0), put on the draw list of GetSpriteManager at
  // priority 0; the caller owns it. Null when it cannot be had; the picture's own failures
  // (a size the device cannot hold, no device) throw as CSpriteTexture::Create does.
  CSpriteTexture* CreateTexture(int32_t width, int32_t height);
  // One frame of the list: the visible sprites that are not texture sprites are composed in
  // software into the target's layer, then the visible texture sprites draw themselves on the
  // device, each pass in list order. The target (the primary layer, a texture sprite at priority
  // 0) is thus drawn first with every software sprite in it, and the other texture sprites over it.
  void DrawTo(CSprite* target);
  // DrawTo as one frame of the device's target, which clear empties. Whatever lies below the
  // topmost texture sprite that hides all of area (the whole target; empty when the viewport
  // leaves part of it undrawn) cannot show: the clear and the texture sprites before that one are
  // left out. Software sprites are composed as DrawTo does.
  void DrawFrame(CSprite* target, const platform::Rect& area, const std::function<void()>& clear);

  // Passed on to every listed sprite, in list order.
  int OnLostDevice() override;
  int OnResetDevice() override;
  int OnChangeMode() override;
  // Renders the visible sprites, lowest priority first.
  int Render() override;

  // A copy of the list as it is now.
  std::vector<CSprite*> GetSprites();

 private:
  void SortLocked();

  std::vector<CSprite*> sprites_;
  CCriticalSection lock_;
};

// The draw list of the drawing object, or null while there is none.
CSpriteManager* GetSpriteManager();
void SetSpriteManager(CSpriteManager* manager);
