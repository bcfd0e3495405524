#include "script/slot_saves.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "document_fixture.h"
#include "fake_script_document.h"
#include "frame/interrupted_writes.h"
#include "platform/file_system.h"
#include "script/func_flag.h"
#include "support/app_fixture.h"

namespace {

::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" lacks \"" << part << "\"";
}

// Counts the file operations and fails them from a chosen one on: only that one (a failed
// operation, the program goes on) or every later one too (the program is killed there: nothing
// more reaches the disk).
class FaultPlan {
 public:
  FaultPlan(int failing, bool crash) {
    platform::SetFileErrorSource([this, failing, crash](platform::FileOp, const std::string&) -> uint32_t {
      const int index = count_++;
      return (crash ? index >= failing : index == failing) ? platform::kErrorDiskFull : 0u;
    });
  }
  ~FaultPlan() { platform::SetFileErrorSource(nullptr); }
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

class SlotSaves : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    messages_.clear();
    RegisterFlagAndSaveLibraries();
    document_ = std::make_unique<FakeScriptDocument>();
  }
  void TearDown() override {
    platform::SetFileErrorSource(nullptr);
    document_.reset();
    AppFixture::TearDown();
  }

  void Call(int32_t library, int32_t function, std::initializer_list<int32_t> popped) {
    ASSERT_TRUE(document_->CallLibrary(library, function, popped));
  }

  // The game state of a version: the flags' script name and a save-data record say which.
  void SetState(const std::string& version) {
    document_->flags = CScriptFlags();
    document_->flags.name = version + ".mes";
    document_->flags.byteFlags = {static_cast<uint8_t>(version.size())};
    document_->savePointData.Clear();
    document_->savePointData.Set({1, 1, {CScriptValue(version)}});
    document_->saveData.Clear();
  }
  // What the script does to save slot n.
  void Save(int32_t number) {
    Call(27, 0, {number});
    Call(14, 2, {number});
  }
  // What the script does to load slot n (without the restart): "old", "new", "refused" (both
  // loads said no and changed nothing), or what was loaded when it is neither.
  std::string Load(int32_t number) {
    SetState("none");
    document_->savePointData.Clear();
    Call(27, 1, {number});
    Call(14, 12, {number});
    const std::string flags = document_->flags.name;
    const SaveDataRecord* record = document_->saveData.Find(1, 1);
    const std::string save = record && !record->values.empty() ? record->values[0].text : "no record";
    if (flags == "none.mes" && save == "no record") return "refused";
    if (flags == save + ".mes") return save;
    return "mixed: " + flags + " / " + save;
  }

  // A new document, as after a restart (the old one goes first: each registers itself).
  void NewDocument() {
    document_.reset();
    document_ = std::make_unique<FakeScriptDocument>();
  }

  // But the commit records, which stay from one commit to the next.
  std::set<std::string> SaveFolderNames() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SaveFile(""))) names.insert(entry.path().filename());
    names.erase("SlotCommitA.dat");
    names.erase("SlotCommitB.dat");
    return names;
  }

  std::unique_ptr<FakeScriptDocument> document_;
};

TEST_F(SlotSaves, EveryFailingOrCrashingFileOperationOfASaveLeavesTheSlotOldOrNew) {
  SetState("old");
  Save(1);
  int operations = 0;
  {
    SetState("new");
    FaultPlan counting(-1, false);
    Save(1);
    operations = counting.Count();
  }
  ASSERT_TRUE(messages_.empty());
  ASSERT_EQ(Load(1), "new");
  ASSERT_GT(operations, 10);

  std::set<std::string> outcomes;
  for (const bool crash : {false, true}) {
    for (int failing = 0; failing < operations; ++failing) {
      SCOPED_TRACE(testing::Message() << (crash ? "crash at " : "failure of ") << "operation " << failing);
      std::filesystem::remove_all(SaveFile(""));
      NewDocument();
      SetState("old");
      Save(1);
      ASSERT_TRUE(messages_.empty());
      SetState("new");
      {
        FaultPlan plan(failing, crash);
        Save(1);
        if (crash) document_.reset();  // the program is gone: nothing of it runs any more
      }
      if (crash) {
        RecoverInterruptedWrites();  // the next start
        NewDocument();
        // Nothing left over but a commit record torn by the crash, kept aside and told.
        std::set<std::string> names = SaveFolderNames();
        const bool torn = names.erase("SlotCommitB.dat.damaged") == 1;
        EXPECT_EQ(names, (std::set<std::string>{"FLAG001", "SaveData001.dat", "SlotSums.dat"}));
        const auto keptAside = std::count_if(messages_.begin(), messages_.end(),
                                             [](const std::string& message) { return Contains(message, ".damaged"); });
        EXPECT_EQ(keptAside, torn ? 1 : 0);
      } else {
        // A save that did not happen is told to the player.
        const std::string outcome = Load(1);
        if (outcome == "old") {
          EXPECT_FALSE(messages_.empty());
        }
        for (const std::string& message : messages_) EXPECT_TRUE(Contains(message, "が作成出来ません。"));
      }
      messages_.clear();
      const std::string outcome = Load(1);
      EXPECT_TRUE(outcome == "old" || outcome == "new") << outcome;
      EXPECT_TRUE(messages_.empty()) << messages_.front();
      messages_.clear();
      outcomes.insert(outcome);
    }
  }
  EXPECT_EQ(outcomes, (std::set<std::string>{"old", "new"}));
}

