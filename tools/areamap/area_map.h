// An area map: one byte per pixel of the 1280 x 720 picture an investigation screen explores,
// row after row from the top, naming the area each pixel belongs to (kNoArea where none does).
// Maps are painted from a recipe of shapes (syntax in tools/areamap/README.md), so that the
// picture's recipe and its map can be kept shape for shape alike.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace areamap {

inline constexpr int32_t kMapWidth = 1280;
inline constexpr int32_t kMapHeight = 720;
inline constexpr uint8_t kNoArea = 255;
inline constexpr int kHighestArea = 254;

// Paints the recipe's shapes, each over those before it, into *bytes (kMapWidth x kMapHeight,
// kNoArea where no shape lies). On a bad line returns false with "line N: problem" in *error and
// leaves *bytes as it was.
bool Paint(std::string_view recipe, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace areamap
