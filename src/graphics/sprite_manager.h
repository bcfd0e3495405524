// The draw list: every sprite with a priority, in ascending priority (a larger priority is drawn
// on top). Sprites of equal priority keep the order they had; one newly added goes after the
// others of its priority. The list does not own its sprites. It is guarded by its own lock.
#pragma once
#include <vector>

#include "graphics/device_object.h"
#include "platform/critical_section.h"

class CSprite;

class CSpriteManager : public IRenderDeviceObject {
 public:
  // A sprite already listed is left where it is.
  void Add(CSprite* sprite);
  // An unlisted sprite is ignored.
  void Remove(CSprite* sprite);
  // Stable-sorts the list again by the sprites' priorities.
  void Sort();
  // Software composition of the list into the target's layer: the visible sprites that are not
  // texture layers, then the visible texture layers, each pass in list order.
  void DrawTo(CSprite* target);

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
