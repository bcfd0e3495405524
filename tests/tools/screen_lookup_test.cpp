// Screens reach what they use through their context: the document and its stores, the input,
// the game parts, the program's host (drawing, the clock and the waits, error reports, the task
// list, fonts), the settings and the save slots. No screen calls a program-wide look-up by itself.
//
// A screen is a class that derives, directly or through other classes, from the screen bases;
// its files are those that declare it or define its members, wherever they lie. A program-wide
// look-up is any function defined at namespace scope that keeps or reaches state of the whole
// program: a changeable static of its own, a changeable variable of its file, or a call of
// another such function. The set is read from the sources, so a new getter is banned the day it
// is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "source_scan.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using source_scan::Call;
using source_scan::FileScan;

// What every screen derives from.
const std::set<std::string> kScreenBases = {"IScreen", "ISelect"};

struct Source {
  std::string relative;  // to the source root, with "/"
  std::string code;
  FileScan scan;
};

std::vector<Source> ReadSources(const fs::path& root) {
  std::vector<Source> sources;
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(root)) {
    const std::string extension = file.path().extension().string();
    if (!file.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    std::ifstream in(file.path());
    std::stringstream text;
    text << in.rdbuf();
    Source source;
    source.relative = fs::relative(file.path(), root).generic_string();
    source.code = source_scan::CodeOf(text.str());
    source.scan = source_scan::Scan(source.code);
    sources.push_back(std::move(source));
  }
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.relative < b.relative; });
  return sources;
}

// The folders that keep the program's own state (the window, the clock, the waits, the settings,
// the application object): a function of theirs that reaches it is a look-up whatever its shape.
bool ProgramLayer(const std::string& relative) {
  return relative.rfind("platform/", 0) == 0 || relative.rfind("frame/", 0) == 0;
}

// The program-wide look-ups by name, each with the scopes it is defined in. A getter or an act
// needing nothing to be told (a function that hands out a pointer or a reference, or takes no
// parameters) that keeps a changeable static or uses a changeable variable of its file is one;
// so is every free function that names one. A thread's own state, or a function's private cache
// behind parameters, does not make one.
std::map<std::string, std::set<std::string>> ProgramWideLookUps(const std::vector<Source>& sources) {
  std::set<std::string> namespaces;
  for (const Source& source : sources) namespaces.insert(source.scan.namespaces.begin(), source.scan.namespaces.end());
  struct Free {
    const source_scan::FunctionDef* function;
    std::string scope;
    bool seed;
    std::set<std::string> names;
    bool lookUpShape = false;
  };
  std::vector<Free> frees;
  for (const Source& source : sources) {
    for (size_t k = 0; k < source.scan.functions.size(); ++k) {
      const source_scan::FunctionDef& function = source.scan.functions[k];
      if (function.name.empty()) continue;
      // A member defined outside its class is no free function; a namespace written before the
      // name is.
      const std::string& prefix = function.classPrefix;
      const size_t colon = prefix.rfind(':');
      if (!prefix.empty() && !namespaces.count(colon == std::string::npos ? prefix : prefix.substr(colon + 1)))
        continue;
      Free free{&function, function.scope, false, source_scan::NamesIn(function.body), false};
      if (!prefix.empty()) free.scope += (free.scope.empty() ? "" : "::") + prefix;
      const bool holdsState = source.scan.functionsWithStatics.count(k) != 0 ||
                              std::any_of(source.scan.mutableGlobals.begin(), source.scan.mutableGlobals.end(),
                                          [&free](const std::string& global) { return free.names.count(global) != 0; });
      free.lookUpShape = function.returnsHandle || function.takesNothing || ProgramLayer(source.relative);
      free.seed = holdsState && free.lookUpShape;
      frees.push_back(std::move(free));
    }
  }
  std::map<std::string, std::set<std::string>> lookUps;
  for (const Free& free : frees) {
    if (free.seed) lookUps[free.function->name].insert(free.scope);
  }
  for (bool grew = true; grew;) {
    grew = false;
    for (const Free& free : frees) {
      if (lookUps.count(free.function->name) && lookUps[free.function->name].count(free.scope)) continue;
      const bool namesOne = std::any_of(free.names.begin(), free.names.end(), [&](const std::string& name) {
        return name != free.function->name && lookUps.count(name) != 0;
      });
      if (!namesOne || !free.lookUpShape) continue;
      lookUps[free.function->name].insert(free.scope);
      grew = true;
    }
  }
  return lookUps;
}

