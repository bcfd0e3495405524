#include "frame/slot_commit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "frame/interrupted_writes.h"
#include "frame/slot_records.h"
#include "platform/file_system.h"
#include "support/app_fixture.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(SlotRecords, ComeBackAndRefuseDamage) {
  const SlotLedger ledger = {{1, SumOfFile("FLAG001", Bytes("flags"))}, {1, SumOfFile("SaveData001.dat", {})},
                             {0, SumOfFile("FLAG000", Bytes("directory"))}};
  SlotLedger readLedger;
  ASSERT_TRUE(ParseSlotLedger(SerializeSlotLedger(ledger), &readLedger));
  EXPECT_EQ(readLedger, ledger);
  const SlotCommitRecord record = {7, {{".FLAG001.aB3dE9", "FLAG001"}, {".FLAG000.Zz0000", "FLAG000"}}, ledger};
  SlotCommitRecord readRecord;
  ASSERT_TRUE(ParseCommitRecord(SerializeCommitRecord(record), &readRecord));
  EXPECT_EQ(readRecord, record);

  // Any byte changed or cut off: refused.
  const std::vector<uint8_t> good[] = {SerializeSlotLedger(ledger), SerializeCommitRecord(record)};
  for (const std::vector<uint8_t>& bytes : good) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      std::vector<uint8_t> flipped = bytes;
      flipped[i] ^= 0x10;
      const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(i));
      EXPECT_FALSE(ParseSlotLedger(flipped, &readLedger) || ParseCommitRecord(flipped, &readRecord)) << i;
      EXPECT_FALSE(ParseSlotLedger(cut, &readLedger) || ParseCommitRecord(cut, &readRecord)) << i;
    }
  }
  // A commit record renames only a temporary file of the engine's naming onto its own target, and
  // one whose sum it holds.
  const std::vector<PendingRename> refused[] = {
      {{".FLAG001.aB3dE9", "FLAG002"}}, {{"FLAG001", "FLAG002"}}, {{".x.aB3dE9", "../x"}}, {{"..x.aB3dE9", "x"}},
      {{".FLAG001.aB3dE", "FLAG001"}},  {{"./x.aB3dE9", "/x"}},   {{".FLAG002.aB3dE9", "FLAG002"}},
  };
  for (const auto& renames : refused) {
    EXPECT_FALSE(ParseCommitRecord(SerializeCommitRecord({1, renames, ledger}), &readRecord)) << renames[0].staged;
  }
}

// Counts the file operations and fails them from a chosen one on: only that one (a failed
// operation, the program goes on) or every later one too (the program is killed there: nothing
// more reaches the disk).
class FaultPlan {
 public:
  FaultPlan(int failing, bool crash) : failing_(failing), crash_(crash) {
    platform::SetFileErrorSource([this](platform::FileOp, const std::string&) -> uint32_t {
      const int index = count_++;
      const bool fails = crash_ ? index >= failing_ : index == failing_;
      return fails ? platform::kErrorDiskFull : 0u;
    });
  }
  ~FaultPlan() { platform::SetFileErrorSource(nullptr); }
  int Count() const { return count_; }

 private:
  int failing_;
  bool crash_;
  int count_ = 0;
};

// Kills the program at the first operation for which `at` is true: it and every later one fail.
void CrashAt(std::function<bool(platform::FileOp, const std::string&)> at) {
  auto crashed = std::make_shared<bool>(false);
  platform::SetFileErrorSource([=](platform::FileOp op, const std::string& path) -> uint32_t {
    if (!*crashed && at(op, path)) *crashed = true;
    return *crashed ? platform::kErrorGenFailure : 0u;
  });
}

bool IsRename(platform::FileOp op, const std::string&) { return op == platform::FileOp::Rename; }

bool IsFolderSync(platform::FileOp op, const std::string&) { return op == platform::FileOp::SyncFolder; }

class SlotCommitTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    messages_.clear();
  }
  void TearDown() override {
    platform::SetFileErrorSource(nullptr);
    AppFixture::TearDown();
  }

  std::string Engine(const std::string& name) { return EnginePath(SaveFile(name)); }

  // Slot 5's save data and flag file with flag file 0, committed as one.
  bool CommitSave(const std::string& version) {
    CSlotCommit commit;
    return commit.Stage(5, Engine("SaveData005.dat"), Bytes(version + " save data")) &&
           commit.Stage(5, Engine("FLAG005"), Bytes(version + " flags of slot 5")) &&
           commit.Stage(0, Engine("FLAG000"), Bytes(version + " directory")) && commit.Commit();
  }

  // The version all three files are of, else what they are.
  std::string Version() {
    const std::string save = ReadHostFile(SaveFile("SaveData005.dat"));
    const std::string flags = ReadHostFile(SaveFile("FLAG005"));
    const std::string directory = ReadHostFile(SaveFile("FLAG000"));
    for (const std::string version : {"old", "new", "v1", "v2", "v3"}) {
      if (save == version + " save data" && flags == version + " flags of slot 5" &&
          directory == version + " directory") {
        return version;
      }
    }
    return "mixed: " + save + " / " + flags + " / " + directory;
  }

  // The names in the save folder but the commit records, which stay from one commit to the next.
  std::set<std::string> SaveFolderNames() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SaveFile(""))) names.insert(entry.path().filename());
    names.erase("SlotCommitA.dat");
    names.erase("SlotCommitB.dat");
    return names;
  }

  // The staged files in the save folder with their bytes.
  std::map<std::string, std::string> StagedFiles() {
    std::map<std::string, std::string> staged;
    for (const std::string& name : SaveFolderNames()) {
      if (platform::IsTemporaryFileName(name)) staged[name] = ReadHostFile(SaveFile(name));
    }
    return staged;
  }

  const std::set<std::string> kCommitted = {"FLAG000", "FLAG005", "SaveData005.dat", "SlotSums.dat"};
};

TEST_F(SlotCommitTest, EveryFileGoesInPlaceWithTheLedgerOfItsNumber) {
  ASSERT_TRUE(CommitSave("new"));
  EXPECT_EQ(Version(), "new");
  EXPECT_EQ(SaveFolderNames(), kCommitted);  // no staged file
  EXPECT_TRUE(HostFileExists(SaveFile("SlotCommitA.dat")));
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
  EXPECT_EQ(CheckSlotFiles(0).check, SlotCheck::kTogether);
  EXPECT_EQ(CheckSlotFiles(7).check, SlotCheck::kUnrecorded);
  SlotLedger ledger;
  ASSERT_EQ(ReadSlotLedger(&ledger), LedgerRead::kRead);
  EXPECT_EQ(ledger, (SlotLedger{{5, SumOfFile("SaveData005.dat", Bytes("new save data"))},
                                {5, SumOfFile("FLAG005", Bytes("new flags of slot 5"))},
                                {0, SumOfFile("FLAG000", Bytes("new directory"))}}));
  // The records take turns: the second commit's goes beside the first's, the third over it.
  ASSERT_TRUE(CommitSave("v1"));
  EXPECT_TRUE(HostFileExists(SaveFile("SlotCommitB.dat")));
  const std::string second = ReadHostFile(SaveFile("SlotCommitB.dat"));
  ASSERT_TRUE(CommitSave("v2"));
  EXPECT_EQ(ReadHostFile(SaveFile("SlotCommitB.dat")), second);
  EXPECT_EQ(Version(), "v2");
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
}

