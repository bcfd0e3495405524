// The sample game's notebook pictures and hit areas as the notebook cuts and tests them: the hit
// areas stand where the layout draws each item, every piece the notebook copies from its sheets
// is painted (and the list sheet's unused rows are not), and every page picture is 808 wide, taller
// than its entry's last cut line and shows each stage as a band of its own colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/akb.h"
#include "graphics/dib.h"
#include "screens/system/notebook_layout.h"
#include "screens/system/notebook_stages.h"
#include "screens/system/system_frame.h"
#include "support/sample_game_data.h"

namespace {

using namespace notebook;

// A sample picture decoded as the engine decodes it.
class Picture {
 public:
  explicit Picture(const std::string& name) {
    const std::vector<uint8_t> file = SampleGameMember("layer.arc", name);
    CAkb akb(file.data(), file.size());
    // A constructor cannot hold a fatal gtest assertion, so a bad picture is reported here and the
    // test goes on.
    EXPECT_TRUE(akb.IsWellFormed()) << name;
    width_ = static_cast<int32_t>(akb.GetCanvasWidth());
    height_ = static_cast<int32_t>(akb.GetCanvasHeight());
    layer_.Resize(width_, height_);
    // Cleared before decoding, so that a pixel Decode does not write has alpha 0 and reads as
    // unpainted. Each row is reached through its own address, which assumes nothing about how rows
    // follow one another in memory.
    for (int32_t y = 0; y < height_; ++y) std::memset(layer_.GetPixelAddress(0, y), 0, size_t{4} * width_);
    EXPECT_TRUE(akb.Decode(&layer_, 0, 0, nullptr, 0)) << name;
  }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // The coordinates are not checked: the caller keeps them within Width and Height. The pixel's
  // top byte is its alpha.
  uint32_t At(int32_t x, int32_t y) {
    uint32_t pixel;
    std::memcpy(&pixel, layer_.GetPixelAddress(x, y), 4);
    return pixel;
  }
  // Any alpha above zero counts, however faint.
  bool Painted(int32_t x, int32_t y) { return (At(x, y) >> 24) != 0; }

