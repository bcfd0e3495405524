// The pictures the CG gallery and the CG viewer open by name, drawn from the engine's CG table
// (script/cg_table.h) so that the sample game holds one for every name the table gives: each CG
// as a full-screen scene of the story (cgpictures/cg_scenes.h), each gallery position's
// thumbnails and each gallery page's thumbnails, shrunk from those scenes.
//
// No picture carries a word: the scenes' recipes hold no text (MakeGalleryPictures refuses one
// that does), so a player never reads a file name or a number on an event picture. A page's cell
// of a position is the same drawing as the cell of the position's first variant in the position's
// own thumbnail.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sheetmaker/sheet_recipe.h"

namespace cgpictures {

// Thumbnail cells: four to a row, variant v (or a page's position k) at
// (kCellWidth (v mod 4), kCellHeight (v div 4)).
constexpr int32_t kCellWidth = 228;
constexpr int32_t kCellHeight = 128;
constexpr int32_t kCellsPerRow = 4;
constexpr int32_t kPositionsPerPage = 12;

struct Picture {
  std::string name;  // as the table spells it
  std::vector<uint8_t> file;
};

// Whether any item of the recipe, in any state, draws text.
bool HoldsText(const sheetmaker::Recipe& recipe);

// Every CG picture, every position's thumbnail and every page's thumbnail, in that order, without
// the names `skip` holds (compared without regard to case: those have pictures of their own).
// `sheets` holds sheet recipes' texts by their stem in upper case ("A01"): the characters' standing
// sheets the scenes place (a scene whose character is missing is drawn without it) and the
// hand-drawn pictures of skipped CGs, whose thumbnail cells are shrunk from them (a cell of a
// skipped CG without its recipe is drawn from the generated scene). A CG other than the first of
// its position is a difference picture of the first where that one is generated. False with
// *error set when a recipe cannot be read or drawn, or when a scene or character would draw text.
bool MakeGalleryPictures(const std::vector<std::string>& skip, const std::map<std::string, std::string>& sheets,
                         std::vector<Picture>* pictures, std::string* error);

}  // namespace cgpictures