TEST_F(SlotCommitTest, EveryFailingOrCrashingFileOperationLeavesAllOldOrAllNew) {
  ASSERT_TRUE(CommitSave("old"));
  int operations = 0;
  {
    FaultPlan counting(-1, false);
    ASSERT_TRUE(CommitSave("new"));
    operations = counting.Count();
  }
  ASSERT_GT(operations, 10);
  std::set<std::string> outcomes;
  for (const bool crash : {false, true}) {
    for (int failing = 0; failing < operations; ++failing) {
      SCOPED_TRACE(testing::Message() << (crash ? "crash at " : "failure of ") << "operation " << failing);
      std::filesystem::remove_all(SaveFile(""));
      ASSERT_TRUE(CommitSave("old"));
      bool committed = false;
      {
        FaultPlan plan(failing, crash);
        committed = CommitSave("new");
      }
      if (crash) {
        RecoverInterruptedWrites();  // as the next start does
        // A record torn by the crash is kept aside, and the player told.
        std::set<std::string> names = SaveFolderNames();
        const bool torn = names.erase("SlotCommitB.dat.damaged") == 1;
        EXPECT_EQ(names, kCommitted);
        EXPECT_EQ(messages_.size(), torn ? 1u : 0u);
        messages_.clear();
      }
      // Reading a slot completes a commit that was cut off.
      EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
      EXPECT_EQ(CheckSlotFiles(0).check, SlotCheck::kTogether);
      const std::string version = Version();
      EXPECT_TRUE(version == "old" || version == "new") << version;
      if (!crash && version == "old") {
        EXPECT_FALSE(committed);
      }
      if (committed) {
        EXPECT_EQ(version, "new");
      }
      outcomes.insert(version);
      EXPECT_TRUE(messages_.empty());
      // And the next commit lands whatever this one left.
      ASSERT_TRUE(CommitSave("v1"));
      EXPECT_EQ(Version(), "v1");
      EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
    }
  }
  EXPECT_EQ(outcomes, (std::set<std::string>{"old", "new"}));
}

TEST_F(SlotCommitTest, TheCheckFindsFilesThatDoNotBelongTogether) {
  ASSERT_TRUE(CommitSave("old"));
  const std::string oldFlags = ReadHostFile(SaveFile("FLAG005"));
  ASSERT_TRUE(CommitSave("new"));
  const std::string ledger = ReadHostFile(SaveFile("SlotSums.dat"));
  const struct {
    const char* name;
    std::function<void()> change;
    SlotCheck check;
    std::string file;
  } cases[] = {
      {"an older flag file", [&] { WriteHostFile(SaveFile("FLAG005"), oldFlags); }, SlotCheck::kMixed, "FLAG005"},
      {"no save data", [&] { std::filesystem::remove(SaveFile("SaveData005.dat")); }, SlotCheck::kMixed,
       "SaveData005.dat"},
      {"a damaged ledger", [&] { WriteHostFile(SaveFile("SlotSums.dat"), ledger.substr(1)); },
       SlotCheck::kDamagedRecord, "SlotSums.dat"},
      {"saved before the ledger", [&] { ForgetSlotLedger(); }, SlotCheck::kUnrecorded, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(CommitSave("new"));
    c.change();
    const SlotCheckResult result = CheckSlotFiles(5);
    EXPECT_EQ(result.check, c.check);
    EXPECT_EQ(result.file, c.file.empty() ? "" : Engine(c.file));
  }
}

// A folder saved before the ledger may hold the per-number slot records and the commit record of
// that time; they are not read, and its slots load unchecked until they are saved again.
TEST_F(SlotCommitTest, RecordsOfTheEarlierFormLyingInTheFolderAreLeftAlone) {
  WriteHostFile(SaveFile("FLAG005"), "earlier flags");
  WriteHostFile(SaveFile("SlotSum005.dat"), "VSS1, the sums of slot 5's files");
  WriteHostFile(SaveFile("SlotCommit.dat"), "VSC1, renames under way");
  RecoverInterruptedWrites();
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kUnrecorded);
  EXPECT_EQ(ReadHostFile(SaveFile("FLAG005")), "earlier flags");
  ASSERT_TRUE(CommitSave("new"));
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SlotCommitTest, AFileCommittedAloneKeepsTheRecordOfTheOthers) {
  CSlotCommit all;
  ASSERT_TRUE(all.Stage(5, Engine("FLAG005"), Bytes("f1")) && all.Stage(5, Engine("SaveData005.dat"), Bytes("t1")) &&
              all.Commit());
  CSlotCommit one;
  ASSERT_TRUE(one.Stage(5, Engine("FLAG005"), Bytes("f2")) && one.Commit());
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
  WriteHostFile(SaveFile("SaveData005.dat"), "t0");
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kMixed);

  // Staged twice, the later bytes are committed; outside the save folder, nothing is staged.
  CSlotCommit twice;
  ASSERT_TRUE(twice.Stage(5, Engine("SaveData005.dat"), Bytes("a")) && twice.Stage(5, Engine("SaveData005.dat"), Bytes("b")));
  EXPECT_FALSE(twice.Stage(5, EnginePath(GameFile("SaveData005.dat")), Bytes("c")));
  EXPECT_EQ(twice.GetFailedFile(), EnginePath(GameFile("SaveData005.dat")));
  ASSERT_TRUE(twice.Commit());
  EXPECT_EQ(ReadHostFile(SaveFile("SaveData005.dat")), "b");
  EXPECT_FALSE(HostFileExists(GameFile("SaveData005.dat")));
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
}

