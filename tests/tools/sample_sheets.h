// What the sample sheets' tests share: a sample recipe read and parsed, how the rectangles of its
// items compare, and the check of a parts sheet against a screen's cuts.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "sheetmaker/sheet_recipe.h"
#include "support/recipe_cuts.h"
#include "support/test_support.h"

// The sample game's recipe demo/sheets/NAME; a recipe that does not parse fails the test.
inline sheetmaker::Recipe ReadSheet(const std::string& name) {
  sheetmaker::Recipe recipe;
  std::string error;
  EXPECT_TRUE(
      sheetmaker::ParseRecipe(ReadHostFile(std::string(VORLENT_SOURCE_DIR) + "/demo/sheets/" + name), &recipe, &error))
      << name << ": " << error;
  return recipe;
}

inline bool Overlap(const sheetmaker::Rect& a, const sheetmaker::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
