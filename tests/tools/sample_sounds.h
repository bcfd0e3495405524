// What the sample sounds' tests share: the sound recipes of a folder of demo/sounds made by
// soundmaker as the build makes them, and each made file read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_support.h"

// Makes each recipe demo/sounds/FOLDER/NAME.args (its first word the kind, ogg or wav, the rest
// soundmaker's arguments) in a temporary folder and hands the recipe's path and the made file's
// bytes to `check`. A recipe of another kind than `kind`, or one soundmaker refuses, fails the
// test and ends the walk.
inline void ForEachMadeSampleSound(
    const std::string& folder, const std::string& kind,
    const std::function<void(const std::filesystem::path& recipe, const std::vector<uint8_t>& made)>& check) {
  const TempFolder work;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(VORLENT_SOURCE_DIR) / "demo/sounds" / folder)) {
    if (entry.path().extension() != ".args") continue;
    std::ifstream file(entry.path());
    std::string recipeKind;
    file >> recipeKind;
    const std::string arguments((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(recipeKind, kind) << entry.path();
    const std::string made = work / entry.path().stem().string();
    // The recipe's words as the build passes them (split as a shell splits them).
    const std::string command = std::string(VORLENT_BIN_DIR) + "/soundmaker " + kind + " '" + made + "' " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = ReadHostFile(made);
    check(entry.path(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
}
