// The program's start puts right what a crash left of its writes and sets a damaged configuration
// aside, once it holds the single-instance lock on the save folder; a scene skip lasts no longer
// than the run.
#include <gtest/gtest.h>

#include <memory>

#include "frame/settings.h"
#include "frame/slot_records.h"
#include "frame/talvir_app.h"
#include "frame/text_util.h"
#include "frame/user_config.h"
#include "frame/xml_document.h"
#include "platform/folders.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "support/app_fixture.h"
#include "support/test_support.h"

namespace {

class StartRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetAppDataFolderOverride(temp_ / "appdata");
    platform::SetExecutablePathOverride(temp_ / "game/vorlent");
    platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, uint32_t) {
      messages_.push_back(text);
      return 1;
    });
    // A commit whose record is on disk, its staged file, and leftovers of durable writes.
    WriteHostFile(Save(".FLAG001.aB3dE9"), "new flags");
    WriteHostFile(Save("FLAG001"), "old flags");
    const std::vector<uint8_t> record =
        SerializeCommitRecord({1, {{".FLAG001.aB3dE9", "FLAG001"}}, {{1, SumOfFile("FLAG001", NewFlags())}}});
    WriteHostFile(Save("SlotCommitA.dat"), std::string(record.begin(), record.end()));
    WriteHostFile(Save(".vorlent.xml.Zz0000"), "leftover");
    WriteHostFile(temp_ / "game/.shot.bmp.Yy1111", "leftover");
  }
  void TearDown() override {
    platform::SetMessageBoxResponder(nullptr);
    platform::SetExecutablePathOverride(std::nullopt);
    platform::SetAppDataFolderOverride(std::nullopt);
  }

  static std::vector<uint8_t> NewFlags() { return {'n', 'e', 'w', ' ', 'f', 'l', 'a', 'g', 's'}; }
  std::string Save(const std::string& name) const { return temp_ / ("appdata/Quillory/vorlent/Save/" + name); }

  TempFolder temp_;
  std::vector<std::string> messages_;
};

}  // namespace

TEST_F(StartRecovery, TheStartCompletesACutOffSaveAndRemovesLeftovers) {
  CTalvirApp app(nullptr);
  app.LoadSettings();
  ASSERT_EQ(app.InitInstance(), 1);
  EXPECT_EQ(ReadHostFile(Save("FLAG001")), "new flags");
  // The ledger loads read is made from the record.
  const std::vector<uint8_t> ledger = SerializeSlotLedger({{1, SumOfFile("FLAG001", NewFlags())}});
  EXPECT_EQ(ReadHostFile(Save("SlotSums.dat")), std::string(ledger.begin(), ledger.end()));
  EXPECT_FALSE(HostFileExists(Save(".FLAG001.aB3dE9")));
  EXPECT_FALSE(HostFileExists(Save(".vorlent.xml.Zz0000")));
  EXPECT_FALSE(HostFileExists(temp_ / "game/.shot.bmp.Yy1111"));
  app.ExitInstance();
}

TEST_F(StartRecovery, ASecondCopyOnTheSameSaveFolderEndsSilentlyAndTouchesNothing) {
  // The running copy holds the save folder's lock; the second copy may have any other
  // surroundings (the lock lies in the folder itself).
  std::string lockName;
  LoadResString(lockName, 110);
  platform::InstanceLock running;
  ASSERT_EQ(running.Acquire(Save(""), "." + platform::ToDisplayUtf8(lockName) + ".lock"),
            platform::InstanceLock::Result::kHeld);
  WriteHostFile(Save("vorlent.xml"), "<?xml version=\"1.0\" ?>\n<Config><Movie>1</Movie>");  // damaged
  {
    CTalvirApp app(nullptr);
    app.LoadSettings();
    messages_.clear();  // the missing game-file information
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_FALSE(app.IsStartFailed());
    EXPECT_EQ(ReadHostFile(Save("FLAG001")), "old flags");
    EXPECT_FALSE(HostFileExists(Save("SlotSums.dat")));
    EXPECT_TRUE(HostFileExists(Save(".FLAG001.aB3dE9")));
    EXPECT_TRUE(HostFileExists(temp_ / "game/.shot.bmp.Yy1111"));
    app.ExitInstance();
  }
  // Nothing was said, and the configuration the running copy owns was neither moved nor written.
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(ReadHostFile(Save("vorlent.xml")), "<?xml version=\"1.0\" ?>\n<Config><Movie>1</Movie>");
  EXPECT_FALSE(HostFileExists(Save("vorlent.xml.damaged")));
}

