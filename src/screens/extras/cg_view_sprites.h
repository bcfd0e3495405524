// The gallery viewer's four sprites over the gallery: the shaded background holding the grid (and,
// while one CG fades into the next, the CG before), the bottom bar, the full-screen picture and
// the cursor over the cell under the pointer. Each is made once, at its place and priority.
#pragma once
#include <memory>

class CSpriteLayer;
class ISelect;

struct CGViewSprites {
  CGViewSprites();
  ~CGViewSprites();

  // Those not made yet made; false when any cannot be.
  bool Make(ISelect& screen);
  // Every one shown hidden; true when any was shown.
  bool HideAll(ISelect& screen);
  void Release(ISelect& screen);

  std::unique_ptr<CSpriteLayer> background;
  std::unique_ptr<CSpriteLayer> bar;
  std::unique_ptr<CSpriteLayer> picture;
  std::unique_ptr<CSpriteLayer> cursor;
};
