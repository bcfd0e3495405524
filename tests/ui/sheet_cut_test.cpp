// Drawing a sheet cut: where the state's image comes from, how it lands, and what is refused.
#include "ui/sheet_cut.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "graphics/dib.h"

namespace {

uint32_t Pixel(ILayer& layer, int32_t x, int32_t y) {
  uint32_t value = 0;
  std::memcpy(&value, layer.GetPixelAddress(x, y), 4);
  return value;
}

void Fill(ILayer& layer, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel) {
  for (int32_t row = y; row < y + h; ++row) {
    for (int32_t column = x; column < x + w; ++column) std::memcpy(layer.GetPixelAddress(column, row), &pixel, 4);
  }
}

class SheetCutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet_.Create(8, 12);
    target_.Create(8, 8);
    // States 0, 1, 2 of the item stacked downwards, 4 rows apart.
    Fill(sheet_, 0, 0, 4, 4, 0xFF0000FF);
    Fill(sheet_, 0, 4, 4, 4, 0x80FF0000);
    Fill(sheet_, 0, 8, 4, 4, 0x00000000);
  }
  CDIB sheet_;
  CDIB target_;
};

constexpr SheetCut kTable[] = {{7, 2, 3, 4, 4, 0, 0, 0, 4}};

TEST_F(SheetCutTest, EachStateComesFromItsStepAndLandsAtTheCut) {
  Fill(target_, 0, 0, 8, 8, 0x4000FF00);
  ASSERT_TRUE(DrawSheetItem(target_, sheet_, kTable, 7, 1));
  EXPECT_EQ(Pixel(target_, 2, 3), 0x80FF0000u) << "copied whole, alpha included";
  EXPECT_EQ(Pixel(target_, 5, 6), 0x80FF0000u);
  EXPECT_EQ(Pixel(target_, 1, 3), 0x4000FF00u);
  EXPECT_EQ(Pixel(target_, 6, 6), 0x4000FF00u);
  EXPECT_EQ(Pixel(target_, 2, 7), 0x4000FF00u);

  // A transparent state laid over keeps the target; blended by alpha it keeps the target's alpha.
  ASSERT_TRUE(DrawSheetItem(target_, sheet_, kTable, 7, 2, CutBlend::kOver));
  EXPECT_EQ(Pixel(target_, 3, 4), 0x80FF0000u);
  ASSERT_TRUE(DrawSheetItem(target_, sheet_, kTable, 7, 0, CutBlend::kAlphaBlend));
  EXPECT_EQ(Pixel(target_, 3, 4) & 0x00FFFFFFu, 0x000000FFu);
  EXPECT_EQ(Pixel(target_, 3, 4) >> 24, 0x80u);
}

TEST_F(SheetCutTest, UnknownItemsAndFarStatesDrawNothing) {
  EXPECT_FALSE(DrawSheetItem(target_, sheet_, kTable, 8, 0));
  EXPECT_TRUE(DrawSheetItem(target_, sheet_, kTable, 7, INT_MAX)) << "the item is known";
  EXPECT_TRUE(DrawSheetItem(target_, sheet_, kTable, 7, 3)) << "past the sheet: clipped away";
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(Pixel(target_, x, y), 0u) << x << "," << y;
  }
}

}  // namespace
