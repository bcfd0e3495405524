// A quick save cut off at every file operation and inside its largest file, by a failure (a full
// disk: the program goes on and tells the player) and by the death of the process (at that point
// nothing more reaches the disk; the next start recovers). Every time, the folder afterwards holds
// either the quick saves from before (slot 100 "old") or those after (100 "new", 101 "old"), the
// directory in flag file 0 naming exactly the slots whose files load. A file of the old save that
// cannot be read drops that save from the rotation instead (100 "new", 101 empty), told: a save
// that cannot be read must not stop every later quick save. Its picture alone unread, the save
// moves with a blank one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frame/interrupted_writes.h"
#include "frame/slot_commit.h"
#include "platform/file_system.h"
#include "save/save_slots_fixture.h"

namespace {

constexpr const char* kBefore = "old,-";
constexpr const char* kAfter = "new,old";
constexpr const char* kLargestFile = "thm101";  // the new save's thumbnail

class QuickSaveFaults : public SaveSlotsFixture {
 protected:
  void SetUp() override {
    SaveSlotsFixture::SetUp();
    SetState("old");
    ASSERT_TRUE(Slots().QuickSave(true));
    std::filesystem::copy(SaveFile(""), temp_ / "before", std::filesystem::copy_options::recursive);
  }

  // The folder as it was after the old quick save, and a document as the game has before the new.
  void Restart() {
    std::filesystem::remove_all(SaveFile(""));
    std::filesystem::copy(temp_ / "before", SaveFile(""), std::filesystem::copy_options::recursive);
    NewDocument();
    ASSERT_TRUE(Slots().ReloadDirectory());
    SetState("new");
    messages_.clear();
  }

  bool QuickSave() { return Slots().QuickSave(true); }

  // What the next start finds: "<slot 100>,<slot 101>", each the version its files load as, or "-"
  // when the directory says the slot is empty.
  std::string Outcome() {
    RecoverInterruptedWrites();
    NewDocument();
    const std::vector<std::string> messagesBefore = messages_;
    std::string outcome;
    for (uint32_t slot : {100u, 101u}) {
      if (!outcome.empty()) outcome += ",";
      outcome += EntryOnDisk(slot).used ? LoadOutcome(slot) : "-";
    }
    EXPECT_EQ(messages_, messagesBefore) << "the loads were not clean";
    for (const std::string& name : SaveFolderNames()) {
      EXPECT_FALSE(platform::IsTemporaryFileName(name)) << name << " left over";
    }
    // The loads above checked their files against it.
    SlotLedger ledger;
    EXPECT_EQ(ReadSlotLedger(&ledger), LedgerRead::kRead);
    return outcome;
  }

