/*
 * Reads the built sample game through the program's own archive and hit area code, and sheet sizes
 * from the recipe text. Each lookup that finds nothing adds a test failure and returns an empty
 * value, so the calling test goes on to its own checks.
 */
#include "support/sample_game_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "frame/archive_file.h"
#include "frame/exceptions.h"
#include "support/app_fixture.h"

std::vector<uint8_t> SampleGameMember(const std::string& archive, const std::string& name) {
  const std::string path = std::string(VORLENT_DEMO_DIR) + "/" + archive;
  // The game's information says which archives are compressed: the data archive, not the layer one.
  const int compressed = archive == "layer.arc" ? 0 : 1;
  // A thrown error and a false return end alike: both fall through to the single failure below.
  try {
    CArchiveFile file;
    if (file.OpenArchive(AppFixture::EnginePath(path), compressed, 0) && file.Open(name)) {
      std::vector<uint8_t> bytes(file.GetSize());
      file.ReadEntry(bytes.data());
      return bytes;
    }
  } catch (const CString&) {
  } catch (const CExecException&) {
  }
  ADD_FAILURE() << "no member " << name << " in " << path << " (the demo target builds it)";
  return {};
}

std::vector<HitAreaRecord> SampleGameAreas(const std::string& name) {
  const std::vector<uint8_t> bytes = SampleGameMember("data.arc", name);
  CHitAreaList areas;
  areas.Parse(bytes.data(), bytes.size());
  return areas.GetRecords();
}

platform::Point SampleSheetSize(const std::string& picture) {
  // A name without a dot is kept whole, since rfind then gives npos.
  const std::string stem = picture.substr(0, picture.rfind('.'));
  std::ifstream recipe(std::string(VORLENT_SOURCE_DIR) + "/demo/sheets/" + stem + ".sheet");
  for (std::string line; std::getline(recipe, line);) {
    std::istringstream words(line);
    std::string word;
    platform::Point size{};
    // The first line that starts with the word and has two numbers wins: "sheet 640 480" gives
    // {640, 480}, and other lines are passed over.
    if (words >> word && word == "sheet" && words >> size.x >> size.y) return size;
  }
  ADD_FAILURE() << "no recipe gives the size of " << picture;
  return {0, 0};
}