TEST_F(SlotSaves, AFailedWriteOfEitherFileKeepsTheWholeSlotOld) {
  const struct {
    const char* failingFile;
    std::vector<std::string> messages;
  } cases[] = {
      {"SaveData002.dat",
       {"SaveData002.dat が作成出来ません。\nディスクに十分な空き領域がありません。",
        "FLAG002 が作成出来ません。\n同じ番号のセーブデータを書き込めなかったため、前のセーブのままです。"}},
      {"FLAG002", {"FLAG002 が作成出来ません。\nディスクに十分な空き領域がありません。"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failingFile);
    std::filesystem::remove_all(SaveFile(""));
    SetState("old");
    Save(2);
    SetState("new");
    platform::SetFileErrorSource([&](platform::FileOp op, const std::string& path) -> uint32_t {
      return op == platform::FileOp::Write && path == SaveFile(c.failingFile) ? platform::kErrorDiskFull : 0u;
    });
    Save(2);
    platform::SetFileErrorSource(nullptr);
    ASSERT_EQ(messages_.size(), c.messages.size());
    for (size_t i = 0; i < messages_.size(); ++i) EXPECT_TRUE(Contains(messages_[i], c.messages[i]));
    messages_.clear();
    EXPECT_EQ(Load(2), "old");
    EXPECT_TRUE(messages_.empty());
    // The next save of the slot is whole again.
    SetState("new");
    Save(2);
    EXPECT_EQ(Load(2), "new");
    EXPECT_TRUE(messages_.empty());
  }
}

TEST_F(SlotSaves, ASlotWhoseFilesDoNotBelongTogetherIsRefused) {
  SetState("old");
  Save(3);
  const std::string oldFlags = ReadHostFile(SaveFile("FLAG003"));
  SetState("new");
  Save(3);
  WriteHostFile(SaveFile("FLAG003"), oldFlags);  // as when one file of a slot comes from elsewhere

  EXPECT_EQ(Load(3), "refused");
  ASSERT_EQ(messages_.size(), 2u);
  const std::string mixed = SaveFile("FLAG003") + " が同じ時にセーブされたファイルではありません。";
  EXPECT_TRUE(Contains(messages_[0], SaveFile("SaveData003.dat") + " を読み込めません。\n" + mixed));
  EXPECT_TRUE(Contains(messages_[1], SaveFile("FLAG003") + " を読み込めません。\n" + mixed));

  // Loading the game from it leaves the game where it is.
  messages_.clear();
  SetState("playing");
  Call(14, 1, {3});
  EXPECT_EQ(document_->flags.name, "playing.mes");
  EXPECT_TRUE(document_->calls.empty());
  EXPECT_EQ(messages_.size(), 1u);

  // A slot saved before the ledger was written is taken as it is.
  ForgetSlotLedger();
  messages_.clear();
  EXPECT_EQ(Load(3), "mixed: old.mes / new");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SlotSaves, ASaveDataThatNoFlagFileFollowsIsCommittedAloneWhenItsTurnComes) {
  const struct {
    const char* name;
    std::function<void()> action;
    bool commits;
  } cases[] = {
      {"the document ends", [&] { document_->slotSaves.CommitPending(); }, true},
      {"its save data is read", [&] { Call(27, 1, {4}); }, true},
      {"its flag file is read", [&] { Call(14, 12, {4}); }, true},
      {"a range is written into its flag file",
       [&] {
         Call(14, 9, {4, 0, 1});
       },
       true},
      {"another save data is staged", [&] { Call(27, 0, {5}); }, true},
      {"another slot's flag file is written", [&] { Call(14, 2, {5}); }, true},
      {"flag file 0 is read", [&] { Call(14, 12, {0}); }, false},
      {"a range of flag file 0 is written",
       [&] {
         Call(14, 9, {0, 0, 1});
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(SaveFile(""));
    NewDocument();
    SetState("new");
    document_->flags.raw = {7};
    Call(14, 2, {0});
    Call(27, 0, {4});
    EXPECT_FALSE(HostFileExists(SaveFile("SaveData004.dat")));  // staged, waiting for its flag file
    c.action();
    EXPECT_EQ(HostFileExists(SaveFile("SaveData004.dat")), c.commits);
    if (c.commits) {
      EXPECT_EQ(CheckSlotFiles(4).check, SlotCheck::kTogether);
    } else {
      Call(14, 2, {4});  // the pair completes as usual
      EXPECT_TRUE(HostFileExists(SaveFile("SaveData004.dat")));
    }
    for (const std::string& message : messages_) EXPECT_TRUE(Contains(message, "FLAG004 が存在しません"));
    messages_.clear();
  }

  // Killed before anything else touched it: the next start removes the staged file.
  std::filesystem::remove_all(SaveFile(""));
  Call(27, 0, {6});
  platform::SetFileErrorSource(
      [](platform::FileOp, const std::string&) { return uint32_t{platform::kErrorGenFailure}; });
  document_.reset();
  platform::SetFileErrorSource(nullptr);
  EXPECT_EQ(SaveFolderNames().size(), 1u);
  RecoverInterruptedWrites();
  EXPECT_TRUE(SaveFolderNames().empty());
}

using SlotSavesOfTheDocument = DocumentFixture;

TEST_F(SlotSavesOfTheDocument, TheDocumentCommitsAStagedSaveDataWhenItEnds) {
  Start({{"start.mes", "call 27 0 3\nend\n"}});
  RunToEnd();
  EXPECT_FALSE(HostFileExists(SaveFile("SaveData003.dat")));
  document_.reset();
  EXPECT_TRUE(HostFileExists(SaveFile("SaveData003.dat")));
  EXPECT_TRUE(messages_.empty());
}

// The sample game's save and load: value 0 is 1 in the saved flag file only, so the top of the
// script tells a loaded game from a new one; value 1 is the version saved; value 2 says how the
// load went (1: came back from it, 2: refused, the game went on).
std::string SaveAndLoadScript(int version) {
  return ".restore 0 restored\n"
         "call 14 0 4 0 0 4\n"
         "ldval 0\n"
         "jz new_game\n"
         "call 27 10\n"
         "new_game:\n"
         "stval " +
         std::to_string(version) +
         " 1\n"
         "stval 1 0\n"
         "savepoint 0\n"
         "call 27 8\n"
         "call 27 0 1\n"
         "call 14 2 1\n"
         "stval 0 0\n"
         "restored:\n"
         "ldval 0\n"
         "jz load\n"
         "stval 1 2\n"
         "end\n"
         "load:\n"
         "call 27 1 1\n"
         "call 14 1 1\n"
         "stval 2 2\n"
         "end\n";
}

TEST_F(SlotSavesOfTheDocument, ASavedGameLoadsBackAndOneWithAForeignFileIsRefused) {
  std::string firstFlags;
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    CTalvirDoc& document = Start({{"start.mes", SaveAndLoadScript(version)}});
    RunToEnd();
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_EQ(document.GetFlags().values.at(1).integer, version);
    EXPECT_EQ(document.GetFlags().values.at(2).integer, 1);
    if (version == 1) firstFlags = ReadHostFile(SaveFile("FLAG001"));
  }
  WriteHostFile(SaveFile("FLAG001"), firstFlags);

  CTalvirDoc& document = Start({{"start.mes", "call 14 0 4 0 0 4\ncall 27 1 1\ncall 14 1 1\nstval 2 2\nend\n"}});
  RunToEnd();
  EXPECT_EQ(document.GetFlags().values.at(2).integer, 2);
  ASSERT_EQ(messages_.size(), 2u);
  for (const std::string& message : messages_) {
    EXPECT_NE(message.find("FLAG001 が同じ時にセーブされたファイルではありません。"), std::string::npos) << message;
  }
}

}  // namespace
