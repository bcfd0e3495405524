// The CG viewer the gallery opens on one of its positions. It first shows the position's variants
// as a grid of cells, a page of twelve at a time: a seen variant as its thumbnail, an unseen one as
// a locked cell. Deciding on a seen variant shows it full screen; from there the player steps
// forward and back through every seen CG of the whole list, across positions, and cancel goes
// back to the grid page of the CG last shown. The viewer ends from the grid with the position it
// shows last, times kResultPerEntry, so that the gallery can turn to that position's page.
//
// The viewer's sprites lie over the gallery: a shaded background holding the grid (and, while one
// CG fades into the next, the CG before), the bottom bar with the page arrows, the page counter
// and the return button, the full-screen picture, and the cursor over the cell under the pointer.
// A CG is put together in the document's sprite layers: loaded into the scratch layer and laid
// onto the composition layer over opaque black, with its overlay pictures keyed over it
// (cg_composition.h). The viewer walks the list of CGs seen (cg_seen_list.h) and keeps the
// thumbnails of the position it shows (cg_thumbnails.h).
#pragma once
#include <cstdint>
#include <optional>

#include "screens/extras/cg_seen_list.h"
#include "screens/extras/cg_sheet.h"
#include "screens/extras/cg_thumbnails.h"
#include "screens/extras/cg_variant_grid.h"
#include "screens/extras/cg_view_sprites.h"
#include "screens/extras/omake_parts.h"
#include "script/cg_table.h"
#include "ui/arrow_keys.h"
#include "ui/hit_id.h"
#include "ui/hover.h"
#include "ui/select.h"
#include "ui/sheet_cut.h"

class CSpriteLayer;
class ILayer;

namespace cg_view {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr int32_t kResultPerEntry = 256;

// The viewer's sprites, above the gallery's.
constexpr uint32_t kBackgroundPriority = 5;
constexpr uint32_t kBarPriority = 6;
constexpr uint32_t kPicturePriority = 7;
constexpr uint32_t kCursorPriority = 7;

// The grid lies on black at alpha 203, the bar picture of the parts sheet blended in along the
// bottom, where the bottom-bar sprite carries the arrows, the counter and the return button.
constexpr uint32_t kShade = 0xCB000000;
constexpr int32_t kBarY = 655;
constexpr int32_t kBarHeight = 65;
constexpr platform::Point kBarInSheet = {0, 855};

// The grid is centred in the screen above the bar, nudged right and down by these.
constexpr int32_t kGridAreaHeight = 690;
constexpr int32_t kGridNudgeX = 4;
constexpr int32_t kGridNudgeY = 16;

// The cells on a variant page, and where cell k of a page of that many stands.
constexpr int32_t CellsOnPage(uint32_t variants, int32_t page) {
  const int64_t left = int64_t{variants} - int64_t{cg_sheet::kCellsPerPage} * page;
  return static_cast<int32_t>(left < 0 ? 0 : left > cg_sheet::kCellsPerPage ? cg_sheet::kCellsPerPage : left);
}
constexpr int32_t VariantPages(uint32_t variants) {
  return static_cast<int32_t>((int64_t{variants} + cg_sheet::kCellsPerPage - 1) / cg_sheet::kCellsPerPage);
}
constexpr platform::Point CellPlace(int32_t cells, int32_t k) {
  using namespace cg_sheet;
  const int32_t columns = cells < kCellsPerRow ? cells : kCellsPerRow;
  const int32_t rows = (cells + kCellsPerRow - 1) / kCellsPerRow;
  const int32_t left = (kScreenWidth - columns * kCellStepX) / 2 + kGridNudgeX;
  const int32_t top = (kGridAreaHeight - rows * kCellStepY) / 2 + kGridNudgeY;
  return {left + kCellStepX * (k % kCellsPerRow), top + kCellStepY * (k / kCellsPerRow)};
}

// Hit ids: the cells of the page by index, the page arrows, the return button.
constexpr uint32_t kCellGroup = 0;
constexpr uint32_t kPageGroup = 1;
constexpr uint32_t kReturnGroup = 3;
constexpr int32_t CellId(int32_t k) { return HitId{kCellGroup, static_cast<uint32_t>(k)}.Value(); }
constexpr int32_t kPreviousPage = HitId{kPageGroup, 0}.Value();
constexpr int32_t kNextPage = HitId{kPageGroup, 1}.Value();
constexpr int32_t kReturn = HitId{kReturnGroup, 0}.Value();

// The bar's items on the bottom-bar sprite, a state a step down the sheet.
constexpr SheetCut kBarCuts[] = {
    {kPreviousPage, 535, 8, cg_sheet::kArrowWidth, cg_sheet::kArrowHeight, cg_sheet::kPreviousArrowInSheet.x,
     cg_sheet::kPreviousArrowInSheet.y, 0, cg_sheet::kArrowHeight},
    {kNextPage, 695, 8, cg_sheet::kArrowWidth, cg_sheet::kArrowHeight, cg_sheet::kNextArrowInSheet.x,
     cg_sheet::kNextArrowInSheet.y, 0, cg_sheet::kArrowHeight},
    {kReturn, 1191, 0, cg_sheet::kReturnWidth, cg_sheet::kReturnHeight, cg_sheet::kReturnInSheet.x,
     cg_sheet::kReturnInSheet.y, 0, cg_sheet::kReturnHeight},
};
// Where the bar's items answer the pointer on the screen. The arrows' areas lie 8 pixels lower than
// their pictures, as the game has them.
constexpr HitAreaRecord kBarAreas[] = {
    {static_cast<uint32_t>(kPreviousPage), 535, 671, 589, 711},
    {static_cast<uint32_t>(kNextPage), 695, 671, 749, 711},
    {static_cast<uint32_t>(kReturn), 1191, 655, 1269, 712},
};
// "page/pages" between the arrows, on the bottom-bar sprite.
constexpr cg_sheet::CounterPlaces kPageCounter = {{609, 12}, {626, 12}, {639, 18}, {652, 24}, {666, 24}, false};

// The variant page the grid opens on: the script's system value 17 over 15.
constexpr size_t kOpeningVariantValue = 17;
constexpr int32_t kOpeningVariantsPerPage = 15;

// The document's sprite layers: where a CG is loaded, where it is put together, and the layer the
// viewer takes away as it opens and under which it never brings a CG in.
constexpr int32_t kLoadLayer = 5;
constexpr int32_t kCompositionLayer = 2;
constexpr int32_t kCoveringLayer = 6;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
// A CG's overlay pictures (the first ones, up to the first missing) are keyed onto it by green.
constexpr size_t kOverlays = 4;
constexpr uint32_t kOverlayKey = 0xFF00FF00;

// Where an arrow key moves the pointer from the id under it on a grid page of `cells` cells:
// none to stay. With nothing under the pointer every key goes to cell 0; only items on the page
// are offered (the arrows and the counter only with several pages).
std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from, int32_t cells, bool severalPages);

}  // namespace cg_view

