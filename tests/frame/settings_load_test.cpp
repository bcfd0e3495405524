/*
 * Starts the application over temporary folders and checks what it takes from FileInfo.xml in the
 * game folder and vorlent.xml in the save folder, which defaults apply without them, and how the
 * user configuration goes back to disk. Input files have to be written before LoadApp, which reads
 * them, and DestroyApp does the writing back. Message boxes are collected in messages_, and file
 * errors are injected through SetFileErrorSource, which stays in force until it is cleared with
 * null.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/game_archives.h"
#include "frame/save_file_names.h"
#include "frame/screen_sizes.h"
#include "frame/user_config.h"
#include "frame/win_app.h"
#include "frame/xml_document.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/window_host.h"
#include "support/app_fixture.h"

namespace {

// Deliberately incomplete: only the script archive has a file name, and the voice archive has a
// hash but no name, so voice.arc has to come from the default.
const char* kFileInfo =
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n"
    "<GameFile>\n"
    "\t<XmlVersion>7</XmlVersion>\n"
    "\t<ScriptArchive>\n\t\t<File>scenario.arc</File>\n\t\t<Hash00>aa</Hash00>\n\t\t<Hash04>ee</Hash04>\n\t</"
    "ScriptArchive>\n"
    "\t<VoiceArchive>\n\t\t<Hash02>vv</Hash02>\n\t</VoiceArchive>\n"
    "</GameFile>\n";

}  // namespace

using SettingsLoad = AppFixture;

TEST_F(SettingsLoad, FoldersAndFileNames) {
  WriteHostFile(GameFile("FileInfo.xml"), kFileInfo);
  // A trailing separator on the application-data folder gets no second one.
  platform::SetAppDataFolderOverride(temp_ / "appdata/");
  CWinApp& app = LoadApp();
  // The getters return engine paths, with backslashes and a trailing separator, so file names can
  // be appended directly.
  const std::string save = EnginePath(temp_.Path()) + "\\appdata\\Quillory\\vorlent\\Save\\";
  EXPECT_EQ(app.GetSaveFolder(), save);
  EXPECT_EQ(app.GetMakerFolder(), EnginePath(temp_.Path()) + "\\appdata\\Quillory\\");
  EXPECT_EQ(app.GetExecutableFolder(), EnginePath(temp_.Path()) + "\\game\\");
  EXPECT_EQ(app.GetExecutableName(), "vorlent");
  EXPECT_EQ(app.GetTitle(), GetAppTitle());
  // Numbers are padded to three digits but not cut: 7 gives FLAG007 and 1234 gives FLAG1234.
  EXPECT_EQ(MakeFlagFileName(7), save + "FLAG007");
  EXPECT_EQ(MakeFlagFileName(1234), save + "FLAG1234");
  EXPECT_EQ(MakeSaveDataFileName(12), save + "SaveData012.dat");
  EXPECT_EQ(MakeThumbnailFileName(101), save + "thm101");
  EXPECT_EQ(MakeSelectionFileName(1), save + "sel001");
  EXPECT_EQ(MakeOneMesFileName(), save + "onemes.dat");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SettingsLoad, GameFileInformationGivesArchivesVersionAndHashes) {
  WriteHostFile(GameFile("FileInfo.xml"), kFileInfo);
  CWinApp& app = LoadApp();
  EXPECT_EQ(app.GetXmlVersion(), 7u);
  EXPECT_EQ(GetScriptArchiveName(), "scenario.arc");
  EXPECT_EQ(GetLayerArchiveName(), "layer.arc");
  EXPECT_EQ(GetUpdateArchiveName(), "update.arc");
  EXPECT_EQ(GetVoiceArchiveName(), "voice.arc");
  // The first index selects the archive, 0 for script and 6 for voice, and the second the HashNN
  // element. An archive without hashes in the file gives an empty string.
  EXPECT_EQ(app.GetArchiveHash(0, 0), "aa");
  EXPECT_EQ(app.GetArchiveHash(0, 4), "ee");
  EXPECT_EQ(app.GetArchiveHash(6, 2), "vv");
  EXPECT_EQ(app.GetArchiveHash(1, 0), "");
  EXPECT_TRUE(app.IsGameFileInfoLoaded());
}

TEST_F(SettingsLoad, MissingGameFileInformationIsReportedAndDefaultsApply) {
  CWinApp& app = LoadApp();
  ASSERT_EQ(messages_.size(), 1u);
  // The engine keeps its own form of the path; the player reads the host's.
  EXPECT_EQ(messages_[0], "Load Error:\n" + GameFile("FileInfo.xml"));
  EXPECT_FALSE(app.IsGameFileInfoLoaded());
  EXPECT_EQ(app.GetXmlVersion(), 1u);
  EXPECT_EQ(GetScriptArchiveName(), "script.arc");
  EXPECT_EQ(GetDataArchiveName(), "data.arc");
  // An empty user configuration gives every reader its default.
  EXPECT_EQ(GetStartUpScriptName(), "start.mes");
  EXPECT_EQ(GetFontFace(), SJ("ＭＳ ゴシック"));
  EXPECT_EQ(GetOriginalScreenSize().width, 1280);
  EXPECT_EQ(GetFullScreenSize().height, 720);
  EXPECT_EQ(GetScreenChangeMode(), 0);
}

TEST_F(SettingsLoad, ScreenSizesFallBackToTheOriginalSize) {
  // Only the original width and the full-screen height are given. The original size becomes 1600 x
  // 720 with the default height, and the other sizes take their missing values from it: 1600 x 720
  // for the window and 1600 x 1080 for the full screen.
  WriteHostFile(SaveFile("vorlent.xml"),
                "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n<Screen>\n\t<Original>\n\t\t<Width>1600</Width>\n"
                "\t</Original>\n\t<Full>\n\t\t<Height>1080</Height>\n\t</Full>\n</Screen>\n"
                "<GameFile>\n\t<Script>\n\t\t<StartUp>other.mes</StartUp>\n\t</Script>\n</GameFile>\n");
  LoadApp();
  EXPECT_EQ(GetWindowScreenSize().width, 1600);
  EXPECT_EQ(GetWindowScreenSize().height, 720);
  EXPECT_EQ(GetFullScreenSize().width, 1600);
  EXPECT_EQ(GetFullScreenSize().height, 1080);
  EXPECT_EQ(GetStartUpScriptName(), "other.mes");  // read from the user configuration
}

TEST_F(SettingsLoad, OnlyTheExactCommandLineSwitchesTheUpdateOff) {
  struct Case {
    const char* commandLine;
    bool noUpdate;
  } cases[] = {{"NO_UPDATE", true}, {"no_update", false}, {"NO_UPDATE ", false}, {"-x NO_UPDATE", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(LoadApp(c.commandLine).IsNoUpdate(), c.noUpdate) << c.commandLine;
}

TEST_F(SettingsLoad, TheUserConfigurationIsWrittenBackWhenTheAppEnds) {
  WriteHostFile(GameFile("FileInfo.xml"), kFileInfo);
  LoadApp();
  GetUserConfig()->SetInt("/Config/MesWnd/Alpha", 55);
  DestroyApp();  // creates the save folder and the file
  LoadApp();
  // The default of 0 differs from 55, so a value that never reached the disk would show.
  EXPECT_EQ(GetUserConfig()->GetInt("/Config/MesWnd/Alpha", 0), 55);
}

TEST_F(SettingsLoad, AConfigurationThatCannotBeWrittenIsToldToThePlayer) {
  // Each row fails a different stage of the write: opening, writing, syncing, renaming and syncing
  // the folder. Any of them must lead to the same message, ending in the text for the error code.
  const struct {
    const char* name;
    platform::FileOp failing;
    uint32_t error;
    const char* reason;
  } cases[] = {
      {"read-only folder", platform::FileOp::OpenWrite, platform::kErrorAccessDenied, "アクセスが拒否されました。"},
      {"full disk", platform::FileOp::Write, platform::kErrorDiskFull, "ディスクに十分な空き領域がありません。"},
      {"i/o error", platform::FileOp::Sync, platform::kErrorGenFailure,
       "システムに接続されたデバイスが機能していません。"},
      {"rename", platform::FileOp::Rename, platform::kErrorAccessDenied, "アクセスが拒否されました。"},
      {"folder sync", platform::FileOp::SyncFolder, platform::kErrorGenFailure,
       "システムに接続されたデバイスが機能していません。"},
  };
  const std::string path = SaveFile("vorlent.xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadApp();
    GetUserConfig()->SetInt("/Config/MesWnd/Alpha", 55);
    // Loading has already reported the missing FileInfo.xml; only boxes shown at the end are to be
    // counted.
    messages_.clear();
    // Installed after LoadApp so that loading runs undisturbed. A result of 0 lets the operation
    // go ahead.
    platform::SetFileErrorSource(
        [&](platform::FileOp op, const std::string&) { return op == c.failing ? c.error : uint32_t{0}; });
    DestroyApp();
    // The source refers to the current row, so it is removed before the loop moves on.
    platform::SetFileErrorSource(nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "設定を保存出来ません。変更した設定は失われます。\n" + path + "\n" + c.reason);
  }

  // A file that was there but could not be read at the start is kept, and the player is told.
  WriteHostFile(path, "<?xml version=\"1.0\" ?>\n<Config><Movie>1</Movie>");
  LoadApp();
  messages_.clear();
  DestroyApp();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("上書きしませんでした"), std::string::npos) << messages_[0];
  EXPECT_EQ(ReadHostFile(path), "<?xml version=\"1.0\" ?>\n<Config><Movie>1</Movie>");

  // Written, nothing is shown.
  std::filesystem::remove(path);
  LoadApp();
  messages_.clear();
  DestroyApp();
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(HostFileExists(path));
}

// Once the system has asked the program to end (a signal), nobody answers a box: a failed write
// is told on standard error, and the end goes on.
TEST_F(SettingsLoad, AConfigurationThatCannotBeWrittenAtAnEndTheSystemAskedForIsToldOnStandardError) {
  LoadApp();
  GetUserConfig()->SetInt("/Config/MesWnd/Alpha", 55);
  messages_.clear();
  platform::SetFileErrorSource([](platform::FileOp op, const std::string&) {
    return op == platform::FileOp::OpenWrite ? platform::kErrorAccessDenied : uint32_t{0};
  });
  // This is state of the platform layer and not of the application object, so it is put back
  // below; otherwise later tests would lose their message boxes.
  platform::SetEndRequestedBySystem(true);
  // The capture has to span DestroyApp, since that is where the failed write is reported.
  testing::internal::CaptureStderr();
  DestroyApp();
  const std::string told = testing::internal::GetCapturedStderr();
  platform::SetEndRequestedBySystem(false);
  platform::SetFileErrorSource(nullptr);
  EXPECT_TRUE(messages_.empty()) << "a box was shown";
  EXPECT_NE(told.find("設定を保存出来ません。変更した設定は失われます。\n" + SaveFile("vorlent.xml") +
                      "\nアクセスが拒否されました。"),
            std::string::npos)
      << told;
}

// A configuration that is unusable is renamed to vorlent.xml.damaged, and the end of the run
// writes a new one. If another program holds the file, or the rename fails, it stays in place and
// the end must not write over it.
TEST_F(SettingsLoad, AConfigurationUnusableInItselfIsMovedAsideAndAFreshOneWritten) {
  const std::string path = SaveFile("vorlent.xml");
  // This content parses, so in the rows that use it the injected error alone makes the file
  // unusable.
  const std::string good = "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n<Config>\n\t<Movie>1</Movie>\n</Config>\n";
  const struct {
    const char* name;
    std::string content;
    platform::FileOp failing;
    uint32_t error;  // 0: none injected
    bool movedAside;
  } cases[] = {
      {"does not parse", "<?xml version=\"1.0\" ?>\n<Config><Movie>1</Movie>", platform::FileOp::Read, 0, true},
      {"cannot be opened", good, platform::FileOp::OpenRead, platform::kErrorAccessDenied, true},
      {"cannot be read", good, platform::FileOp::Read, platform::kErrorGenFailure, true},
      {"held by another program", good, platform::FileOp::OpenRead, platform::kErrorSharingViolation, false},
      {"cannot be moved", "<?xml version=\"1.0\" ?>\n<Config>", platform::FileOp::Rename, platform::kErrorAccessDenied,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy left by an earlier row would make this row look as if its file had been moved.
    std::filesystem::remove(path + ".damaged");
    WriteHostFile(path, c.content);
    bool failed = false;  // only the first such operation on the file fails
    platform::SetFileErrorSource([&](platform::FileOp op, const std::string& hostPath) {
      // The path check keeps other files, such as FileInfo.xml, out of it. Failing just once lets
      // a later operation of the same kind on the configuration succeed.
      if (failed || op != c.failing || hostPath.find("vorlent.xml") == std::string::npos) return uint32_t{0};
      failed = true;
      return c.error;
    });
    LoadApp();
    messages_.clear();
    // Called while the error source is still installed, because the row that cannot be moved needs
    // its rename to fail here. The source is gone before DestroyApp, so the final write meets no
    // injected error.
    app_->SetAsideDamagedUserConfig();
    platform::SetFileErrorSource(nullptr);
    EXPECT_EQ(HostFileExists(path + ".damaged"), c.movedAside);
    // A file that stays in place causes no box yet; the player is told of it when the application
    // ends.
    EXPECT_EQ(messages_.size(), c.movedAside ? 1u : 0u);
    // The message names the kept copy as the player's system writes paths.
    if (c.movedAside && !messages_.empty()) {
      EXPECT_NE(messages_[0].find(path + ".damaged"), std::string::npos) << messages_[0];
    }
    GetUserConfig()->SetInt("/Config/MesWnd/Alpha", 55);
    messages_.clear();
    DestroyApp();
    if (c.movedAside) {
      EXPECT_EQ(ReadHostFile(path + ".damaged"), c.content);
      EXPECT_TRUE(messages_.empty());
      // A separate document reads the file back, so the check rests on what is on disk and not on
      // values the application held in memory.
      CXMLDocument fresh(path);
      ASSERT_EQ(fresh.Load(), 1u);
      EXPECT_EQ(fresh.GetInt("/Config/MesWnd/Alpha", 0), 55);
      EXPECT_EQ(fresh.GetInt("/Config/Movie", -1), -1);  // nothing of the unusable file was guessed
    } else {
      // The file stays as it was, and the end of the run says the settings were not written.
      EXPECT_EQ(ReadHostFile(path), c.content);
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_NE(messages_[0].find("上書きしませんでした"), std::string::npos) << messages_[0];
    }
  }
}

TEST_F(SettingsLoad, ErrorBoxAddsTheExclamationOnlyForTheCommonButtonTypes) {
  std::vector<uint32_t> flagsSeen;
  platform::SetMessageBoxResponder([&](const std::string&, const std::string&, uint32_t flags) {
    flagsSeen.push_back(flags);
    return 1;
  });
  CWinApp& app = LoadApp();
  // Loading reports the missing FileInfo.xml through the same responder, so its flags are dropped
  // first.
  flagsSeen.clear();
  for (uint32_t flags : {0x0u, 0x1u, 0x2u, 0x3u, 0x4u, 0x5u, 0x14u, 0x40u}) app.ShowError("x", flags);
  // The low four bits are the button type and 0x30 is the exclamation icon. Types 0, 1, 3 and 4
  // gain it when they come alone, so 0x3 becomes 0x33, while 2 and 5 pass unchanged. 0x14 and 0x40
  // already carry an icon and stay as they are, though 0x14 has button type 4.
  EXPECT_EQ(flagsSeen, (std::vector<uint32_t>{0x30, 0x31, 0x2, 0x33, 0x34, 0x5, 0x14, 0x40}));
}