TEST_F(StartRecovery, ASaveFolderThatCannotBeMadeEndsTheStartWithAMessage) {
  WriteHostFile(temp_ / "blocked", "a file where the application-data folder belongs");
  platform::SetAppDataFolderOverride(temp_ / "blocked");
  CTalvirApp app(nullptr);
  app.LoadSettings();
  messages_.clear();  // the missing game-file information
  EXPECT_EQ(app.InitInstance(), 0);
  EXPECT_TRUE(app.IsStartFailed());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "セーブフォルダーを使えません。\n" +
                              platform::DisplayPath(AppFixture::EnginePath(temp_ / "blocked/Quillory/vorlent/Save/")) +
                              "\n指定されたパスが見つかりません。");
  app.ExitInstance();
}

TEST_F(StartRecovery, ADamagedConfigurationIsSetAsideAndAFreshOneWrittenWithThePlayersChanges) {
  const std::string damaged = "<?xml version=\"1.0\" ?>\n<Config>\n\t<MesWnd>\n\t\t<Alpha>1</Alpha>\n";
  WriteHostFile(Save("vorlent.xml.damaged"), "kept at an earlier start");
  WriteHostFile(Save("vorlent.xml"), damaged);
  {
    CTalvirApp app(nullptr);
    app.LoadSettings();
    messages_.clear();  // the missing game-file information
    ASSERT_EQ(app.InitInstance(), 1);
    ASSERT_EQ(messages_.size(), 1u);
    // The kept copy is named as the player's system writes paths.
    EXPECT_EQ(messages_[0], "読み込めない設定ファイルを " + Save("vorlent.xml.damaged-2") + " として残し、新しい設定で始めます。");
    EXPECT_EQ(ReadHostFile(Save("vorlent.xml.damaged")), "kept at an earlier start");
    EXPECT_EQ(ReadHostFile(Save("vorlent.xml.damaged-2")), damaged);
    SetConfigInt("/Config/MesWnd/Alpha", 55);  // the player changes a setting
    app.ExitInstance();
    // Written before the save folder's lock went, and without a word: the player was told once.
    EXPECT_EQ(messages_.size(), 1u);
    CXMLDocument fresh(Save("vorlent.xml"));
    ASSERT_EQ(fresh.Load(), 1u);
    EXPECT_EQ(fresh.GetInt("/Config/MesWnd/Alpha", 0), 55);
  }
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(ReadHostFile(Save("vorlent.xml.damaged-2")), damaged);
}

// A configuration that says scenes are being skipped does not start the game skipping (its movie
// and its title would pass unseen), and a run that ends while skipping writes that it is not.
TEST_F(StartRecovery, AScenesSkipLastsNoLongerThanTheRun) {
  WriteHostFile(Save("vorlent.xml"), "<?xml version=\"1.0\" ?>\n<Config>\n\t<SceneSkip>1</SceneSkip>\n</Config>\n");
  CTalvirApp app(nullptr);
  app.LoadSettings();
  EXPECT_FALSE(UserSettings().IsSceneSkip());
  ASSERT_EQ(app.InitInstance(), 1);
  UserSettings().SetSceneSkip(true);  // the player starts a scene skip, and the program ends during it
  app.ExitInstance();
  CXMLDocument written(Save("vorlent.xml"));
  ASSERT_EQ(written.Load(), 1u);
  EXPECT_EQ(written.GetInt("/Config/SceneSkip", -1), 0);
}
