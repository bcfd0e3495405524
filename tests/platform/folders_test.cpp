#include "platform/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/text_codec.h"
#include "support/test_support.h"

using namespace platform;

namespace {

struct GameFolderGuard {
  explicit GameFolderGuard(const std::string& folder) { SetExecutablePathOverride(folder + "/program"); }
  ~GameFolderGuard() { SetExecutablePathOverride(std::nullopt); }
};

}  // namespace

TEST(Folders, AppDataFollowsXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  ::setenv("XDG_DATA_HOME", "/data/home/", 1);
  EXPECT_EQ(AppDataFolder(), "/data/home");
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(AppDataFolder(), std::string(std::getenv("HOME")) + "/.local/share");
  SetAppDataFolderOverride("/tmp/override");
  EXPECT_EQ(AppDataFolder(), "/tmp/override");
  SetAppDataFolderOverride(std::nullopt);
  if (oldXdg) {
    ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

TEST(Folders, GameDataNamesResolveInsideTheGameFolderIgnoringCase) {
  TempFolder game;
  GameFolderGuard guard(game.Path());
  WriteHostFile(game / "Data/Start.MES", "x");
  WriteHostFile(game / "日本/ソース.txt", "y");
  EXPECT_EQ(ResolveGameDataName("data\\start.mes").value(), game / "Data/Start.MES");
  EXPECT_EQ(ResolveGameDataName("./DATA/START.mes").value(), game / "Data/Start.MES");
  // The trail byte 0x5C of "ソ" is not a separator.
  EXPECT_EQ(ResolveGameDataName(Sjis("日本\\ソース.txt")).value(), game / "日本/ソース.txt");
  // A missing name still resolves inside the folder, so that opening it reports "not found".
  EXPECT_EQ(ResolveGameDataName("new.dat").value(), game / "new.dat");
}

TEST(Folders, NamesThatLeaveTheGameFolderAreRefused) {
  TempFolder game;
  GameFolderGuard guard(game.Path());
  for (const char* name : {"../secret", "data/../../x", "..\\x", "/etc/passwd", "\\etc\\passwd", "", "\x81"}) {
    EXPECT_FALSE(ResolveGameDataName(name).has_value()) << name;
  }
  // The engine's own absolute paths are host paths as they stand.
  EXPECT_EQ(HostPath("\\tmp\\Quillory\\vorlent\\Save\\FLAG007").value(), "/tmp/Quillory/vorlent/Save/FLAG007");
  EXPECT_EQ(HostPath("start.mes").value(), game / "start.mes");
  EXPECT_FALSE(HostPath("..\\x").has_value());
}

TEST(Folders, PathsInMessagesUseTheHostsSeparators) {
  struct Case {
    std::string engine;
    std::string shown;
  };
  const Case cases[] = {
      {"\\home\\player\\.local\\share\\Quillory\\vorlent\\Save\\FLAG007",
       "/home/player/.local/share/Quillory/vorlent/Save/FLAG007"},
      {"bg\\room.akb", "bg/room.akb"},
      {"already/host/form", "already/host/form"},
      // The trail byte 0x5C of "ソ" and "表" belongs to its character; only real separators change.
      {Sjis("日本\\ソース\\表.akb"), Sjis("日本/ソース/表.akb")},
      {Sjis("ソ\\"), Sjis("ソ/")},
      // A lead byte at the very end has no trail byte to skip.
      {"a\\\x83", "a/\x83"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayPath(c.engine), c.shown) << ToDisplayUtf8(c.engine);
  }
}
