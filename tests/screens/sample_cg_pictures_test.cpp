// The sample game's CG pictures as the gallery and the CG viewer open them by the names of the
// engine's CG table: every CG a picture covering the screen (a variant drawn over its base, as the
// engine draws a difference picture), told apart from the other variants of its position; every
// position's thumbnail a cell per variant (four to a row, 228x128), each cell unlike the others;
// and every gallery page's thumbnail showing, for each of its twelve positions, that position's
// first cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/akb.h"
#include "graphics/dib.h"
#include "script/cg_table.h"
#include "support/sample_game_data.h"

namespace {

constexpr int32_t kCellWidth = 228;
constexpr int32_t kCellHeight = 128;
constexpr int32_t kCellsPerRow = 4;
constexpr size_t kPositionsPerPage = 12;
const std::vector<std::string> kPageThumbnails = {"cgmode_thm00.akb", "cgmode_thm01.akb", "cgmode_thm02.akb"};

// Members decoded as the engine decodes them, each on a canvas of its own size, into one layer
// kept from picture to picture: a fresh screen-sized layer for each of the 261 CGs costs seconds.
class Decoder {
 public:
  // False, with a failure, when the member is not a picture.
  bool Decode(const std::string& name) {
    const std::vector<uint8_t> file = SampleGameMember("layer.arc", name);
    CAkb akb(file.data(), file.size());
    if (!akb.IsWellFormed()) {
      ADD_FAILURE() << name << " is not a picture";
      return false;
    }
    const auto width = static_cast<int32_t>(akb.GetCanvasWidth());
    const auto height = static_cast<int32_t>(akb.GetCanvasHeight());
    if (akb.IsDifference()) {
      // The base first, then the stored rectangle's pixels but those that keep the base.
      if (!Decode(akb.GetBaseName())) return false;
      CDIB work;
      work.Resize(width, height);
      platform::Rect rect;
      const bool decoded = akb.Decode(&work, 0, 0, &rect, 0);
      EXPECT_TRUE(decoded) << name;
      for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) {
          uint32_t pixel;
          std::memcpy(&pixel, work.GetPixelAddress(x, y), 4);
          if ((pixel & 0xFFFFFF) != CAkb::kKeepBaseColour) std::memcpy(layer_.GetPixelAddress(x, y), &pixel, 4);
        }
      }
      return decoded;
    }
    if (width != width_ || height != height_) {
      layer_.Resize(width, height);
      width_ = width;
      height_ = height;
    } else {
      for (int32_t y = 0; y < height_; ++y) std::memset(layer_.GetPixelAddress(0, y), 0, size_t{4} * width_);
    }
    const bool decoded = akb.Decode(&layer_, 0, 0, nullptr, 0);
    EXPECT_TRUE(decoded) << name;
    return decoded;
  }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // 0xAARRGGBB
  uint32_t At(int32_t x, int32_t y) {
    uint32_t pixel;
    std::memcpy(&pixel, layer_.GetPixelAddress(x, y), 4);
    return pixel;
  }

  // FNV-1a over the pixels, a pixel at a time: two pictures with the same digest are taken for
  // the same picture.
  uint64_t Digest() {
    uint64_t digest = 0xCBF29CE484222325u;
    for (int32_t y = 0; y < height_; ++y) {
      const uint8_t* row = layer_.GetPixelAddress(0, y);
      for (int32_t x = 0; x < width_; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, row + size_t{4} * x, 4);
        digest = (digest ^ pixel) * 0x100000001B3u;
      }
    }
    return digest;
  }

 private:
  CDIB layer_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

std::vector<cg_table::CGListEntry> Positions() {
  std::vector<cg_table::CGListEntry> positions = cg_table::CGList();
  positions.pop_back();  // the end entry
  return positions;
}

