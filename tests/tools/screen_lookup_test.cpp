// Screens reach what they use through their context: the document and its stores, the input,
// the game parts, the program's host (drawing, the clock and the waits, error reports, the task
// list, fonts), the settings and the save slots. No file of the screens' folders calls a
// program-wide look-up by itself, except the few that make the context or serve it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The program-wide look-ups a screen must not call: its context gives each of them.
const char* const kLookUps[] = {
    // The game's objects.
    "GetTalvirDoc", "GetView", "GetInput", "GetGameParts", "FindGameParts", "GetApp", "GetDirect3DApp",
    "FindDirect3DApp", "GetSpriteManager", "GetSoundChannels", "GetMovieControl", "MakeScreenContext",
    // Settings.
    "GetUserConfig", "GetConfigInt", "SetConfigInt", "GetConfigString", "UserSettings", "GetFontFace",
    "GetOriginalScreenSize",
    // Drawing, time and waiting.
    "Redraw", "RedrawAtOnce", "IsDrawingReady", "GetRenderLock", "IsMainThread", "GetTime", "PumpWaitTurn",
    "WaitForChange", "CountArrivals", "WaitNextFrame", "WakeAt", "WindowToLogical", "LogicalToWindow",
    // Reports and tasks.
    "ShowAppError", "ShowScriptError", "GetAppTaskList"};

// Files of those folders that make the context or serve it, not screens.
const std::set<std::string> kServiceFiles = {
    "ui/screen_context.h",    // declares the context's maker
    "ui/screen_context.cpp",  // fills the context and gives the program's host
    "ui/screen_host.h",       // the host's operations bear the names of what they stand for
};

// The folders of the screens, and the files of the game's folder that hold screens.
bool IsScreenFile(const std::string& folder, const std::string& file) {
  if (folder == "ui" || folder == "meswnd" || folder == "screens") return true;
  return folder == "game" && file.rfind("investigation_", 0) == 0;
}

// The code of a source file without its comments and its string and character literals.
std::string CodeOf(const std::string& text) {
  std::string code;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
      code += '\n';
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
      code += ' ';
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      for (++i; i < text.size() && text[i] != quote; ++i) {
        if (text[i] == '\\') ++i;
      }
      code += "\"\"";
    } else {
      code += text[i];
    }
  }
  return code;
}

// Every call of a look-up in a screen file under root, as "folder/file:line: name".
std::vector<std::string> FindLookUps(const fs::path& root) {
  std::string names;
  for (const char* name : kLookUps) names += (names.empty() ? "" : "|") + std::string(name);
  // A call of the free function: not a member reached through ., -> or ::, nor part of a longer
  // name; "::Name(" (the global one asked for by name) counts.
  const std::regex call("(^|[^\\w.>:]|[^\\w]::)(" + names + ")\\s*\\(");
  std::vector<std::string> found;
  for (const fs::directory_entry& folder : fs::directory_iterator(root)) {
    if (!folder.is_directory()) continue;
    const std::string folderName = folder.path().filename().string();
    for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
      const std::string fileName = file.path().filename().string();
      const std::string relative = folderName + "/" + fileName;
      if (!file.is_regular_file() || !IsScreenFile(folderName, fileName) || kServiceFiles.count(relative)) continue;
      std::ifstream in(file.path());
      std::stringstream text;
      text << in.rdbuf();
      std::istringstream lines(CodeOf(text.str()));
      std::string line;
      for (int number = 1; std::getline(lines, line); ++number) {
        for (std::sregex_iterator match(line.begin(), line.end(), call), end; match != end; ++match) {
          found.push_back(relative + ":" + std::to_string(number) + ": " + (*match)[2].str());
        }
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(ScreenLookUps, NoScreenCallsAProgramWideLookUp) {
  EXPECT_EQ(FindLookUps(fs::path(VORLENT_SOURCE_DIR) / "src"), std::vector<std::string>{});
}

TEST(ScreenLookUps, ACallOfALookUpIsFound) {
  TempFolder temp;
  const fs::path root = fs::path(temp / "src");
  const auto write = [&root](const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("screens/calm.cpp",
        "void CCalm::Update() {\n"
        "  Host().Redraw();  // Redraw() is the host's\n"
        "  context_.host->GetTime();\n"
        "  ShowText(\"GetTime()\");\n"
        "  RedrawLater();\n"
        "  /* GetConfigInt(\"/Config/System\", 0) */\n"
        "}\n"
        "void CCalm::Redraw() {}\n");
  write("game/func_exec.cpp", "void F() { Redraw(); }\n");  // the command library is no screen
  write("frame/settings.cpp", "int Get() { return GetConfigInt(\"/Config/A\", 0); }\n");
  write("ui/screen_context.cpp", "void M() { GetTalvirDoc(); }\n");
  EXPECT_EQ(FindLookUps(root), std::vector<std::string>{});

  write("screens/planted.cpp", "void CPlanted::Update() {\n  if (x) Redraw();\n  y = ::GetTime() + 1;\n}\n");
  write("meswnd/window.cpp", "int a = b ? GetConfigInt(\"/Config/X\", 1) : 0;\n");
  write("game/investigation_frame.cpp", "void I() { UserSettings().IsAutoRead(); }\n");
  EXPECT_EQ(FindLookUps(root), (std::vector<std::string>{
                                   "game/investigation_frame.cpp:1: UserSettings", "meswnd/window.cpp:1: GetConfigInt",
                                   "screens/planted.cpp:2: Redraw", "screens/planted.cpp:3: GetTime"}));
}

}  // namespace