TEST_F(SlotCommitTest, StartRecoveryCompletesACommitWhoseRecordIsOnDisk) {
  ASSERT_TRUE(CommitSave("old"));
  CrashAt(IsRename);
  EXPECT_FALSE(CommitSave("new"));
  platform::SetFileErrorSource(nullptr);
  EXPECT_EQ(Version(), "old");
  EXPECT_EQ(StagedFiles().size(), 3u);

  // A start that cannot complete it says so, and keeps the staged files for the next one.
  CrashAt(IsRename);
  RecoverInterruptedWrites();
  platform::SetFileErrorSource(nullptr);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("中断されたセーブを完了出来ません。\n" + SaveFile("SlotCommitB.dat") + "\n", 0), 0u)
      << messages_[0];
  EXPECT_EQ(StagedFiles().size(), 3u);
  // A read of a slot completes it as well, when it can.
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
  EXPECT_EQ(Version(), "new");
  RecoverInterruptedWrites();
  EXPECT_EQ(SaveFolderNames(), kCommitted);
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(SlotCommitTest, StartRecoveryRemovesStagedFilesWithoutARecordAndOtherLeftovers) {
  ASSERT_TRUE(CommitSave("old"));
  // Killed once the files are staged, before the commit record.
  CrashAt([](platform::FileOp op, const std::string& path) {
    return op == platform::FileOp::OpenWrite && std::filesystem::path(path).filename() == "SlotCommitB.dat";
  });
  EXPECT_FALSE(CommitSave("new"));
  platform::SetFileErrorSource(nullptr);
  EXPECT_EQ(StagedFiles().size(), 3u);
  // Leftovers of the other durable writes, and files that only look alike.
  const std::vector<std::string> leftovers = {SaveFile(".vorlent.xml.q1W2e3"), GameFile(".shot.bmp.Zx9Yw8")};
  const std::vector<std::string> kept = {SaveFile(".vorlent.xml.q1W2e"), SaveFile("vorlent.xml.q1W2e3"),
                                         GameFile(".shot.bmp.Zx9Yw8.bak"), GameFile("shots/.shot.bmp.Zx9Yw8")};
  for (const std::string& path : leftovers) WriteHostFile(path, "x");
  for (const std::string& path : kept) WriteHostFile(path, "x");

  RecoverInterruptedWrites();
  EXPECT_EQ(Version(), "old");
  EXPECT_EQ(SaveFolderNames(), (std::set<std::string>{"FLAG000", "FLAG005", "SaveData005.dat", "SlotSums.dat",
                                                      ".vorlent.xml.q1W2e", "vorlent.xml.q1W2e3"}));
  for (const std::string& path : leftovers) EXPECT_FALSE(HostFileExists(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(HostFileExists(path)) << path;
  EXPECT_TRUE(messages_.empty());

  // A folder of the game folder that screen pictures go into is swept before the first one.
  RemoveLeftoversBeforeWritingInto(GameFile("shots"));
  EXPECT_FALSE(HostFileExists(GameFile("shots/.shot.bmp.Zx9Yw8")));
  WriteHostFile(GameFile("shots/.shot.bmp.Zx9Yw8"), "x");
  RemoveLeftoversBeforeWritingInto(GameFile("shots"));  // once a run: this one is a live write's
  EXPECT_TRUE(HostFileExists(GameFile("shots/.shot.bmp.Zx9Yw8")));
  // Never the save folder, whose staged files may belong to a commit under way.
  WriteHostFile(SaveFile(".FLAG005.q1W2e3"), "staged");
  RemoveLeftoversBeforeWritingInto(SaveFile(""));
  EXPECT_TRUE(HostFileExists(SaveFile(".FLAG005.q1W2e3")));
}

// A crash before the folder sync returned may leave the record on disk without all the staged
// files' names: that commit did not happen. When all of it got there, it did.
TEST_F(SlotCommitTest, ARecordWhoseCommitDidNotWhollyReachTheDiskIsDropped) {
  const struct {
    const char* name;
    std::function<void()> lose;
    std::string version;
    bool keptDamaged;  // the torn record is kept aside, and the player told
  } cases[] = {
      {"all there", [] {}, "new", false},
      {"a staged file's name lost", [&] { std::filesystem::remove(SaveFile(StagedFiles().begin()->first)); }, "old",
       false},
      {"the record torn",
       [&] { WriteHostFile(SaveFile("SlotCommitB.dat"), ReadHostFile(SaveFile("SlotCommitB.dat")).substr(0, 20)); },
       "old", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(SaveFile(""));
    ASSERT_TRUE(CommitSave("old"));
    CrashAt(IsFolderSync);
    EXPECT_FALSE(CommitSave("new"));
    platform::SetFileErrorSource(nullptr);
    ASSERT_EQ(StagedFiles().size(), 3u);
    c.lose();
    messages_.clear();
    RecoverInterruptedWrites();
    EXPECT_EQ(Version(), c.version);
    std::set<std::string> names = kCommitted;
    if (c.keptDamaged) names.insert("SlotCommitB.dat.damaged");
    EXPECT_EQ(SaveFolderNames(), names);
    EXPECT_EQ(messages_.size(), c.keptDamaged ? 1u : 0u);
    EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
    EXPECT_EQ(CheckSlotFiles(0).check, SlotCheck::kTogether);
    ASSERT_TRUE(CommitSave("v1"));
    EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
    EXPECT_EQ(messages_.size(), c.keptDamaged ? 1u : 0u);
  }
}

// The newest record's commit may have begun before the renames of the one before reached the disk
// (its folder sync put them there only when it returned): those go first.
TEST_F(SlotCommitTest, RecoveryCompletesTheCommitBeforeTheNewestFirst) {
  for (const bool newestWhole : {true, false}) {
    SCOPED_TRACE(newestWhole ? "the newest commit whole" : "the newest commit not whole");
    std::filesystem::remove_all(SaveFile(""));
    ASSERT_TRUE(CommitSave("v1"));
    std::map<std::string, std::string> v1;
    for (const std::string& name : kCommitted) v1[name] = ReadHostFile(SaveFile(name));
    // v2's record is on disk and its files are staged; then its renames are made and lost.
    CrashAt(IsRename);
    EXPECT_FALSE(CommitSave("v2"));
    platform::SetFileErrorSource(nullptr);
    const std::map<std::string, std::string> v2Staged = StagedFiles();
    ASSERT_EQ(v2Staged.size(), 3u);
    ASSERT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
    ASSERT_EQ(Version(), "v2");
    // v3 is cut off the same way, its record over v1's.
    CrashAt(IsRename);
    EXPECT_FALSE(CommitSave("v3"));
    platform::SetFileErrorSource(nullptr);
    ASSERT_EQ(StagedFiles().size(), 3u);
    if (!newestWhole) std::filesystem::remove(SaveFile(StagedFiles().begin()->first));
    for (const auto& [name, bytes] : v1) WriteHostFile(SaveFile(name), bytes);
    for (const auto& [name, bytes] : v2Staged) WriteHostFile(SaveFile(name), bytes);

    RecoverInterruptedWrites();
    EXPECT_EQ(Version(), newestWhole ? "v3" : "v2");
    EXPECT_EQ(SaveFolderNames(), kCommitted);
    EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
    EXPECT_EQ(CheckSlotFiles(0).check, SlotCheck::kTogether);
    EXPECT_TRUE(messages_.empty());
  }
}

}  // namespace
