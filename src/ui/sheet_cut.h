// Screens draw their items from sheets: one picture holds every item of a screen, each item once
// per state (normal, highlighted, pressed, unavailable ...) at a fixed step from the state
// before. A screen's layout is a table of cuts, one per item; one function draws an item in a
// state, so the tables of a screen's layout map one to one onto its code.
#pragma once
#include <cstdint>
#include <span>

class ILayer;

struct SheetCut {
  int32_t item;  // the screen's id of the item
  int32_t x;     // where it is drawn on the target
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t sheetX;  // its image in state 0
  int32_t sheetY;
  int32_t stepX;  // from one state's image to the next
  int32_t stepY;
};

enum class CutBlend {
  kCopy,        // every byte of the cut replaces the target's
  kOver,        // laid over the target by its alpha, the alpha of both combined
  kAlphaBlend,  // blended into the target's colour by its alpha, the target's alpha kept
};

// The cut of the item, or null.
const SheetCut* FindSheetCut(std::span<const SheetCut> table, int32_t item);
// Draws the cut's image in the state; clipped to both layers.
void DrawSheetCut(ILayer& target, ILayer& sheet, const SheetCut& cut, int32_t state, CutBlend blend = CutBlend::kCopy);
// Draws the item of the table in the state: false (nothing drawn) for an item not in it.
bool DrawSheetItem(ILayer& target, ILayer& sheet, std::span<const SheetCut> table, int32_t item, int32_t state,
                   CutBlend blend = CutBlend::kCopy);