class CCGView final : public ISelect {
 public:
  enum class Mode { kChoosing, kViewing };

  // For position `entry` of the CG list, drawing from the gallery's parts sheet, with the gallery
  // under it (neither owned; a null gallery is never asked to turn its page).
  CCGView(const ScreenContext& context, int32_t entry, ILayer* partsSheet, ICGGalleryPages* gallery);
  ~CCGView() override;

  // To the full-size view: the picture brought in over what the background holds, the grid's
  // cursor and bar hidden. Nothing while the document's covering layer is shown.
  void Show() override;
  // Back to the grid: the picture taken away over it.
  void Hide() override;
  void End() override;
  void Begin() override;
  void Update() override;
  void OnCtrl() override;
  void OnKeyBackspace() override;
  void OnArrow(Arrow arrow) override;
  void OnWheel(int32_t value) override;
  void OnDecide() override;
  void OnCancel() override;

  Mode GetMode() const { return mode_; }
  int32_t GetEntry() const { return entry_; }
  int32_t GetVariantPage() const { return variantPage_; }
  int32_t GetVariant() const { return variant_; }
  int32_t GetHoverItem() const { return hover_.Current(); }
  CSpriteLayer* GetPictureSprite() const { return sprites_.picture.get(); }
  CSpriteLayer* GetBackgroundSprite() const { return sprites_.background.get(); }
  CSpriteLayer* GetBarSprite() const { return sprites_.bar.get(); }
  CSpriteLayer* GetCursorSprite() const { return sprites_.cursor.get(); }

 private:
  // The variants of the position shown, and their grid pages.
  uint32_t VariantCount() const;
  int32_t PageCount() const;

  void DrawPage(int32_t page);
  void DrawItem(int32_t id, ItemState state);
  void RequestFrame();
  void ForgetHover();

  void DecideOnGrid(int32_t id);

  void StepCG(int32_t direction);
  void ShowVariant(int32_t variant);
  void ReturnToGrid();
  void EndWithEntry();
  void SetCursorShapeArrow();
  void ClearWheel();

  CGSeenList seen_;
  ILayer* sheet_;
  ICGGalleryPages* gallery_;

  HoverTracker hover_;
  Mode mode_ = Mode::kChoosing;
  int32_t entry_;
  int32_t variant_ = 0;
  int32_t galleryPage_;
  int32_t variantPage_ = 0;

  CGViewSprites sprites_;
  CGThumbnails thumbnails_;
  CGVariantGrid grid_;
};
