/*
 * Finds an item's cut in a screen's table and draws the image of the wanted state through the
 * layer operation that the blend names.
 */
#include "ui/sheet_cut.h"

#include "graphics/layer.h"

const SheetCut* FindSheetCut(std::span<const SheetCut> table, int32_t item) {
  for (const SheetCut& cut : table) {
    // With duplicate ids the first cut wins. The pointer leads into the caller's table, so it
    // lasts only as long as that does.
    if (cut.item == item) return &cut;
  }
  return nullptr;
}

void DrawSheetCut(ILayer& target, ILayer& sheet, const SheetCut& cut, int32_t state, CutBlend blend) {
  // In 64 bits: a state number from a script or file cannot wrap the source position.
  const int64_t sx = int64_t{cut.sheetX} + int64_t{cut.stepX} * state;
  const int64_t sy = int64_t{cut.sheetY} + int64_t{cut.stepY} * state;
  // Casting a position beyond 32 bits would change it, so nothing is drawn: stepX 100 with state
  // 30000000 gives 3000000000, above INT32_MAX.
  if (sx < INT32_MIN || sx > INT32_MAX || sy < INT32_MIN || sy > INT32_MAX) return;
  const auto x = static_cast<int32_t>(sx);
  const auto y = static_cast<int32_t>(sy);
  switch (blend) {
    case CutBlend::kCopy:
      target.Copy(cut.x, cut.y, cut.width, cut.height, &sheet, x, y, 1);
      break;
    case CutBlend::kOver:
      target.Over(cut.x, cut.y, cut.width, cut.height, &sheet, x, y);
      break;
    case CutBlend::kAlphaBlend:
      target.AlphaBlend(cut.x, cut.y, cut.width, cut.height, &sheet, x, y);
      break;
  }
}

bool DrawSheetItem(ILayer& target, ILayer& sheet, std::span<const SheetCut> table, int32_t item, int32_t state,
                   CutBlend blend) {
  const SheetCut* cut = FindSheetCut(table, item);
  if (!cut) return false;
  DrawSheetCut(target, sheet, *cut, state, blend);
  return true;
}
