// The gallery viewer's grid of a position's variants, a page at a time: the cells of the page
// centred on the shaded background, a seen variant as its thumbnail and an unseen one as a locked
// cell, the bar picture along the bottom, where the pointer answers on the page, and the cursor
// over a seen cell under the pointer. It asks for no frame itself.
#pragma once
#include <array>
#include <cstdint>

#include "screens/extras/cg_sheet.h"
#include "ui/item_state.h"

class CGSeenList;
class CGThumbnails;
class CHitAreaList;
class ILayer;
class ISelect;
struct CGViewSprites;

class CGVariantGrid {
 public:
  CGVariantGrid(ISelect& screen, CGViewSprites& sprites, ILayer* sheet, const CGSeenList& seen,
                CGThumbnails& thumbnails)
      : screen_(screen), sprites_(sprites), sheet_(sheet), seen_(seen), thumbnails_(thumbnails) {}

  // The page of the entry's variants on a clean background and an empty bar, its areas (the cells,
  // the return button and, with several pages, the page arrows) in place of the areas before. A CG
  // on show stays until it has been taken away.
  void DrawCells(int32_t entry, int32_t page, bool severalPages, CHitAreaList& areas);
  // Whether cell k of the page shows a seen variant.
  bool IsAvailable(int32_t k) const;
  // The cursor over cell k of a page of `cells` cells in the look (at rest: no cursor).
  void DrawCell(int32_t k, ItemState state, int32_t cells);

 private:
  ISelect& screen_;
  CGViewSprites& sprites_;
  ILayer* sheet_;
  const CGSeenList& seen_;
  CGThumbnails& thumbnails_;
  std::array<bool, cg_sheet::kCellsPerPage> available_{};
};
