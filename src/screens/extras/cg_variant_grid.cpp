/*
 * Draws a page of variants into the background sprite and keeps, per cell, whether it holds a seen
 * one. DrawCells sets these flags along with the hit areas; IsAvailable and DrawCell read them
 * later, so a page has to be drawn before its cells can be pointed at or decided on. The cursor is
 * a sprite of its own laid over the cells, so pointing never alters the drawn page.
 */
#include "screens/extras/cg_variant_grid.h"

#include "frame/hit_area.h"
#include "graphics/sprite_layer.h"
#include "screens/extras/cg_seen_list.h"
#include "screens/extras/cg_thumbnails.h"
#include "screens/extras/cg_view.h"
#include "screens/extras/cg_view_sprites.h"
#include "ui/select.h"

using namespace cg_view;

namespace {

constexpr int32_t kWholePixels = 1;  // Copy and FillRect: colour and alpha

}  // namespace

void CGVariantGrid::DrawCells(int32_t entry, int32_t page, bool severalPages, CHitAreaList& areas) {
  // With 30 variants, page 2 has 6 cells for variants 24 to 29; they stand in two rows from (166,
  // 222), cell 5 at (405, 361).
  const int32_t cells = CellsOnPage(seen_.VariantCount(entry), page);
  CSpriteLayer* thumbnails = thumbnails_.For(entry, seen_.ThumbnailName(entry));
  CSpriteLayer& background = *sprites_.background;
  ScreenRenderLock lock(screen_);
  // Replaces alpha as well as colour, which also wipes a CG that StepCG copied here.
  background.FillRect(0, 0, kScreenWidth, kScreenHeight, kShade, kWholePixels);
  background.AlphaBlend(0, kBarY, kScreenWidth, kBarHeight, sheet_, kBarInSheet.x, kBarInSheet.y);
  // A CG on show is cleared only once it has been taken away (Hide).
  if (!sprites_.picture->IsVisible()) sprites_.picture->FillRect(0, 0, kScreenWidth, kScreenHeight, 0, kWholePixels);
  sprites_.bar->FillRect(0, 0, kScreenWidth, kBarHeight, 0, kWholePixels);
  // The cursor may have stood on a cell of the page before.
  sprites_.cursor->SetVisible(0);
  available_.fill(false);
  areas.Clear();
  for (int32_t k = 0; k < cells; ++k) {
    const int32_t variant = page * cg_sheet::kCellsPerPage + k;
    const platform::Point at = CellPlace(cells, k);
    if (seen_.IsSeen(entry, variant)) {
      available_[static_cast<size_t>(k)] = true;
      if (thumbnails) {
        // Indexed by variant, not by cell, as one picture serves all the entry's pages: cell 0 of
        // page 1 is variant 12, cut from (0, 384).
        const platform::Point from = cg_sheet::ThumbnailInPicture(variant);
        background.Copy(at.x + cg_sheet::kThumbnailInset, at.y + cg_sheet::kThumbnailInset, cg_sheet::kThumbnailWidth,
                        cg_sheet::kThumbnailHeight, thumbnails, from.x, from.y, kWholePixels);
      }
    } else {
      background.Copy(at.x, at.y, cg_sheet::kCellWidth, cg_sheet::kCellHeight, sheet_, cg_sheet::kLockedCell.x,
                      cg_sheet::kLockedCell.y, kWholePixels);
    }
    areas.Add(
        {static_cast<uint32_t>(CellId(k)), at.x, at.y, at.x + cg_sheet::kCellWidth, at.y + cg_sheet::kCellHeight});
  }
  for (const HitAreaRecord& area : kBarAreas) {
    const bool pageArrow = static_cast<int32_t>(area.id) != kReturn;
    if (!pageArrow || severalPages) areas.Add(area);
  }
}

bool CGVariantGrid::IsAvailable(int32_t k) const {
  return k >= 0 && k < cg_sheet::kCellsPerPage && available_[static_cast<size_t>(k)];
}

void CGVariantGrid::DrawCell(int32_t k, ItemState state, int32_t cells) {
  if (k < 0 || k >= cg_sheet::kCellsPerPage) return;
  CSpriteLayer& cursor = *sprites_.cursor;
  ScreenRenderLock lock(screen_);
  if (state == ItemState::kNormal) {
    cursor.SetVisible(0);
    return;
  }
  // A locked cell gets no cursor, lit or pressed.
  if (!available_[static_cast<size_t>(k)]) return;
  if (state == ItemState::kLit) {
    const platform::Point at = CellPlace(cells, k);
    cursor.SetPosition(at.x, at.y);
    cursor.Copy(0, 0, cg_sheet::kCellWidth, cg_sheet::kCellHeight, sheet_, cg_sheet::kCursorHover.x,
                cg_sheet::kCursorHover.y, kWholePixels);
    cursor.SetAlpha(255);
    cursor.SetVisible(1);
  } else if (state == ItemState::kPressed) {
    // Only the cursor's pixels change; its place and visibility stay as the lit look left them.
    cursor.Copy(0, 0, cg_sheet::kCellWidth, cg_sheet::kCellHeight, sheet_, cg_sheet::kCursorPressed.x,
                cg_sheet::kCursorPressed.y, kWholePixels);
  }
}