 private:
  CDIB layer_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// Gives the first record with the id, or null when there is none. The pointer is into the caller's
// vector and holds only as long as that vector is left unchanged.
const HitAreaRecord* FindArea(const std::vector<HitAreaRecord>& areas, int32_t id) {
  for (const HitAreaRecord& area : areas) {
    if (static_cast<int32_t>(area.id) == id) return &area;
  }
  return nullptr;
}

void ExpectArea(const std::vector<HitAreaRecord>& areas, int32_t id, platform::Rect rect) {
  const HitAreaRecord* area = FindArea(areas, id);
  // A missing area ends only this helper, before the null is read; the calling test goes on to its
  // next item. Ids are printed in hexadecimal.
  ASSERT_NE(area, nullptr) << std::hex << id;
  EXPECT_EQ(area->left, rect.left) << std::hex << id;
  EXPECT_EQ(area->top, rect.top) << std::hex << id;
  EXPECT_EQ(area->right, rect.right) << std::hex << id;
  EXPECT_EQ(area->bottom, rect.bottom) << std::hex << id;
}

TEST(SampleNotebookArt, HitAreasStandWhereTheLayoutDrawsEachItem) {
  const std::vector<HitAreaRecord> areas = SampleGameAreas(kAreaName);
  for (int32_t row = 0; row < kRowsPerPage; ++row) {
    // An area's right and bottom are its left and top plus the size, so the areas must match the
    // drawn places to the pixel.
    const platform::Point at = RowPlace(row);
    ExpectArea(areas, Row(row), {at.x, at.y, at.x + kRowWidth, at.y + kRowHeight});
  }
  for (const SheetCut& cut : kButtonCuts)
    ExpectArea(areas, cut.item, {cut.x, cut.y, cut.x + cut.width, cut.y + cut.height});
  ExpectArea(areas, kScrollBar, kScrollBarArea);
  // The tabs differ only in x; they share one size and the y at which they are shown.
  for (const system_frame::TabPlace& tab : system_frame::kTabPlaces) {
    ExpectArea(areas, Tab(tab.tab),
               {tab.x, system_frame::kTabShownY, tab.x + system_frame::kTabWidth,
                system_frame::kTabShownY + system_frame::kTabHeight});
  }
}

// Samples a point or two of each piece instead of scanning it, which is enough to notice a cut
// that falls on an empty part of a sheet.
TEST(SampleNotebookArt, EveryPieceTheNotebookCutsIsPainted) {
  Picture parts(kPartsSheetName);
  for (const SheetCut& cut : kButtonCuts) {
    // State s lies s steps from the first one on the sheet, along whichever axis the cut's steps
    // give. The sample is at mid-width, two rows down.
    for (int32_t s = 0; s < 4; ++s) {
      EXPECT_TRUE(parts.Painted(cut.sheetX + cut.stepX * s + cut.width / 2, cut.sheetY + cut.stepY * s + 2))
          << std::hex << cut.item << " state " << s;
    }
  }
  // The thumb has three states, not four, one below the other.
  for (int32_t s = 0; s < 3; ++s) EXPECT_TRUE(parts.Painted(kThumbPiece.x + 24, kThumbPiece.y + kThumbHeight * s + 25));
  EXPECT_TRUE(parts.Painted(kMarkPiece.x + kMarkSize / 2, kMarkPiece.y + kMarkSize / 2));
  EXPECT_TRUE(parts.Painted(kHelpBarPiece.x + 5, kHelpBarPiece.y + 5));
  EXPECT_TRUE(parts.Painted(kHelpBarPiece.x + kHelpBarPieceWidth - 2, kHelpBarPiece.y + kHelpBarPieceHeight - 2));
  // Here the piece must be empty. It is sampled every 8 pixels across and every 4 down, so a
  // single painted pixel between those points would pass.
  for (int32_t x = 0; x < system_frame::kHelpBarWidth; x += 8) {
    for (int32_t y = 0; y < system_frame::kHelpBarHeight; y += 4) {
      EXPECT_FALSE(parts.Painted(kEmptyHelpBar.x + x, kEmptyHelpBar.y + y)) << "the frame's help bar is see-through";
    }
  }
  // A tab's images stand in its own column, with the four states one tab height apart.
  for (const system_frame::TabPlace& tab : system_frame::kTabPlaces) {
    for (int32_t s = 0; s < 4; ++s) {
      EXPECT_TRUE(parts.Painted(kTabImages.x + tab.column + 26, kTabImages.y + system_frame::kTabHeight * s + 19))
          << "tab " << tab.tab << " state " << s;
    }
  }

  Picture list(kListSheetName);
  EXPECT_EQ(list.Width(), 4 * kRowWidth);
  for (int32_t entry = 0; entry < kEntries; ++entry) {
    // Each entry is looked up for three flag values, shown and not shown; the points near two
    // opposite corners must both be painted.
    for (const int8_t value : {kLocked, kRead, kUnread}) {
      for (const bool shown : {false, true}) {
        const platform::Point piece = ListPiece(entry, value, shown, kSharedFlagBase);
        EXPECT_TRUE(list.Painted(piece.x + 2, piece.y + 2)) << entry << " " << int{value} << " " << shown;
        EXPECT_TRUE(list.Painted(piece.x + kRowWidth - 2, piece.y + kRowHeight - 2));
      }
    }
    // Rows 1 and 5 of the group are not used.
    const int32_t group = 7 * kRowHeight * (entry / 4);
    // Entries stand four to a group and a group is seven rows high, counted from 0. Entry 5 is in
    // column 1 of the second group, so its unused rows are 8 and 12 of the sheet.
    for (int32_t unused : {1, 5})
      EXPECT_FALSE(list.Painted(kRowWidth * (entry % 4) + 2, group + kRowHeight * unused + 2));
  }

  // Points near the top left and bottom right corners, so a title cut partly beyond its painted
  // area is noticed too.
  Picture titles(kTitleSheetName);
  for (int32_t entry = 0; entry < kEntries; ++entry) {
    const platform::Point piece = TitlePiece(entry);
    EXPECT_TRUE(titles.Painted(piece.x + 2, piece.y + 2)) << entry;
    EXPECT_TRUE(titles.Painted(piece.x + kTitleWidth - 2, piece.y + kTitleHeight - 2)) << entry;
  }
  for (const char* background : {kBackgroundName, kLastEntryBackgroundName}) {
    Picture picture(background);
    EXPECT_EQ(picture.Width(), 1280);
    EXPECT_EQ(picture.Height(), 720);
  }
}

TEST(SampleNotebookArt, EveryPageIsTallEnoughAndShowsEachStageAsABandOfItsOwn) {
  bool someCannotScroll = false;
  for (int32_t entry = 0; entry < kEntries; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    Picture page(PagePictureName(entry));
    EXPECT_EQ(page.Width(), notebook_stages::kPageWidth);
    // A page no taller than the view has nothing to scroll; at least one entry must be like that,
    // which is checked after the loop.
    if (page.Height() <= kPageView.Height()) someCannotScroll = true;
    const notebook_stages::StagedEntry* staged = notebook_stages::FindStagedEntry(entry);
    // An entry without stages has no cut lines, so only its width and height matter.
    if (!staged) continue;
    const int32_t lastCut = staged->cuts[static_cast<size_t>(staged->k - 1)];
    // Fatal, because the loop below relies on it: with a height equal to the last cut, the last
    // band would be empty and its sample would fall on the row just past the picture.
    ASSERT_GT(page.Height(), lastCut) << "the last stage adds rows";
    // Each stage a fill of its own: left of the labels, half way down its band.
    int32_t top = 0;
    uint32_t above = 0;
    // k cut lines make k + 1 bands. With k at 2 they run from 0 to the first cut, from there to
    // the second, and from there to the page's bottom.
    for (int32_t i = 0; i <= staged->k; ++i) {
      const int32_t bottom = i < staged->k ? staged->cuts[static_cast<size_t>(i)] : page.Height();
      const uint32_t fill = page.At(20, (top + bottom) / 2);
      EXPECT_EQ(fill >> 24, 0xFFu);
      // The first band has none above it. Only neighbours are compared, so two stages further
      // apart may share a colour.
      if (i > 0) {
        EXPECT_NE(fill, above) << "stage " << i;
      }
      above = fill;
      top = bottom;
    }
  }
  EXPECT_TRUE(someCannotScroll) << "a page that cannot scroll";
}

}  // namespace