// Cell k of a picture of cells, four to a row; empty when the picture does not reach it.
std::vector<uint32_t> Cell(Decoder& picture, size_t k) {
  const int32_t left = kCellWidth * static_cast<int32_t>(k % kCellsPerRow);
  const int32_t top = kCellHeight * static_cast<int32_t>(k / kCellsPerRow);
  if (left + kCellWidth > picture.Width() || top + kCellHeight > picture.Height()) return {};
  std::vector<uint32_t> cell;
  for (int32_t y = top; y < top + kCellHeight; ++y) {
    for (int32_t x = left; x < left + kCellWidth; ++x) cell.push_back(picture.At(x, y));
  }
  return cell;
}

TEST(SampleCGPictures, EveryCGCoversTheScreenUnlikeTheOtherVariantsOfItsPosition) {
  Decoder picture;
  std::map<uint32_t, uint64_t> screens;  // by CG number
  for (const cg_table::CGRow& cg : cg_table::CGRows()) {
    if (cg.number == cg_table::kEnd) continue;
    SCOPED_TRACE(cg.picture);
    if (!picture.Decode(cg.picture)) continue;
    EXPECT_EQ(picture.Width(), 1280);
    EXPECT_EQ(picture.Height(), 720);
    EXPECT_EQ(picture.At(0, 0) >> 24, 0xFFu) << "the screen's corner is not covered";
    screens[cg.number] = picture.Digest();
  }
  EXPECT_EQ(screens.size(), cg_table::kCGCount);
  for (const cg_table::CGListEntry& position : Positions()) {
    for (uint32_t a = position.first; a < position.first + position.count; ++a) {
      for (uint32_t b = a + 1; b < position.first + position.count; ++b) {
        EXPECT_NE(screens[a], screens[b]) << "CG " << a << " looks like CG " << b;
      }
    }
  }
}

TEST(SampleCGPictures, EveryThumbnailHoldsACellPerVariantEachUnlikeTheOthers) {
  Decoder picture;
  for (const cg_table::CGListEntry& position : Positions()) {
    SCOPED_TRACE(position.thumbnail);
    if (!picture.Decode(position.thumbnail)) continue;
    std::set<std::vector<uint32_t>> cells;
    for (size_t v = 0; v < position.count; ++v) {
      const std::vector<uint32_t> cell = Cell(picture, v);
      ASSERT_FALSE(cell.empty()) << "no cell for variant " << v;
      // A scene, not a card: many colours, every pixel drawn.
      std::set<uint32_t> colours(cell.begin(), cell.end());
      EXPECT_GT(colours.size(), 50u) << "variant " << v << " is a plain card";
      EXPECT_EQ(*std::min_element(cell.begin(), cell.end(), [](uint32_t a, uint32_t b) { return a >> 24 < b >> 24; }) >> 24, 0xFFu)
          << "variant " << v << " is not wholly drawn";
      EXPECT_TRUE(cells.insert(cell).second) << "variant " << v << " looks like an earlier variant";
    }
  }
}

TEST(SampleCGPictures, EachPageThumbnailShowsItsPositionsFirstCells) {
  const std::vector<cg_table::CGListEntry> positions = Positions();
  ASSERT_EQ((positions.size() + kPositionsPerPage - 1) / kPositionsPerPage, kPageThumbnails.size());
  Decoder picture;
  for (size_t page = 0; page < kPageThumbnails.size(); ++page) {
    for (size_t k = 0; k < kPositionsPerPage && page * kPositionsPerPage + k < positions.size(); ++k) {
      const cg_table::CGListEntry& position = positions[page * kPositionsPerPage + k];
      SCOPED_TRACE(kPageThumbnails[page] + " cell " + std::to_string(k) + ", " + position.thumbnail);
      ASSERT_TRUE(picture.Decode(kPageThumbnails[page]));
      const std::vector<uint32_t> cell = Cell(picture, k);
      ASSERT_FALSE(cell.empty());
      ASSERT_TRUE(picture.Decode(position.thumbnail));
      EXPECT_TRUE(cell == Cell(picture, 0)) << "not the first variant's cell";
    }
  }
}

}  // namespace
