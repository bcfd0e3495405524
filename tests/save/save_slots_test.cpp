#include "save/save_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/user_config.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "save/save_slots_fixture.h"

namespace {

using namespace save_slots;

class SaveSlotsTest : public SaveSlotsFixture {
 protected:
  // Saves slot by slot, each with its own version; the versions in the order given.
  void SaveVersions(uint32_t slot, std::initializer_list<std::string> versions) {
    for (const std::string& version : versions) {
      SetState(version);
      ASSERT_TRUE(Slots().SaveSlot(slot, &version));
    }
  }
  void QuickSave(const std::string& version) {
    SetState(version);
    ASSERT_TRUE(Slots().QuickSave(true));
  }
  void AutoSave(const std::string& version) {
    SetState(version);
    ASSERT_TRUE(Slots().AutoSave());
  }
};

TEST_F(SaveSlotsTest, ASaveWritesItsEntryTheSlotNumbersAndTheSaveStateValuesIntoFlagFileZero) {
  const std::string note = platform::Sjis("はじまりの部屋");
  SaveVersions(5, {"first"});
  platform::LocalDateTime before{}, after{};
  do {
    before = platform::LocalNow();
    SetState("noted");
    ASSERT_TRUE(Slots().SaveSlot(5, &note));
    after = platform::LocalNow();
  } while (before.second != after.second || before.minute != after.minute);
  const SaveSlotEntry expected{true,
                               static_cast<uint16_t>(before.year),
                               static_cast<uint16_t>(before.month),
                               static_cast<uint16_t>(before.day),
                               static_cast<uint16_t>(before.hour),
                               static_cast<uint16_t>(before.minute),
                               static_cast<uint16_t>(before.second),
                               note};
  EXPECT_EQ(EntryOnDisk(5), expected);
  EXPECT_EQ(EntryInMemory(5), expected);
  EXPECT_EQ(LoadOutcome(5), "noted");

  CScriptFlags system = FlagFile(0);
  const std::vector<uint8_t>& memory = document_->flags.raw;
  ASSERT_GE(system.raw.size(), kBlockSize);
  EXPECT_TRUE(std::equal(memory.begin(), memory.begin() + kBlockSize, system.raw.begin()));
  EXPECT_EQ(CSaveDirectory(system.raw).GetLastOrdinarySlot(), 5);
  EXPECT_EQ(CSaveDirectory(system.raw).GetLastNonAutoSlot(), 5);
  for (size_t value : {53, 56}) EXPECT_EQ(Value(system, value), 1) << value;
  EXPECT_EQ(Value(system, 57), 0);
  // The slot's flag file was written with the restore bit set and the history entry closed.
  document_->flags.SetStatusBits(CScriptFlags::kStatusEntryOpen);
  SaveVersions(6, {"sixth"});
  const uint32_t saved = FlagFile(7).GetStatus();
  EXPECT_EQ(saved & (CScriptFlags::kStatusSnapshot | CScriptFlags::kStatusEntryOpen), CScriptFlags::kStatusSnapshot);
  EXPECT_EQ(document_->flags.GetStatus() & (CScriptFlags::kStatusSnapshot | CScriptFlags::kStatusEntryOpen),
            CScriptFlags::kStatusEntryOpen);

  // A quick save moves only the continue slot; an auto save neither.
  QuickSave("quick");
  AutoSave("auto");
  system = FlagFile(0);
  EXPECT_EQ(CSaveDirectory(system.raw).GetLastOrdinarySlot(), 6);
  EXPECT_EQ(CSaveDirectory(system.raw).GetLastNonAutoSlot(), 100);
  for (size_t value : {53, 56, 57}) EXPECT_EQ(Value(system, value), 1) << value;
  // The shared flags of the game are merged into flag file 0, the larger value winning.
  document_->flags.byteFlags[1050] = 9;
  document_->flags.byteFlags[999] = 9;  // not shared: stays as the file has it
  SaveVersions(7, {"seventh"});
  system = FlagFile(0);
  EXPECT_EQ(system.byteFlags[1050], 9);
  EXPECT_EQ(system.byteFlags[999], 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SaveSlotsTest, ASaveStagesTheSlotFilesAndFlagFileZeroBeforeItsCommitRecordAndRenamesAfterIt) {
  SaveVersions(5, {"old"});
  std::vector<std::string> journal;
  platform::SetFileErrorSource([&](platform::FileOp op, const std::string& path) -> uint32_t {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (op == platform::FileOp::OpenWrite) journal.push_back("write " + name);
    if (op == platform::FileOp::Sync) journal.push_back("sync " + name);
    if (op == platform::FileOp::Rename) journal.push_back("rename " + name);
    if (op == platform::FileOp::SyncFolder) journal.push_back("sync folder");
    return 0;
  });
  SaveVersions(5, {"new"});
  platform::SetFileErrorSource(nullptr);
  const std::vector<std::string> expected = {
      "write sel006", "write FLAG006", "write SaveData006.dat", "write FLAG000", "write thm006",
      // Synced together once all are written, each on its way to the disk meanwhile.
      "sync sel006", "sync FLAG006", "sync SaveData006.dat", "sync FLAG000", "sync thm006",
      // The commit record goes over the first save's older one (there was none) and is on disk,
      // with the staged files' names, before any file is put in place.
      "write SlotCommitB.dat", "sync SlotCommitB.dat", "sync folder", "rename sel006", "rename FLAG006",
      "rename SaveData006.dat", "rename FLAG000", "rename thm006",
      // The ledger loads read, made again from the record after a crash.
      "write SlotSums.dat"};
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(LoadOutcome(5), "new");
  // The next save writes over the first record.
  journal.clear();
  platform::SetFileErrorSource([&](platform::FileOp op, const std::string& path) -> uint32_t {
    if (op == platform::FileOp::Sync) journal.push_back(path.substr(path.find_last_of('/') + 1));
    return 0;
  });
  SaveVersions(5, {"newer"});
  platform::SetFileErrorSource(nullptr);
  EXPECT_EQ(journal.at(5), "SlotCommitA.dat");
  EXPECT_EQ(LoadOutcome(5), "newer");
}

TEST_F(SaveSlotsTest, QuickSavesRotateTheOldestOutAndTheFirstWritesOnlyTheFilesNumbered101) {
  QuickSave("q1");
  EXPECT_EQ(SaveFolderNames(), (std::set<std::string>{"FLAG000", "FLAG101", "SaveData101.dat", "thm101", "sel101",
                                                      "SlotSums.dat", "SlotCommitA.dat"}));
  for (int i = 2; i <= 11; ++i) QuickSave("q" + std::to_string(i));
  for (uint32_t slot = 100; slot < 110; ++slot) {
    EXPECT_TRUE(EntryOnDisk(slot).used) << slot;
    EXPECT_EQ(LoadOutcome(slot), "q" + std::to_string(111 - slot)) << slot;  // q11 newest .. q2 oldest
  }
  EXPECT_FALSE(EntryOnDisk(110).used);
  EXPECT_EQ(SaveFolderNames().count("FLAG111"), 0u);  // nothing spills into the auto saves
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SaveSlotsTest, AQuickSaveWhoseFilesDoNotBelongTogetherDropsOutOfTheRotation) {
  QuickSave("q1");
  QuickSave("q2");
  // Slot 100's flag file replaced by one of another save.
  WriteHostFile(SaveFile("FLAG101"), ReadHostFile(SaveFile("FLAG102")));
  QuickSave("q3");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("FLAG101"), std::string::npos) << messages_[0];
  messages_.clear();
  EXPECT_EQ(LoadOutcome(100), "q3");
  EXPECT_FALSE(EntryOnDisk(101).used);
  EXPECT_EQ(LoadOutcome(102), "q1");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SaveSlotsTest, AutoSavesRotateAndNeverMoveTheContinueSlot) {
  SaveVersions(3, {"player"});
  for (int i = 1; i <= 12; ++i) AutoSave("a" + std::to_string(i));
  for (uint32_t slot = 110; slot < 120; ++slot) EXPECT_EQ(LoadOutcome(slot), "a" + std::to_string(122 - slot)) << slot;
  // Continue takes flag file 0's slot, whatever the store in memory says.
  CSaveDirectory(document_->flags.raw).SetLastNonAutoSlot(110);
  std::string outcome;
  SetState("none");
  try {
    Slots().Continue();
  } catch (const tagDOCUMENT_CODE&) {
    outcome = document_->flags.name;
  }
  EXPECT_EQ(outcome, "player.mes");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SaveSlotsTest, LoadsReplaceTheGameOnlyFromWholeSlotsAndKeepTheFoldersQuickSaveFlag) {
  SaveVersions(2, {"two"});
  QuickSave("quick");
  document_->flags.byteFlags[1040] = 5;  // a shared flag reached since the saves
  SetConfigInt("/Config/OneMes", 1);
  // Quick load: slot 100; the quick-save flag comes from flag file 0 (deleting slot 100 cleared it
  // there while the slot's own flag file still has it).
  ASSERT_TRUE(Slots().DeleteSlot(100));
  SetState("none");
  bool thrown = false;
  try {
    Slots().QuickLoad();
  } catch (const tagDOCUMENT_CODE& code) {
    thrown = code.code == tagDOCUMENT_CODE::kRestoreScriptStack;
  }
  ASSERT_TRUE(thrown);
  EXPECT_EQ(document_->flags.name, "quick.mes");
  EXPECT_EQ(Value(FlagFile(101), 57), 1);
  EXPECT_EQ(Value(document_->flags, 57), 0);
  EXPECT_EQ(GetConfigInt("/Config/OneMes", -1), 0);
  EXPECT_EQ(FlagFile(0).byteFlags[1040], 5);  // carried into flag file 0 before the load
  // A chosen slot.
  EXPECT_EQ(LoadOutcome(2), "two");
  EXPECT_TRUE(messages_.empty());

  // Slots whose files cannot all be read are refused, each with a message, the game unchanged.
  std::filesystem::remove(SaveFile("sel003"));
  EXPECT_EQ(LoadOutcome(2), "refused");
  SaveVersions(3, {"three"});
  const std::string oldFlags = ReadHostFile(SaveFile("FLAG004"));
  SaveVersions(3, {"four"});
  WriteHostFile(SaveFile("FLAG004"), oldFlags);  // one file of another save
  EXPECT_EQ(LoadOutcome(3), "refused");
  WriteHostFile(SaveFile("SaveData004.dat"), "\x05");
  EXPECT_EQ(LoadOutcome(3), "refused");
  EXPECT_EQ(LoadOutcome(50), "refused");   // never saved
  EXPECT_EQ(LoadOutcome(120), "refused");  // no such slot
  EXPECT_EQ(messages_.size(), 5u);
  messages_.clear();

  // Continue never follows a slot number past the directory.
  CScriptFlags system = FlagFile(0);
  CSaveDirectory(system.raw).SetLastNonAutoSlot(500);
  const std::vector<uint8_t> bytes = system.Serialize();
  ASSERT_TRUE(platform::WriteFileDurably(SaveFile("FLAG000"), bytes.data(), bytes.size()));
  ForgetSlotLedger();
  SetState("none");
  EXPECT_FALSE(Slots().Continue());
  EXPECT_EQ(document_->flags.name, "none.mes");
  ASSERT_EQ(messages_.size(), 1u);
}

TEST_F(SaveSlotsTest, DeletesClearEntriesAndTheSaveStateValuesAsTheSlotsRequire) {
  const auto values = [this](const CScriptFlags& flags) {
    return std::to_string(Value(flags, 53)) + std::to_string(Value(flags, 56)) + std::to_string(Value(flags, 57));
  };
  SaveVersions(1, {"one"});
  SaveVersions(2, {"two"});
  QuickSave("q1");
  QuickSave("q2");
  AutoSave("a");
  ASSERT_EQ(values(FlagFile(0)), "111");

  // Auto saves and empty slots are refused one by one, and nothing changes.
  for (uint32_t slot : {110u, 111u, 119u, 50u, 120u}) EXPECT_FALSE(Slots().DeleteSlot(slot)) << slot;
  EXPECT_TRUE(EntryOnDisk(110).used);

  const struct {
    uint32_t slot;
    const char* valuesAfter;  // 53, 56, 57 in memory and in flag file 0
    uint16_t lastOrdinaryAfter;
  } steps[] = {
      {101, "111", 2},  // an older quick save: the newest still stands
      {2, "111", 0},    // the newest ordinary slot
      {100, "100", 0},  // the continue slot and the newest quick save
      {1, "100", 0},    // the auto save still exists
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(Slots().DeleteSlot(step.slot)) << step.slot;
    EXPECT_FALSE(EntryOnDisk(step.slot).used) << step.slot;
    EXPECT_FALSE(EntryInMemory(step.slot).used) << step.slot;
    EXPECT_EQ(values(FlagFile(0)), step.valuesAfter) << step.slot;
    EXPECT_EQ(values(document_->flags), step.valuesAfter) << step.slot;
    EXPECT_EQ(CSaveDirectory(document_->flags.raw).GetLastOrdinarySlot(), step.lastOrdinaryAfter) << step.slot;
  }
  EXPECT_TRUE(std::filesystem::exists(SaveFile("FLAG002")));  // the files stay on disk
  EXPECT_EQ(LoadOutcome(1), "one");

  SaveVersions(4, {"four"});
  ASSERT_TRUE(Slots().DeleteAll());
  for (uint32_t slot = 0; slot < kSlotCount; ++slot) EXPECT_FALSE(EntryOnDisk(slot).used) << slot;
  EXPECT_EQ(values(FlagFile(0)), "000");
  EXPECT_EQ(CSaveDirectory(document_->flags.raw).GetLastNonAutoSlot(), 4);  // left as it was
  EXPECT_EQ(CSaveDirectory(document_->flags.raw).GetLastOrdinarySlot(), 0);
  EXPECT_TRUE(messages_.empty());

  // A delete that cannot be written is told and leaves the directory in memory as on disk.
  SaveVersions(4, {"again"});
  platform::SetFileErrorSource([](platform::FileOp op, const std::string&) -> uint32_t {
    return op == platform::FileOp::Write ? platform::kErrorDiskFull : 0u;
  });
  EXPECT_FALSE(Slots().DeleteSlot(4));
  platform::SetFileErrorSource(nullptr);
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(EntryInMemory(4).used);
  EXPECT_TRUE(EntryOnDisk(4).used);
}

}  // namespace