  // Runs the quick save in a child process that dies by SIGKILL at file operation `operation`
  // (counted from 0), or at the byte `cutByte` of the largest file when that is given. False when
  // the child lived to the end of the save.
  bool QuickSaveKilledAt(int operation, long cutByte = -1) {
    const pid_t child = fork();
    if (child == 0) {
      int count = 0;
      bool cut = false;
      platform::SetFileErrorSource([&](platform::FileOp, const std::string&) -> uint32_t {
        if (cut || (cutByte < 0 && count++ == operation)) kill(getpid(), SIGKILL);
        return 0;
      });
      if (cutByte >= 0) {
        platform::SetFileWriteCut([&](const std::string& path, size_t size) -> size_t {
          if (path != SaveFile(kLargestFile)) return size;
          cut = true;  // the next operation (the write's clean-up) does not happen
          return static_cast<size_t>(cutByte);
        });
      }
      QuickSave();
      _exit(0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  // The byte positions the cut tests: both ends and every 4 KiB between.
  static std::vector<long> CutPositions() {
    std::vector<long> positions = {0, 1};
    for (long at = 4096; at < static_cast<long>(save_thumbnail::kBytes); at += 4096) positions.push_back(at);
    positions.push_back(static_cast<long>(save_thumbnail::kBytes) - 1);
    return positions;
  }

  int CountOperations() {
    int count = 0;
    platform::SetFileErrorSource([&](platform::FileOp, const std::string&) -> uint32_t {
      ++count;
      return 0;
    });
    EXPECT_TRUE(QuickSave());
    platform::SetFileErrorSource(nullptr);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Outcome(), kAfter);
    return count;
  }
};

TEST_F(QuickSaveFaults, AFailureAtAnyFileOperationLeavesTheOldOrTheNewSavesAndIsTold) {
  Restart();
  const int operations = CountOperations();
  ASSERT_GT(operations, 40);
  std::set<std::string> outcomes;
  for (const bool laterOnesFailToo : {false, true}) {
    for (int failing = 0; failing < operations; ++failing) {
      SCOPED_TRACE(testing::Message() << (laterOnesFailToo ? "disk gone at " : "failure of ") << "operation "
                                      << failing);
      Restart();
      int count = 0;
      bool failedRead = false;
      platform::SetFileErrorSource([&](platform::FileOp op, const std::string&) -> uint32_t {
        const int index = count++;
        if (index == failing) failedRead = op == platform::FileOp::OpenRead || op == platform::FileOp::Read;
        return (laterOnesFailToo ? index >= failing : index == failing) ? platform::kErrorDiskFull : 0u;
      });
      const bool saved = QuickSave();
      platform::SetFileErrorSource(nullptr);
      if (!saved) {
        EXPECT_FALSE(messages_.empty());
      }
      const std::vector<std::string> told = messages_;
      // The old save is never dropped for a read that failed: a read that fails once is read
      // again, and one that fails for good stops the save before anything moves.
      const std::string outcome = Outcome();
      EXPECT_TRUE(outcome == kBefore || outcome == kAfter) << outcome;
      if (outcome == kBefore) {
        EXPECT_FALSE(told.empty()) << "a save that did not land was not told";
      }
      if (!laterOnesFailToo && failedRead) {
        EXPECT_EQ(outcome, kAfter) << "one failed read cost the save: " << (told.empty() ? "" : told[0]);
      }
      outcomes.insert(outcome);
    }
  }
  EXPECT_EQ(outcomes, (std::set<std::string>{kBefore, kAfter}));
}

TEST_F(QuickSaveFaults, AWriteCutInsideTheLargestFileKeepsTheOldSavesAndIsTold) {
  for (long at : CutPositions()) {
    SCOPED_TRACE(testing::Message() << "cut at byte " << at);
    Restart();
    platform::SetFileWriteCut([&](const std::string& path, size_t size) -> size_t {
      return path == SaveFile(kLargestFile) ? static_cast<size_t>(at) : size;
    });
    EXPECT_FALSE(QuickSave());
    platform::SetFileWriteCut(nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("thm101"), std::string::npos) << messages_[0];
    EXPECT_EQ(Outcome(), kBefore);
  }
}

TEST_F(QuickSaveFaults, AProcessKilledAtAnyFileOperationOrInsideTheLargestFileLeavesTheOldOrTheNewSaves) {
  std::set<std::string> outcomes;
  int operation = 0;
  for (;; ++operation) {
    SCOPED_TRACE(testing::Message() << "killed at operation " << operation);
    Restart();
    const bool killed = QuickSaveKilledAt(operation);
    const std::string outcome = Outcome();
    EXPECT_TRUE(outcome == kBefore || outcome == kAfter) << outcome;
    outcomes.insert(outcome);
    if (!killed) break;
    ASSERT_LT(operation, 1000);
  }
  EXPECT_GT(operation, 40);
  EXPECT_EQ(outcomes, (std::set<std::string>{kBefore, kAfter}));
  for (long at : CutPositions()) {
    SCOPED_TRACE(testing::Message() << "killed at byte " << at);
    Restart();
    EXPECT_TRUE(QuickSaveKilledAt(-1, at));
    EXPECT_EQ(Outcome(), kBefore);
  }
}

}  // namespace
