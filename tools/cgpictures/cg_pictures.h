// The pictures the CG gallery and the CG viewer open by name, drawn from the engine's CG table
// (script/cg_table.h) so that the sample game holds one for every name the table gives: each CG
// as a full-screen picture, each gallery position's thumbnails and each gallery page's thumbnails.
//
// Every CG has a colour of its own, and every picture of a CG says its name and number in it, so
// that a screenshot tells which CG, thumbnail or variant was drawn. A page's cell of a position is
// the same drawing as the cell of the position's first variant in the position's own thumbnail.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cgpictures {

// Thumbnail cells: four to a row, variant v (or a page's position k) at
// (kCellWidth (v mod 4), kCellHeight (v div 4)).
constexpr int32_t kCellWidth = 228;
constexpr int32_t kCellHeight = 128;
constexpr int32_t kCellsPerRow = 4;
constexpr int32_t kPositionsPerPage = 12;

// The colour CG n is drawn in (0xFFRRGGBB): neighbouring numbers, which are the variants of one
// position, get clearly different colours.
uint32_t CGColour(uint32_t number);

struct Picture {
  std::string name;  // as the table spells it
  std::vector<uint8_t> file;
};

// Every CG picture, every position's thumbnail and every page's thumbnail, in that order, without
// the names `skip` holds (compared without regard to case: those have pictures of their own).
// False with *error set when a text cannot be drawn.
bool MakeGalleryPictures(const std::vector<std::string>& skip, std::vector<Picture>* pictures, std::string* error);

}  // namespace cgpictures
