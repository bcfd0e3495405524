#include "frame/slot_commit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "frame/interrupted_writes.h"
#include "frame/slot_records.h"
#include "platform/file_system.h"
#include "support/app_fixture.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(SlotRecords, ComeBackAndRefuseDamage) {
  const std::vector<SlotFileSum> sums = {SumOfFile("FLAG001", Bytes("flags")), SumOfFile("SaveData001.dat", {})};
  std::vector<SlotFileSum> read;
  ASSERT_TRUE(ParseSlotSums(SerializeSlotSums(sums), &read));
  EXPECT_EQ(read, sums);
  const std::vector<PendingRename> renames = {{".FLAG001.aB3dE9", "FLAG001"},
                                              {".SlotSum001.dat.Zz0000", "SlotSum001.dat"}};
  std::vector<PendingRename> readRenames;
  ASSERT_TRUE(ParseCommitRecord(SerializeCommitRecord(renames), &readRenames));
  EXPECT_EQ(readRenames, renames);

  // Any byte changed or cut off: refused.
  const std::vector<uint8_t> good = SerializeSlotSums(sums);
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> flipped = good;
    flipped[i] ^= 0x10;
    EXPECT_FALSE(ParseSlotSums(flipped, &read)) << i;
    EXPECT_FALSE(ParseSlotSums(std::vector<uint8_t>(good.begin(), good.begin() + i), &read)) << i;
  }
  // A commit record renames only a temporary file of the engine's naming onto its own target.
  const std::vector<PendingRename> refused[] = {
      {{".FLAG001.aB3dE9", "FLAG002"}}, {{"FLAG001", "FLAG002"}}, {{".x.aB3dE9", "../x"}}, {{"..x.aB3dE9", "x"}},
      {{".FLAG001.aB3dE", "FLAG001"}},  {{"./x.aB3dE9", "/x"}},
  };
  for (const auto& record : refused) {
    EXPECT_FALSE(ParseCommitRecord(SerializeCommitRecord(record), &readRenames)) << record[0].staged;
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

  // "old" or "new" when all three files are of that version, else what they are.
  std::string Version() {
    const std::string save = ReadHostFile(SaveFile("SaveData005.dat"));
    const std::string flags = ReadHostFile(SaveFile("FLAG005"));
    const std::string directory = ReadHostFile(SaveFile("FLAG000"));
    for (const std::string version : {"old", "new"}) {
      if (save == version + " save data" && flags == version + " flags of slot 5" &&
          directory == version + " directory") {
        return version;
      }
    }
    return "mixed: " + save + " / " + flags + " / " + directory;
  }

  std::set<std::string> SaveFolderNames() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SaveFile(""))) names.insert(entry.path().filename());
    return names;
  }

  const std::set<std::string> kCommitted = {"FLAG000", "FLAG005", "SaveData005.dat", "SlotSum000.dat",
                                            "SlotSum005.dat"};
};

TEST_F(SlotCommitTest, EveryFileGoesInPlaceWithTheRecordsOfItsNumber) {
  ASSERT_TRUE(CommitSave("new"));
  EXPECT_EQ(Version(), "new");
  EXPECT_EQ(SaveFolderNames(), kCommitted);  // no staged file, no commit record
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
  EXPECT_EQ(CheckSlotFiles(0).check, SlotCheck::kTogether);
  EXPECT_EQ(CheckSlotFiles(7).check, SlotCheck::kUnrecorded);
  std::vector<SlotFileSum> sums;
  const std::string record = ReadHostFile(SaveFile("SlotSum005.dat"));
  ASSERT_TRUE(ParseSlotSums(Bytes(record), &sums));
  EXPECT_EQ(sums, (std::vector<SlotFileSum>{SumOfFile("SaveData005.dat", Bytes("new save data")),
                                            SumOfFile("FLAG005", Bytes("new flags of slot 5"))}));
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
        EXPECT_EQ(SaveFolderNames(), kCommitted);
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
    }
  }
  EXPECT_EQ(outcomes, (std::set<std::string>{"old", "new"}));
}

