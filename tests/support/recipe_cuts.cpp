/*
 * Walks every state of every item, finds the one cut that holds its rectangle, and gathers per cut
 * whether some part drew it whole and which texts fell inside. Only after all parts are seen are
 * the cuts themselves judged, because any part may be the one that completes a cut.
 */
#include "support/recipe_cuts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text_codec.h"

namespace {

// Whether a part as large as the cut draws it whole, as the cut's kind asks.
bool DrawsWhole(const sheetmaker::Look& look, CutFill fill) {
  switch (fill) {
    case CutFill::kPainted:
      return look.paint.has_value();
    case CutFill::kFrame:
      return look.border.has_value();
    case CutFill::kBare:
      return look.text.has_value();
  }
  return false;
}

}  // namespace

void ExpectPartsInOneCutAndCutsWhole(const sheetmaker::Recipe& recipe, const std::vector<RecipeCut>& cuts) {
  std::vector<bool> whole(cuts.size(), false);
  std::vector<std::vector<std::string>> texts(cuts.size());
  for (const sheetmaker::Item& item : recipe.items) {
    for (size_t state = 0; state < item.states.size(); ++state) {
      SCOPED_TRACE(item.name + " " + item.states[state].name);
      const sheetmaker::Rect rect = item.StateRect(state);
      std::vector<size_t> holding;
      for (size_t c = 0; c < cuts.size(); ++c) {
        if (Inside(rect, cuts[c].rect)) holding.push_back(c);
      }
      // A part held by no cut or by several cannot be credited to one, so it is reported and
      // skipped. With a cut at x 10 and 100 wide, a part at x 100 and 20 wide ends at 120, past
      // 110, and is not held.
      if (holding.size() != 1) {
        ADD_FAILURE() << "drawn across cuts or outside them (" << holding.size() << " cuts hold it)";
        continue;
      }
      const RecipeCut& cut = cuts[holding.front()];
      const sheetmaker::Look& look = item.states[state].look;
      // The rectangles must be equal: a smaller part inside the cut never marks it whole.
      if (rect == cut.rect && DrawsWhole(look, cut.fill)) whole[holding.front()] = true;
      if (look.text) texts[holding.front()].push_back(look.text->sjis);
      if (cut.fill == CutFill::kFrame) {
        EXPECT_FALSE(look.paint) << cut.what << " is not clear inside";
      }
      if (cut.fill == CutFill::kBare) {
        EXPECT_FALSE(look.paint || look.border) << cut.what << " is not transparent around its glyph";
      }
    }
  }
  for (size_t c = 0; c < cuts.size(); ++c) {
    SCOPED_TRACE(cuts[c].what);
    EXPECT_TRUE(whole[c]) << "no part draws the whole cut";
    if (!cuts[c].label.empty()) {
      // The label is converted because the looks keep their text in Shift-JIS; a text repeated by
      // two states counts twice and fails.
      EXPECT_EQ(std::count(texts[c].begin(), texts[c].end(), platform::Sjis(cuts[c].label)), 1) << cuts[c].label;
    }
  }
}
