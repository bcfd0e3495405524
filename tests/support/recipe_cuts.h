// A parts sheet's recipe against the rectangles a screen cuts from it: each part (every state of
// every item) lies inside exactly one cut, and each cut is drawn whole, as its kind says, and
// carries the text it must show. Shared by the tests of the sample game's parts sheets.
#pragma once
#include <string>
#include <vector>

#include "sheetmaker/sheet_recipe.h"

// How a cut is drawn whole. The screens draw most cuts as opaque pictures; the few that let what
// lies under them show through say so here, cut by cut, so that a cut left unpainted by mistake
// is never taken for one of them.
enum class CutFill {
  kPainted,  // a part as large as the cut fills or shades it
  kFrame,    // a part as large as the cut draws its border; nothing in it paints: clear inside
  kBare,     // glyphs alone: a part as large as the cut writes them; nothing in it paints or borders
};

struct RecipeCut {
  std::string what;
  sheetmaker::Rect rect;
  std::string label;  // UTF-8: a text it shows exactly once among any others; empty: none asked
  CutFill fill = CutFill::kPainted;
};

inline bool Inside(const sheetmaker::Rect& inner, const sheetmaker::Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Adds a test failure, naming the part or the cut, for each rule broken.
void ExpectPartsInOneCutAndCutsWhole(const sheetmaker::Recipe& recipe, const std::vector<RecipeCut>& cuts);
