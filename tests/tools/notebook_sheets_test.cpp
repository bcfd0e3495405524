// The sample game's notebook parts sheet (demo/sheets/archive00_p.sheet) against what the notebook
// cuts from it: the unseen-content mark is copied onto the page picture as whole pixels, so every
// pixel of its piece replaces the page's, and a transparent one would leave a hole through the
// page (the view's grey showed around a round mark).
#include <gtest/gtest.h>

#include "sample_sheets.h"
#include "screens/system/notebook_layout.h"
#include "sheetmaker/sheet_recipe.h"

namespace {

using sheetmaker::Rect;

TEST(NotebookSheetsTest, TheMarkFillsItsPieceOpaquely) {
  const sheetmaker::Recipe recipe = ReadSheet("archive00_p.sheet");
  const Rect piece{notebook::kMarkPiece.x, notebook::kMarkPiece.y, notebook::kMarkSize, notebook::kMarkSize};
  const sheetmaker::Item* mark = nullptr;
  for (const sheetmaker::Item& item : recipe.items) {
    if (item.rect == piece) mark = &item;
  }
  ASSERT_NE(mark, nullptr) << "no item drawn on the mark's piece";
  EXPECT_EQ(mark->shape, sheetmaker::Shape::Cell) << "an ellipse leaves its corners transparent";
  EXPECT_EQ(mark->radius, 0) << "rounded corners are transparent";
  ASSERT_EQ(mark->states.size(), 1u);
  const auto& paint = mark->states[0].look.paint;
  ASSERT_TRUE(paint.has_value());
  EXPECT_EQ(paint->from.a, 255);
  if (paint->gradient) {
    EXPECT_EQ(paint->to.a, 255);
  }
  if (const auto& border = mark->states[0].look.border) {
    EXPECT_EQ(border->colour.a, 255);
  }
}

}  // namespace
