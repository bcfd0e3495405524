#include "cgpictures/cg_pictures.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <optional>

#include "common/akb_writer.h"
#include "script/cg_table.h"
#include "sheetmaker/sheet_drawing.h"
#include "sheetmaker/sheet_recipe.h"

namespace cgpictures {
namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;

using sheetmaker::Colour;
using sheetmaker::Item;
using sheetmaker::Recipe;
using sheetmaker::Rect;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
// A CG stores only the band in the middle of the screen that holds its words; the decoder fills
// the rest with the same colour. Every stored pixel costs, however plain, since the pictures'
// compression shrinks a run of equal bytes at most about eight times: the band is kept to the
// words, which keeps each of the 261 pictures near 11 KB.
constexpr int32_t kBandWidth = 300;
constexpr int32_t kBandHeight = 66;
constexpr int32_t kBandLeft = (kScreenWidth - kBandWidth) / 2;
constexpr int32_t kBandTop = (kScreenHeight - kBandHeight) / 2;

Colour ToColour(uint32_t argb) {
  return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
          static_cast<uint8_t>(argb >> 24)};
}

// Dark text on the light colours, white on the others, so that every label reads.
Colour TextColour(uint32_t argb) {
  const Colour c = ToColour(argb);
  const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
  return luma > 135 ? Colour{16, 24, 40, 255} : Colour{255, 255, 255, 255};
}

// The colour at 30% of its brightness, for a frame round it.
Colour Darker(uint32_t argb) {
  const Colour c = ToColour(argb);
  const auto dim = [](uint8_t v) { return static_cast<uint8_t>(v * 3 / 10); };
  return {dim(c.r), dim(c.g), dim(c.b), 255};
}

Item Box(const std::string& name, Rect rect, uint32_t fill, Colour border, int32_t borderWidth) {
  Item item;
  item.name = name;
  item.rect = rect;
  sheetmaker::Look look;
  look.paint = sheetmaker::Paint{ToColour(fill), ToColour(fill), std::nullopt};
  look.border = sheetmaker::Border{borderWidth, border};
  item.states.push_back({"", look});
  return item;
}

Item Label(const std::string& name, Rect rect, const std::string& text, int32_t size, Colour colour, bool bold) {
  Item item;
  item.name = name;
  item.rect = rect;
  sheetmaker::Look look;
  // The labels are ASCII, which Shift-JIS spells the same.
  look.text = sheetmaker::Text{text, size, colour, std::nullopt, 1, sheetmaker::Align::Centre, 0, bold};
  item.states.push_back({"", look});
  return item;
}

std::string Stem(const std::string& picture) { return picture.substr(0, picture.rfind('.')); }

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Where a CG stands in the gallery: its position, its variant there and the position's size.
struct Place {
  uint32_t position = 0;
  uint32_t variant = 0;
  uint32_t count = 0;
};

// The cell of one variant with its top-left corner at (x, y): the CG's number and name on its
// colour. Drawn the same wherever it stands, so a page's cell and the position's own first cell
// are the same pixels.
void AddCell(Recipe& recipe, int32_t x, int32_t y, const cg_table::CGRow& cg) {
  const uint32_t colour = CGColour(cg.number);
  const Colour text = TextColour(colour);
  const std::string id = "cell" + std::to_string(recipe.items.size());
  recipe.items.push_back(Box(id, {x, y, kCellWidth, kCellHeight}, colour, Darker(colour), 2));
  recipe.items.push_back(
      Label(id + "_number", {x + 8, y + 22, kCellWidth - 16, 40}, "CG " + std::to_string(cg.number), 32, text, true));
  recipe.items.push_back(Label(id + "_name", {x + 8, y + 66, kCellWidth - 16, 30}, Stem(cg.picture), 22, text, false));
}

// A picture of cells, all opaque: its colour alone is stored, a quarter less than with alpha. The
// cells after a last variant that leaves its row short are black; no screen cuts them.
std::vector<uint8_t> Encode(const sheetmaker::Sheet& sheet) {
  AkbPicture picture;
  picture.colourOnly = true;
  picture.alpha = 255;
  picture.width = static_cast<uint32_t>(sheet.width);
  picture.height = static_cast<uint32_t>(sheet.height);
  picture.pixels = reinterpret_cast<const uint8_t*>(sheet.pixels.data());
  picture.right = sheet.width;
  picture.bottom = sheet.height;
  return BuildAkb(picture);
}

class Maker {
 public:
  explicit Maker(const std::vector<std::string>& skip) : canvas_(size_t{kScreenWidth} * kScreenHeight) {
    for (const std::string& name : skip) skip_.push_back(Upper(name));
  }

  bool Skipped(const std::string& name) const {
    return std::find(skip_.begin(), skip_.end(), Upper(name)) != skip_.end();
  }