// Whether a call written with its qualifier can reach a look-up defined in one of the scopes.
bool Reaches(const Call& call, const std::set<std::string>& scopes) {
  if (call.qualifier.empty() || call.qualifier == "::") return true;
  const std::string qualifier = call.qualifier.rfind("::", 0) == 0 ? call.qualifier.substr(2) : call.qualifier;
  return std::any_of(scopes.begin(), scopes.end(), [&qualifier](const std::string& scope) {
    return scope == qualifier || (scope.size() > qualifier.size() &&
                                  scope.compare(scope.size() - qualifier.size(), qualifier.size(), qualifier) == 0 &&
                                  scope.compare(scope.size() - qualifier.size() - 2, 2, "::") == 0);
  });
}

// Every call of a program-wide look-up in a screen's files under root, as "file:line: name" (the
// name as written).
std::vector<std::string> FindLookUps(const fs::path& root) {
  const std::vector<Source> sources = ReadSources(root);
  const std::map<std::string, std::set<std::string>> lookUps = ProgramWideLookUps(sources);

  // The classes and what they derive from; the screens are those that reach a screen base.
  std::map<std::string, const source_scan::ClassDecl*> classes;
  for (const Source& source : sources) {
    for (const source_scan::ClassDecl& declared : source.scan.classes) classes.emplace(declared.name, &declared);
  }
  // The bases themselves are the toolkit that serves the screens.
  std::map<std::string, bool> isScreen;
  std::map<std::string, std::set<std::string>> membersOf;  // with those of its bases
  const auto visit = [&](const std::string& name, auto&& self) -> bool {
    const auto known = isScreen.find(name);
    if (known != isScreen.end()) return known->second;
    isScreen[name] = kScreenBases.count(name) != 0;  // till its bases are seen: a cycle stops here
    const auto found = classes.find(name);
    if (found == classes.end()) return isScreen[name];
    bool screen = isScreen[name];
    std::set<std::string>& members = membersOf[name];
    members.insert(found->second->members.begin(), found->second->members.end());
    for (const std::string& base : found->second->bases) {
      screen = self(base, self) || screen;
      members.insert(membersOf[base].begin(), membersOf[base].end());
    }
    return isScreen[name] = screen;
  };
  for (const auto& [name, declared] : classes) visit(name, visit);

  std::vector<std::string> found;
  for (const Source& source : sources) {
    // The screens the file declares or defines members of.
    std::set<std::string> screens;
    for (const source_scan::ClassDecl& declared : source.scan.classes) {
      if (isScreen[declared.name] && !kScreenBases.count(declared.name)) screens.insert(declared.name);
    }
    for (const source_scan::FunctionDef& function : source.scan.functions) {
      const auto screen = isScreen.find(function.classPrefix);
      if (screen != isScreen.end() && screen->second && !kScreenBases.count(screen->first)) {
        screens.insert(function.classPrefix);
      }
    }
    if (screens.empty()) continue;
    std::set<std::string> members;
    for (const std::string& screen : screens) members.insert(membersOf[screen].begin(), membersOf[screen].end());
    for (const Call& call : source_scan::CallsIn(source.code)) {
      const auto lookUp = lookUps.find(call.name);
      if (lookUp == lookUps.end() || !Reaches(call, lookUp->second)) continue;
      // Unqualified, a screen's own member of that name is called.
      if (call.qualifier.empty() && members.count(call.name)) continue;
      const auto line =
          1 + std::count(source.code.begin(), source.code.begin() + static_cast<ptrdiff_t>(call.offset), '\n');
      const std::string written =
          call.qualifier.empty() ? call.name : call.qualifier + (call.qualifier == "::" ? "" : "::") + call.name;
      found.push_back(source.relative + ":" + std::to_string(line) + ": " + written);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(ScreenLookUps, NoScreenCallsAProgramWideLookUp) {
  EXPECT_EQ(FindLookUps(fs::path(VORLENT_SOURCE_DIR) / "src"), std::vector<std::string>{});
}

// The set read from the sources holds the getters every engineer here knows, and not the
// functions that only compute from what they are given.
TEST(ScreenLookUps, TheProgramsGettersAreReadFromTheSources) {
  const std::map<std::string, std::set<std::string>> lookUps =
      ProgramWideLookUps(ReadSources(fs::path(VORLENT_SOURCE_DIR) / "src"));
  const struct {
    const char* name;
    const char* scope;
  } getters[] = {{"GetTalvirDoc", ""},
                 {"GetInput", ""},
                 {"GetGamePartMakers", ""},
                 {"GetApp", ""},
                 {"GetConfigInt", ""},
                 {"UserSettings", ""},
                 {"GetTime", ""},
                 {"Redraw", ""},
                 {"ShowAppError", ""},
                 {"WaitForChange", ""},
                 {"WakeMessageLoop", "platform"},
                 {"SharedMesButtonParts", ""}};
  for (const auto& getter : getters) {
    const auto found = lookUps.find(getter.name);
    ASSERT_NE(found, lookUps.end()) << getter.name;
    EXPECT_EQ(found->second.count(getter.scope), 1u) << getter.name;
  }
  for (const char* computing : {"Sjis", "DrawSheetCut", "FindScreenText", "ColumnOf", "LookUpArrow"}) {
    EXPECT_EQ(lookUps.count(computing), 0u) << computing;
  }
}

TEST(ScreenLookUps, ACallOfALookUpIsFound) {
  TempFolder temp;
  const fs::path root = fs::path(temp / "src");
  const auto write = [&root](const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  // The program's state and its getters; a converter with a thread's own state and a function
  // with a constant table are none.
  write("frame/app.cpp",
        "namespace { CApp* g_app = nullptr; }\n"
        "CApp* GetApp() { return g_app; }\n"
        "int GetConfigInt(const char* key, int value) { return GetApp() ? GetApp()->Int(key) : value; }\n");
  write("platform/wake.cpp",
        "namespace platform {\n"
        "namespace { bool g_pending = false; }\n"
        "void WakeMessageLoop() { g_pending = true; }\n"
        "}  // namespace platform\n");
  write("graphics/text.cpp",
        "std::string Sjis(std::string_view text) { thread_local Converter c; return c(text); }\n"
        "int Twice(int x) { static const int kTwo = 2; return kTwo * x; }\n");
  write("script/screen.h", "class IScreen {\n public:\n  virtual ~IScreen();\n};\n");
  write("ui/select.h", "class ISelect : public virtual IScreen {\n public:\n  void Redraw();\n};\n");
  write("ui/widget.h", "struct Widget {\n  CApp* App() { return GetApp(); }\n};\n");  // no screen
  write("game/func_exec.cpp", "void F() { GetApp(); }\n");                            // no screen
  write("screens/calm.h", "class CCalm : public ISelect {\n  void Update();\n};\n");
  write("screens/calm.cpp",
        "void CCalm::Update() {\n"
        "  Redraw();  // GetApp() is the program's; Redraw the screen's own\n"
        "  context_.host->GetTime();\n"
        "  ShowText(\"GetApp()\");\n"
        "  /* GetConfigInt(\"/Config/System\", 0) */\n"
        "  Twice(Sjis(\"x\").size());\n"
        "}\n");
  EXPECT_EQ(FindLookUps(root), std::vector<std::string>{});

  write("screens/calm.cpp", "void CCalm::Update() {\n  if (x) Redraw();\n  y = ::GetApp() != nullptr;\n}\n");
  write("screens/extras/deep.cpp",
        "class CDeep final : public CCalm {\n  void Begin() { int a = b ? GetConfigInt(\"x\", 1) : 0; }\n};\n");
  write("media/player.cpp",
        "class CPlayer : public CDeep {};\n"
        "void CPlayer::Stop() {\n  platform::WakeMessageLoop();\n}\n");
  write("meswnd/window.cpp", "void CWindow::Update() { GetApp(); }\n");  // no screen of the sources
  EXPECT_EQ(FindLookUps(root),
            (std::vector<std::string>{"media/player.cpp:3: platform::WakeMessageLoop", "screens/calm.cpp:3: ::GetApp",
                                      "screens/extras/deep.cpp:2: GetConfigInt"}));
}

}  // namespace