TEST_F(SlotCommitTest, TheCheckFindsFilesThatDoNotBelongTogether) {
  ASSERT_TRUE(CommitSave("old"));
  const std::string oldFlags = ReadHostFile(SaveFile("FLAG005"));
  ASSERT_TRUE(CommitSave("new"));
  const std::string record = ReadHostFile(SaveFile("SlotSum005.dat"));
  const struct {
    const char* name;
    std::function<void()> change;
    SlotCheck check;
    std::string file;
  } cases[] = {
      {"an older flag file", [&] { WriteHostFile(SaveFile("FLAG005"), oldFlags); }, SlotCheck::kMixed, "FLAG005"},
      {"no save data", [&] { std::filesystem::remove(SaveFile("SaveData005.dat")); }, SlotCheck::kMixed,
       "SaveData005.dat"},
      {"a damaged record", [&] { WriteHostFile(SaveFile("SlotSum005.dat"), record.substr(1)); },
       SlotCheck::kDamagedRecord, "SlotSum005.dat"},
      {"saved before records", [&] { std::filesystem::remove(SaveFile("SlotSum005.dat")); }, SlotCheck::kUnrecorded,
       ""},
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

TEST_F(SlotCommitTest, AFileCommittedAloneKeepsTheRecordOfTheOthers) {
  CSlotCommit all;
  ASSERT_TRUE(all.Stage(5, Engine("FLAG005"), Bytes("f1")) && all.Stage(5, Engine("thm005"), Bytes("t1")) &&
              all.Commit());
  CSlotCommit one;
  ASSERT_TRUE(one.Stage(5, Engine("FLAG005"), Bytes("f2")) && one.Commit());
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
  WriteHostFile(SaveFile("thm005"), "t0");
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kMixed);

  // Staged twice, the later bytes are committed; outside the save folder, nothing is staged.
  CSlotCommit twice;
  ASSERT_TRUE(twice.Stage(5, Engine("thm005"), Bytes("a")) && twice.Stage(5, Engine("thm005"), Bytes("b")));
  EXPECT_FALSE(twice.Stage(5, EnginePath(GameFile("thm005")), Bytes("c")));
  EXPECT_EQ(twice.GetFailedFile(), EnginePath(GameFile("thm005")));
  ASSERT_TRUE(twice.Commit());
  EXPECT_EQ(ReadHostFile(SaveFile("thm005")), "b");
  EXPECT_FALSE(HostFileExists(GameFile("thm005")));
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
}

// Kills the program at the first operation for which `at` is true: it and every later one fail.
void CrashAt(std::function<bool(platform::FileOp, const std::string&)> at) {
  auto crashed = std::make_shared<bool>(false);
  platform::SetFileErrorSource([=](platform::FileOp op, const std::string& path) -> uint32_t {
    if (!*crashed && at(op, path)) *crashed = true;
    return *crashed ? platform::kErrorGenFailure : 0u;
  });
}

bool IsStagedFileRename(platform::FileOp op, const std::string& path) {
  return op == platform::FileOp::Rename && std::filesystem::path(path).filename() != "SlotCommit.dat";
}

TEST_F(SlotCommitTest, StartRecoveryCompletesACommitWhoseRecordIsOnDisk) {
  ASSERT_TRUE(CommitSave("old"));
  CrashAt(IsStagedFileRename);
  EXPECT_FALSE(CommitSave("new"));
  platform::SetFileErrorSource(nullptr);
  EXPECT_EQ(Version(), "old");
  // Three staged files, two staged slot records and the commit record.
  EXPECT_EQ(SaveFolderNames().size(), kCommitted.size() + 6);

  // A start that cannot complete it says so, and keeps the staged files for the next one.
  CrashAt(IsStagedFileRename);
  RecoverInterruptedWrites();
  platform::SetFileErrorSource(nullptr);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("中断されたセーブを完了出来ません。\n" + SaveFile("SlotCommit.dat") + "\n", 0), 0u)
      << messages_[0];
  EXPECT_EQ(SaveFolderNames().size(), kCommitted.size() + 6);
  // A read of a slot completes it as well, when it can.
  EXPECT_EQ(CheckSlotFiles(5).check, SlotCheck::kTogether);
  EXPECT_EQ(Version(), "new");
  RecoverInterruptedWrites();
  EXPECT_EQ(SaveFolderNames(), kCommitted);
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(SlotCommitTest, StartRecoveryRemovesStagedFilesWithoutARecordAndOtherLeftovers) {
  ASSERT_TRUE(CommitSave("old"));
  // Killed while the staged files' names are synced, before the commit record.
  CrashAt([](platform::FileOp op, const std::string&) { return op == platform::FileOp::SyncFolder; });
  EXPECT_FALSE(CommitSave("new"));
  platform::SetFileErrorSource(nullptr);
  EXPECT_EQ(SaveFolderNames().size(), kCommitted.size() + 5);
  // Leftovers of the other durable writes, and files that only look alike.
  const std::vector<std::string> leftovers = {SaveFile(".vorlent.xml.q1W2e3"), GameFile(".shot.bmp.Zx9Yw8")};
  const std::vector<std::string> kept = {SaveFile(".vorlent.xml.q1W2e"), SaveFile("vorlent.xml.q1W2e3"),
                                         GameFile(".shot.bmp.Zx9Yw8.bak"), GameFile("shots/.shot.bmp.Zx9Yw8")};
  for (const std::string& path : leftovers) WriteHostFile(path, "x");
  for (const std::string& path : kept) WriteHostFile(path, "x");

  RecoverInterruptedWrites();
  EXPECT_EQ(Version(), "old");
  EXPECT_EQ(SaveFolderNames(), (std::set<std::string>{"FLAG000", "FLAG005", "SaveData005.dat", "SlotSum000.dat",
                                                      "SlotSum005.dat", ".vorlent.xml.q1W2e", "vorlent.xml.q1W2e3"}));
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

}  // namespace
