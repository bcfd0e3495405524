// How the sample sheets' tests compare the rectangles of a recipe's items.
#pragma once
#include "sheetmaker/sheet_recipe.h"

inline bool Inside(const sheetmaker::Rect& inner, const sheetmaker::Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

inline bool Overlap(const sheetmaker::Rect& a, const sheetmaker::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
