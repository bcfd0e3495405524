// The event pictures' scenes: small pictures of the sample's story (the town seen from the hill,
// the gate, the street, the inn, the bell tower, the guide's office, the traveller on the hill,
// the study with its stopped clock), drawn from shapes and gradients with the characters' standing
// sheets placed in them. Nothing in a scene is text: a picture never names itself.
//
// Gallery position p shows scene p mod 8 in the light of p div 8 (dusk, night, morning, day), so
// the 32 positions are 32 different pictures; a position's further variants are its first
// picture with a few floating lights of their own (the story's 光の粒), so that they differ only
// where the lights are and are stored as difference pictures of the first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sheetmaker/sheet_recipe.h"

namespace cgpictures {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;

// A character's standing sheet (by its recipe's stem, "a01") placed in a scene: shrunk by
// `shrink` each way, its middle at `centreX` and the bottom of its drawing at `baseY`.
struct FigurePlacement {
  std::string sheet;
  int32_t centreX = 0;
  int32_t baseY = 0;
  int32_t shrink = 2;
};

struct Scene {
  sheetmaker::Recipe recipe;  // the full screen, opaque
  std::vector<FigurePlacement> figures;  // drawn over the recipe, in order
};

// The scene of gallery position `position`.
Scene PositionScene(uint32_t position);

// The lights of variant `variant` (> 0) of a position: a transparent screen-sized recipe drawn
// over the position's scene. Its lights depend on `number` (the CG's), so that no two variants
// share them.
sheetmaker::Recipe VariantLights(uint32_t position, uint32_t number);

}  // namespace cgpictures
