// The engine's folders are layers: a folder includes only its own headers and those of the
// folders below it, so each subsystem builds and tests without the ones above it. The tools and
// tests may include anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// From the bottom up.
const std::vector<std::string> kLayers = {"platform", "frame", "graphics", "script", "save",    "ui",
                                          "meswnd",   "media", "effects",  "game",   "screens", "app"};

int Rank(const std::string& folder) {
  const auto found = std::find(kLayers.begin(), kLayers.end(), folder);
  return found == kLayers.end() ? -1 : static_cast<int>(found - kLayers.begin());
}

// Every include of a source folder under root that reaches a higher layer or outside the
// engine's folders, as "folder/file: included".
std::vector<std::string> FindUpwardIncludes(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"/]+)/[^"]*")");
  std::vector<std::string> found;
  for (const fs::directory_entry& folder : fs::directory_iterator(root)) {
    if (!folder.is_directory()) continue;
    const std::string name = folder.path().filename().string();
    const int rank = Rank(name);
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder.path())) {
      if (!file.is_regular_file()) continue;
      std::ifstream in(file.path());
      std::string line;
      while (std::getline(in, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, kInclude)) continue;
        const int included = Rank(match[1].str());
        if (rank < 0 || included < 0 || included > rank) {
          found.push_back(name + "/" + file.path().filename().string() + ": " + match[0].str());
        }
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(Layering, NoEngineFolderIncludesAHigherOne) {
  EXPECT_EQ(FindUpwardIncludes(fs::path(VORLENT_SOURCE_DIR) / "src"), std::vector<std::string>{});
}

TEST(Layering, AnUpwardIncludeIsFound) {
  TempFolder temp;
  const fs::path root = fs::path(temp / "src");
  const auto write = [&root](const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("frame/settings.cpp", "#include \"frame/settings.h\"\n#include \"platform/clock.h\"\n#include <vector>\n");
  write("script/engine.cpp", "#include \"graphics/sprite.h\"\n");
  EXPECT_EQ(FindUpwardIncludes(root), std::vector<std::string>{});

  write("graphics/sprite.cpp", "#include \"graphics/sprite.h\"\n  #include \"ui/select.h\"  // planted\n");
  write("platform/host.cpp", "#include \"common/akb_writer.h\"\n");
  EXPECT_EQ(FindUpwardIncludes(root),
            (std::vector<std::string>{"graphics/sprite.cpp:   #include \"ui/select.h\"",
                                      "platform/host.cpp: #include \"common/akb_writer.h\""}));
}

}  // namespace
