/*
 * Draws the gallery's CGs, encodes them as AKB pictures and builds thumbnail sheets from shrunken
 * copies of them. For each position in the CG list a base screen is drawn, and each later variant
 * is a copy of that base with its lights drawn over it. Variants are stored as differences from
 * the base where the base is made here too, and whole otherwise. A skipped picture is not output,
 * but its cell still goes into the thumbnails. One Maker serves the whole run, so a character's
 * sprite is shrunk once and then reused.
 */
#include "cgpictures/cg_pictures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "cgpictures/cg_scenes.h"
#include "common/akb_writer.h"
#include "script/cg_table.h"
#include "sheetmaker/sheet_drawing.h"

namespace cgpictures {
namespace {

// The colour a difference picture stores where its base shows through.
constexpr uint32_t kKeepBase = 0xFF00FF00;
constexpr size_t kScreenPixels = size_t{kScreenWidth} * kScreenHeight;

// 0xAARRGGBB pixels, top row first: the sheets' layout, which is the writer's B, G, R, A in memory.
using Pixels = std::vector<uint32_t>;

// Skip names and sheet names are compared through this, so case does not matter in them; the keys
// of the sheets map must already be upper case to be found. The lambda takes an unsigned char
// because std::toupper is undefined for negative values.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Without a dot rfind gives npos and the whole name is returned.
std::string Stem(const std::string& picture) { return picture.substr(0, picture.rfind('.')); }

// The shift binds tighter than the mask. Shift 0 gives blue, 8 green, 16 red and 24 alpha.
uint32_t Channel(uint32_t pixel, int shift) { return pixel >> shift & 0xFF; }

// `source` with straight alpha over the opaque `target`.
uint32_t Over(uint32_t target, uint32_t source) {
  const uint32_t a = source >> 24;
  if (a == 0) return target;
  if (a == 255) return source;
  uint32_t out = 0xFF000000;
  for (const int shift : {0, 8, 16}) {
    // Adding 127 rounds to the nearest value: 100 over 200 at alpha 64 is 44600 / 255, about
    // 174.9, and gives 175 where plain division would give 174.
    out |= ((Channel(source, shift) * a + Channel(target, shift) * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

// A character's standing picture shrunk and cut to its drawing.
struct Sprite {
  int32_t width = 0;
  int32_t height = 0;
  Pixels pixels;  // straight alpha
};

// The k x k average of every block, colours weighted by their alpha, cut to the pixels drawn.
Sprite Shrink(const sheetmaker::Sheet& sheet, int32_t k) {
  // The box starts inside out, so a sheet with nothing drawn still has right <= left after the
  // loop and returns an empty sprite of width 0.
  int32_t left = sheet.width, top = sheet.height, right = 0, bottom = 0;
  for (int32_t y = 0; y < sheet.height; ++y) {
    for (int32_t x = 0; x < sheet.width; ++x) {
      if (sheet.At(x, y) >> 24 == 0) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    }
  }
  Sprite sprite;
  if (right <= left) return sprite;
  // Rounds up so that no drawn column is lost: 10 columns at k = 4 make 3 blocks, the last
  // covering 2 columns. k must be at least 1.
  sprite.width = (right - left + k - 1) / k;
  sprite.height = (bottom - top + k - 1) / k;
  sprite.pixels.resize(size_t(sprite.width) * size_t(sprite.height));
  for (int32_t sy = 0; sy < sprite.height; ++sy) {
    for (int32_t sx = 0; sx < sprite.width; ++sx) {
      // A pixel adds at most 255 * 255 = 65025 to a sum, so 32 bits are enough for blocks up to k
      // = 257.
      uint32_t sum[4] = {};
      for (int32_t y = top + sy * k; y < std::min(bottom, top + sy * k + k); ++y) {
        for (int32_t x = left + sx * k; x < std::min(right, left + sx * k + k); ++x) {
          const uint32_t p = sheet.At(x, y), a = p >> 24;
          sum[0] += Channel(p, 0) * a, sum[1] += Channel(p, 8) * a, sum[2] += Channel(p, 16) * a, sum[3] += a;
        }
      }
      // A wholly transparent block keeps the zero that resize gave it, and the divisions by sum[3]
      // are avoided.
      if (sum[3] == 0) continue;
      // Alpha is averaged over the full k * k even where the block is cut at the box's edge, so
      // the missing pixels count as transparent: 8 opaque pixels at k = 4 give 8 * 255 / 16 = 127.
      // Colour is divided by the summed alpha instead, so transparent pixels do not tint it.
      const uint32_t alpha = sum[3] / static_cast<uint32_t>(k * k);
      sprite.pixels[size_t(sy) * size_t(sprite.width) + size_t(sx)] =
          alpha << 24 | (sum[2] / sum[3]) << 16 | (sum[1] / sum[3]) << 8 | sum[0] / sum[3];
    }
  }
  return sprite;
}

// The average of each of the cell's share of the screen: a CG shrunk into a thumbnail cell.
Pixels ShrinkToCell(const Pixels& screen) {
  Pixels cell(size_t{kCellWidth} * kCellHeight);
  for (int32_t cy = 0; cy < kCellHeight; ++cy) {
    // Multiplying before dividing makes each cell row end where the next begins, so no screen row
    // is lost or used twice: 10 rows shrunk to 4 would start at 0, 2, 5 and 7. The screen must be
    // no smaller than the cell, or n could be zero.
    const int32_t y0 = cy * kScreenHeight / kCellHeight, y1 = (cy + 1) * kScreenHeight / kCellHeight;
    for (int32_t cx = 0; cx < kCellWidth; ++cx) {
      const int32_t x0 = cx * kScreenWidth / kCellWidth, x1 = (cx + 1) * kScreenWidth / kCellWidth;
      uint32_t sum[3] = {};
      for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
          const uint32_t p = screen[size_t(y) * kScreenWidth + size_t(x)];
          sum[0] += Channel(p, 0), sum[1] += Channel(p, 8), sum[2] += Channel(p, 16);
        }
      }
      const auto n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      cell[size_t(cy) * kCellWidth + size_t(cx)] = 0xFF000000 | (sum[2] / n) << 16 | (sum[1] / n) << 8 | sum[0] / n;
    }
  }
  return cell;
}

std::vector<uint8_t> EncodeScreen(const Pixels& screen) {
  AkbPicture picture;
  picture.width = kScreenWidth;
  picture.height = kScreenHeight;
  // The picture holds a bare pointer into the screen, which must therefore stay alive and
  // unchanged until BuildAkb has returned.
  picture.pixels = reinterpret_cast<const uint8_t*>(screen.data());
  picture.right = kScreenWidth;
  picture.bottom = kScreenHeight;
  picture.colourOnly = true;  // opaque: its colour alone is stored
  picture.alpha = 255;
  return BuildAkb(picture);
}

// A variant as a difference picture of `base` (named `baseName`): only the rectangle where the two
// differ is stored, and in it every pixel the base already has is the colour that keeps the base.
std::vector<uint8_t> EncodeDifference(const Pixels& base, const Pixels& screen, const std::string& baseName) {
  int32_t left = kScreenWidth, top = kScreenHeight, right = 0, bottom = 0;
  // Everything starts as the keeping colour, so the loop has to copy just the pixels that changed.
  Pixels stored(kScreenPixels, kKeepBase);
  for (int32_t y = 0; y < kScreenHeight; ++y) {
    for (int32_t x = 0; x < kScreenWidth; ++x) {
      const size_t i = size_t(y) * kScreenWidth + size_t(x);
      if (screen[i] == base[i]) continue;
      stored[i] = screen[i];
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    }
  }
  // A variant equal to its base would leave an empty rectangle. One corner pixel is stored
  // instead, and since it still holds the keeping colour the base shows unchanged.
  if (right <= left) left = 0, top = 0, right = 1, bottom = 1;
  AkbPicture picture;
  picture.width = kScreenWidth;
  picture.height = kScreenHeight;
  picture.pixels = reinterpret_cast<const uint8_t*>(stored.data());
  picture.left = left, picture.top = top, picture.right = right, picture.bottom = bottom;
  picture.colourOnly = true;
  picture.alpha = 255;
  picture.baseName = baseName;
  return BuildAkb(picture);
}

// Lays the cells out from left to right and then downwards. Each must hold kCellWidth *
// kCellHeight pixels; they are read through the pointers and not kept.
std::vector<uint8_t> EncodeCells(const std::vector<const Pixels*>& cells) {
  // A sheet with less than one full row is as wide as its cells. At 4 to a row, 3 cells would make
  // a 3 x 1 sheet and 6 a 4 x 2 one.
  const size_t columns = std::min<size_t>(cells.size(), kCellsPerRow);
  const size_t rows = (cells.size() + kCellsPerRow - 1) / kCellsPerRow;
  const size_t width = columns * kCellWidth;
  // Cells after a last variant that leaves its row short stay black; no screen cuts them.
  Pixels sheet(width * rows * kCellHeight, 0xFF000000);
  for (size_t k = 0; k < cells.size(); ++k) {
    // At 4 to a row, cell 5 would go to column 1 of row 1, counting from 0.
    const size_t x = k % kCellsPerRow * kCellWidth, y = k / kCellsPerRow * kCellHeight;
    for (size_t row = 0; row < kCellHeight; ++row) {
      std::copy_n(cells[k]->begin() + static_cast<ptrdiff_t>(row * kCellWidth), kCellWidth,
                  sheet.begin() + static_cast<ptrdiff_t>((y + row) * width + x));
    }
  }
  AkbPicture picture;
  picture.colourOnly = true;
  picture.alpha = 255;
  picture.width = static_cast<uint32_t>(width);
  picture.height = static_cast<uint32_t>(rows * kCellHeight);
  picture.pixels = reinterpret_cast<const uint8_t*>(sheet.data());
  picture.right = static_cast<int32_t>(width);
  picture.bottom = static_cast<int32_t>(rows * kCellHeight);
  return BuildAkb(picture);
}

// Holds what all positions share: the names to skip, the sheets' recipes and the sprites made so
// far. Its drawing methods return false with a message in *error.
class Maker {
 public:
  Maker(const std::vector<std::string>& skip, const std::map<std::string, std::string>& sheets) : sheets_(sheets) {
    for (const std::string& name : skip) skip_.push_back(Upper(name));
  }

  // Compares the full name with its extension, while HandDrawn looks a recipe up by the name
  // without it.
  bool Skipped(const std::string& name) const {
    return std::find(skip_.begin(), skip_.end(), Upper(name)) != skip_.end();
  }

  // A scene with its characters.
  bool Draw(const Scene& scene, Pixels* screen, std::string* error) {
    // The background has to come first: it gives an empty screen its pixels, which the figures are
    // then blended into.
    if (!Draw(scene.recipe, screen, error)) return false;
    for (const FigurePlacement& figure : scene.figures) {
      const Sprite* sprite = nullptr;
      if (!Figure(figure, &sprite, error)) return false;
      // A character that the sheets lack, or whose drawing is blank, is left out and the scene
      // still succeeds.
      if (!sprite) continue;
      // centreX is the sprite's middle and baseY the row just below it: a sprite 41 wide and 50
      // high at (100, 300) has left 80 and fills rows 250 to 299.
      const int32_t left = figure.centreX - sprite->width / 2, top = figure.baseY - sprite->height;
      // The loops run over the visible part alone. With top at -5 they start at screen row 0,
      // which reads sprite row 5.
      for (int32_t y = std::max(0, top); y < std::min(kScreenHeight, top + sprite->height); ++y) {
        for (int32_t x = std::max(0, left); x < std::min(kScreenWidth, left + sprite->width); ++x) {
          uint32_t& target = (*screen)[size_t(y) * kScreenWidth + size_t(x)];
          target = Over(target, sprite->pixels[size_t(y - top) * size_t(sprite->width) + size_t(x - left)]);
        }
      }
    }
    return true;
  }

  // The recipe drawn over what the screen holds (a screen-sized recipe).
  bool Draw(const sheetmaker::Recipe& recipe, Pixels* screen, std::string* error) {
    if (HoldsText(recipe)) {
      *error = "a scene's recipe holds text";
      return false;
    }
    sheetmaker::Sheet sheet;
    if (!sheetmaker::DrawSheet(recipe, &sheet, error)) return false;
    // An empty screen starts as opaque black. One that already holds pixels is drawn over, which
    // is how a variant's lights are added to a copy of the base.
    if (screen->empty()) screen->assign(kScreenPixels, 0xFF000000);
    // Sheet and screen share the index, so the recipe must be of the screen's size.
    for (size_t i = 0; i < kScreenPixels; ++i) (*screen)[i] = Over((*screen)[i], sheet.pixels[i]);
    return true;
  }

  // The hand-drawn picture of a skipped CG from its recipe, when the sheets hold one.
  bool HandDrawn(const std::string& picture, std::optional<Pixels>* screen, std::string* error) {
    const auto recipe = sheets_.find(Upper(Stem(picture)));
    // True with *screen left unset means that there is no hand-drawn picture; the caller then uses
    // the drawn scene.
    if (recipe == sheets_.end()) return true;
    sheetmaker::Recipe parsed;
    if (!sheetmaker::ParseRecipe(recipe->second, &parsed, error)) {
      *error = picture + ": " + *error;
      return false;
    }
    // A recipe of another size counts as none, which also keeps the shared index below within the
    // sheet.
    if (parsed.width != kScreenWidth || parsed.height != kScreenHeight) return true;
    sheetmaker::Sheet sheet;
    if (!sheetmaker::DrawSheet(parsed, &sheet, error)) return false;
    // Blending over opaque black makes the result opaque, as ShrinkToCell assumes when it ignores
    // alpha.
    Pixels pixels(kScreenPixels, 0xFF000000);
    for (size_t i = 0; i < kScreenPixels; ++i) pixels[i] = Over(pixels[i], sheet.pixels[i]);
    *screen = std::move(pixels);
    return true;
  }

 private:
  // The character's sprite at the placement's size; null when the sheets have no such character.
  bool Figure(const FigurePlacement& figure, const Sprite** sprite, std::string* error) {
    // The shrink factor is part of the key, so one character at two sizes gets two sprites: "hero"
    // at 2 is kept as "HERO/2".
    const std::string key = Upper(figure.sheet) + "/" + std::to_string(figure.shrink);
    auto made = sprites_.find(key);
    if (made == sprites_.end()) {
      const auto recipe = sheets_.find(Upper(figure.sheet));
      if (recipe == sheets_.end()) {
        *sprite = nullptr;
        return true;
      }
      sheetmaker::Recipe parsed;
      if (!sheetmaker::ParseRecipe(recipe->second, &parsed, error)) {
        *error = figure.sheet + ": " + *error;
        return false;
      }
      if (HoldsText(parsed)) {
        *error = figure.sheet + ": a character's sheet holds text";
        return false;
      }
      sheetmaker::Sheet sheet;
      if (!sheetmaker::DrawSheet(parsed, &sheet, error)) return false;
      // A blank sprite is kept as well, so its sheet is not drawn again at the next placement.
      made = sprites_.emplace(key, Shrink(sheet, figure.shrink)).first;
    }
    *sprite = made->second.width > 0 ? &made->second : nullptr;
    return true;
  }

  std::vector<std::string> skip_;
  // A reference, so the caller's map must outlive the Maker.
  const std::map<std::string, std::string>& sheets_;
  // A std::map does not move its elements as it grows, so the pointers Figure hands out stay valid
  // while more sprites are added.
  std::map<std::string, Sprite> sprites_;
};

// The name of gallery page p's thumbnail picture ("cgmode_thm00.akb").
std::string PageThumbnailName(uint32_t page) {
  // The longest page number has 10 digits, making 25 characters with the terminator. Two digits
  // are a minimum: page 7 gives "07" and page 100 gives "100".
  char name[32];
  std::snprintf(name, sizeof name, "cgmode_thm%02u.akb", page);
  return name;
}

}  // namespace

// One state with text is enough, whichever item or state it is in.
bool HoldsText(const sheetmaker::Recipe& recipe) {
  for (const sheetmaker::Item& item : recipe.items) {
    for (const sheetmaker::State& state : item.states) {
      if (state.look.text) return true;
    }
  }
  return false;
}

// Results are gathered in local lists and appended at the very end, so a failure leaves *pictures
// as it was. The CGs come first, then the positions' thumbnails, then the pages'.
bool MakeGalleryPictures(const std::vector<std::string>& skip, const std::map<std::string, std::string>& sheets,
                         std::vector<Picture>* pictures, std::string* error) {
  Maker maker(skip, sheets);
  std::vector<cg_table::CGListEntry> positions = cg_table::CGList();
  // The list must hold at least its end entry, since pop_back on an empty vector is undefined.
  positions.pop_back();  // the end entry
  std::vector<Picture> cgs, thumbnails;
  std::vector<Pixels> firstCells;  // by position
  for (uint32_t position = 0; position < positions.size(); ++position) {
    const cg_table::CGListEntry& entry = positions[position];
    Pixels base;
    // The base is drawn even when its own picture is skipped, because the variants and the
    // thumbnail cells are made from it.
    if (!maker.Draw(PositionScene(position), &base, error)) return false;
    const std::string& baseName = entry.row[0].picture;
    const bool baseMade = !maker.Skipped(baseName);
    std::vector<Pixels> cells;
    for (uint32_t variant = 0; variant < entry.count; ++variant) {
      const cg_table::CGRow& cg = entry.row[variant];
      Pixels screen = base;
      // Variant 0 is the base itself and gets no lights.
      if (variant > 0 && !maker.Draw(VariantLights(position, cg.number), &screen, error)) return false;
      if (maker.Skipped(cg.picture)) {
        std::optional<Pixels> drawn;
        if (!maker.HandDrawn(cg.picture, &drawn, error)) return false;
        // A skipped CG's thumbnail shows the hand-drawn picture if there is one, and otherwise the
        // scene as drawn here.
        cells.push_back(ShrinkToCell(drawn ? *drawn : screen));
        continue;
      }
      cells.push_back(ShrinkToCell(screen));
      // With variants A, B and C, A is stored whole and B and C as differences from A. If A is
      // skipped, B and C are stored whole too, as no base is made here for them to refer to.
      const bool whole = variant == 0 || !baseMade;
      cgs.push_back({cg.picture, whole ? EncodeScreen(screen) : EncodeDifference(base, screen, baseName)});
    }
    // Kept before the thumbnail's own skip test, because the page sheets below need a first cell
    // from every position. The entry must have at least one variant.
    firstCells.push_back(cells.front());
    if (maker.Skipped(entry.thumbnail)) continue;
    std::vector<const Pixels*> all;
    // The pointers are taken once the vector is complete, as a later push_back could move the
    // cells.
    for (const Pixels& cell : cells) all.push_back(&cell);
    thumbnails.push_back({entry.thumbnail, EncodeCells(all)});
  }
  // Rounds up, so 25 positions at 10 a page would make 3 pages.
  const size_t pages = (positions.size() + kPositionsPerPage - 1) / kPositionsPerPage;
  for (uint32_t page = 0; page < pages; ++page) {
    const std::string name = PageThumbnailName(page);
    if (maker.Skipped(name)) continue;
    std::vector<const Pixels*> cells;
    // The minimum cuts the last page short when the positions do not fill it.
    for (size_t k = page * size_t{kPositionsPerPage}; k < std::min(positions.size(), (page + 1) * size_t{kPositionsPerPage}); ++k) {
      cells.push_back(&firstCells[k]);
    }
    thumbnails.push_back({name, EncodeCells(cells)});
  }
  for (Picture& picture : cgs) pictures->push_back(std::move(picture));
  for (Picture& picture : thumbnails) pictures->push_back(std::move(picture));
  return true;
}

}  // namespace cgpictures
