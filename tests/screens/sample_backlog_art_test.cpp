// The sample game's backlog pictures as the backlog screen lays them: every button it draws at its
// fixed place stays inside the row panel of the cover it belongs to, or clear of the bottom band
// of the system screens' base where the tab bar lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/akb.h"
#include "graphics/dib.h"
#include "screens/system/backlog_layout.h"
#include "support/sample_game_data.h"

namespace {

using namespace backlog;

// Where the sample's art draws them (demo/sheets): the cover's row panels, from x 6 to 1078 and
// 200 high from y 34, 208 apart; the base's bottom band, from its rule at y 667 down.
constexpr int32_t kPanelLeft = 6;
constexpr int32_t kPanelRight = 1078;
constexpr int32_t kBandTop = 667;

struct Bounds {
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  bool Empty() const { return left > right; }
};

// What a cut draws on the screen, in any of its four states: the bounds of its pixels that are
// not wholly transparent.
Bounds Drawn(ILayer& sheet, const SheetCut& cut) {
  Bounds drawn;
  for (int32_t state = 0; state < 4; ++state) {
    for (int32_t y = 0; y < cut.height; ++y) {
      for (int32_t x = 0; x < cut.width; ++x) {
        const int32_t sx = cut.sheetX + cut.stepX * state + x;
        const int32_t sy = cut.sheetY + cut.stepY * state + y;
        if (sx >= sheet.GetWidth() || sy >= sheet.GetHeight()) continue;
        uint32_t pixel;
        std::memcpy(&pixel, sheet.GetPixelAddress(sx, sy), 4);
        if ((pixel >> 24) == 0) continue;
        drawn.left = std::min(drawn.left, cut.x + x);
        drawn.top = std::min(drawn.top, cut.y + y);
        drawn.right = std::max(drawn.right, cut.x + x + 1);
        drawn.bottom = std::max(drawn.bottom, cut.y + y + 1);
      }
    }
  }
  return drawn;
}

TEST(SampleBacklogArt, ButtonsStayInTheirPanelsAndAboveTheTabBand) {
  const std::vector<uint8_t> file = SampleGameMember("layer.arc", kSheetName);
  CAkb akb(file.data(), file.size());
  ASSERT_TRUE(akb.IsWellFormed());
  CDIB sheet;
  sheet.Create(static_cast<int32_t>(akb.GetCanvasWidth()), static_cast<int32_t>(akb.GetCanvasHeight()));
  for (int32_t y = 0; y < sheet.GetHeight(); ++y) std::memset(sheet.GetPixelAddress(0, y), 0, size_t{4} * sheet.GetWidth());
  ASSERT_TRUE(akb.Decode(&sheet, 0, 0, nullptr, 0));
  const auto cutOf = [](int32_t id) {
    const SheetCut* cut = FindSheetCut(SheetCuts(), id);
    EXPECT_NE(cut, nullptr) << id;
    return cut ? *cut : SheetCut{};
  };
  for (int32_t row = 0; row < kPageSize; ++row) {
    for (const int32_t id : {ResumeId(row), RowId(row), CheckId(row)}) {
      const Bounds drawn = Drawn(sheet, cutOf(id));
      const int32_t panelTop = kRowTop + kRowPitch * row;
      ASSERT_FALSE(drawn.Empty()) << id;
      EXPECT_TRUE(drawn.left > kPanelLeft && drawn.right < kPanelRight && drawn.top > panelTop &&
                  drawn.bottom < panelTop + kStripHeight)
          << "button " << id << " drawn from (" << drawn.left << ", " << drawn.top << ") to (" << drawn.right << ", "
          << drawn.bottom << ") crosses the border of row " << row << "'s panel";
    }
  }
  for (const int32_t id : {kOneOlder, kOneNewer, kPageOlder, kPageNewer, kPlayCheckedId, kThumb}) {
    const Bounds drawn = Drawn(sheet, cutOf(id));
    ASSERT_FALSE(drawn.Empty()) << id;
    EXPECT_LE(drawn.bottom, kBandTop) << "button " << id << " reaches into the tab band";
  }
}

}  // namespace