  // The screen-sized picture of a CG: the band with its words is all that is stored.
  bool CG(const cg_table::CGRow& cg, const Place& place, std::vector<uint8_t>* file, std::string* error) {
    const uint32_t colour = CGColour(cg.number);
    const Colour text = TextColour(colour);
    Recipe recipe;
    recipe.width = kBandWidth;
    recipe.height = kBandHeight;
    recipe.background = sheetmaker::Paint{ToColour(colour), ToColour(colour), std::nullopt};
    recipe.items.push_back(Label("name", {0, 0, kBandWidth, 42}, cg.picture, 36, text, true));
    const std::string detail = "CG " + std::to_string(cg.number) + "  pos " + std::to_string(place.position) +
                               "  var " + std::to_string(place.variant) + "/" + std::to_string(place.count);
    recipe.items.push_back(Label("detail", {0, 42, kBandWidth, 24}, detail, 20, text, false));
    sheetmaker::Sheet band;
    if (!sheetmaker::DrawSheet(recipe, &band, error)) return false;
    for (int32_t y = 0; y < kBandHeight; ++y) {
      std::copy_n(band.pixels.begin() + static_cast<ptrdiff_t>(y) * kBandWidth, kBandWidth,
                  canvas_.begin() + static_cast<ptrdiff_t>(kBandTop + y) * kScreenWidth + kBandLeft);
    }
    AkbPicture picture;
    picture.width = kScreenWidth;
    picture.height = kScreenHeight;
    picture.pixels = reinterpret_cast<const uint8_t*>(canvas_.data());
    picture.left = kBandLeft;
    picture.top = kBandTop;
    picture.right = kBandLeft + kBandWidth;
    picture.bottom = kBandTop + kBandHeight;
    // The band is opaque, so its colour alone is stored.
    picture.colourOnly = true;
    picture.alpha = 255;
    // Around the band the screen is black, as the viewer shows a picture's stored part on black:
    // the CG looks the same in the story and in the gallery.
    picture.fillMargins = true;
    picture.marginColour = kOpaqueBlack;
    *file = BuildAkb(picture);
    return true;
  }

 private:
  std::vector<std::string> skip_;
  std::vector<uint32_t> canvas_;  // the screen, of which only the band is read
};

// A picture holding `cells` cells, four to a row.
Recipe CellSheet(size_t cells) {
  Recipe recipe;
  recipe.width = kCellWidth * static_cast<int32_t>(std::min<size_t>(cells, kCellsPerRow));
  recipe.height = kCellHeight * static_cast<int32_t>((cells + kCellsPerRow - 1) / kCellsPerRow);
  return recipe;
}

// The name of gallery page p's thumbnail picture ("cgmode_thm00.akb").
std::string PageThumbnailName(uint32_t page) {
  char name[32];
  std::snprintf(name, sizeof name, "cgmode_thm%02u.akb", page);
  return name;
}

int32_t CellX(size_t k) { return kCellWidth * static_cast<int32_t>(k % kCellsPerRow); }
int32_t CellY(size_t k) { return kCellHeight * static_cast<int32_t>(k / kCellsPerRow); }

}  // namespace

uint32_t CGColour(uint32_t number) {
  // A cube of 4 x 4 x 4 colours, a step of 67 between the levels of a channel, so that any two
  // differ clearly. Numbers take them 27 apart, which is prime to 64: any 64 neighbouring numbers,
  // more than a position ever has variants, get 64 different colours.
  constexpr uint32_t kLevels[] = {50, 117, 184, 251};
  const uint32_t i = number * 27 % 64;
  return 0xFF000000u | kLevels[i / 16] << 16 | kLevels[i / 4 % 4] << 8 | kLevels[i % 4];
}

bool MakeGalleryPictures(const std::vector<std::string>& skip, std::vector<Picture>* pictures, std::string* error) {
  Maker maker(skip);
  std::vector<cg_table::CGListEntry> positions = cg_table::CGList();
  positions.pop_back();  // the end entry
  const auto add = [&](const std::string& name, std::vector<uint8_t> file) {
    pictures->push_back({name, std::move(file)});
  };
  for (uint32_t position = 0; position < positions.size(); ++position) {
    const cg_table::CGListEntry& entry = positions[position];
    for (uint32_t variant = 0; variant < entry.count; ++variant) {
      const cg_table::CGRow& cg = entry.row[variant];
      if (maker.Skipped(cg.picture)) continue;
      std::vector<uint8_t> file;
      if (!maker.CG(cg, {position, variant, entry.count}, &file, error)) return false;
      add(cg.picture, std::move(file));
    }
  }
  for (uint32_t position = 0; position < positions.size(); ++position) {
    const cg_table::CGListEntry& entry = positions[position];
    if (maker.Skipped(entry.thumbnail)) continue;
    Recipe recipe = CellSheet(entry.count);
    for (uint32_t variant = 0; variant < entry.count; ++variant) {
      AddCell(recipe, CellX(variant), CellY(variant), entry.row[variant]);
    }
    sheetmaker::Sheet sheet;
    if (!sheetmaker::DrawSheet(recipe, &sheet, error)) return false;
    add(entry.thumbnail, Encode(sheet));
  }
  const size_t pages = (positions.size() + kPositionsPerPage - 1) / kPositionsPerPage;
  for (uint32_t page = 0; page < pages; ++page) {
    const std::string name = PageThumbnailName(page);
    if (maker.Skipped(name)) continue;
    const size_t first = size_t{page} * kPositionsPerPage;
    const size_t count = std::min<size_t>(kPositionsPerPage, positions.size() - first);
    Recipe recipe = CellSheet(count);
    for (size_t k = 0; k < count; ++k) {
      const cg_table::CGListEntry& entry = positions[first + k];
      AddCell(recipe, CellX(k), CellY(k), *entry.row);
    }
    sheetmaker::Sheet sheet;
    if (!sheetmaker::DrawSheet(recipe, &sheet, error)) return false;
    add(name, Encode(sheet));
  }
  return true;
}

}  // namespace cgpictures
