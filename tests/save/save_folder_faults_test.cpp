// One damaged file of the save folder's bookkeeping (the ledger, either commit record, flag file 0)
// or of one save never costs the player the others: at the next start the damaged file is set
// aside and made again from what is whole, every save whose own files are whole loads, the next
// save of every kind lands, and the player is told.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/interrupted_writes.h"
#include "frame/save_file_names.h"
#include "frame/slot_commit.h"
#include "platform/file_system.h"
#include "save/save_slots_fixture.h"
#include "save/system_file_repair.h"
#include "script/slot_saves.h"
#include "support/test_support.h"

namespace {

enum class Fault { kTruncated, kFlipped, kEmpty, kMissing, kFolder, kUnreadable };
constexpr Fault kFaults[] = {Fault::kTruncated, Fault::kFlipped, Fault::kEmpty,
                             Fault::kMissing,   Fault::kFolder,  Fault::kUnreadable};

const char* NameOf(Fault fault) {
  switch (fault) {
    case Fault::kTruncated:
      return "truncated";
    case Fault::kFlipped:
      return "flipped";
    case Fault::kEmpty:
      return "empty";
    case Fault::kMissing:
      return "missing";
    case Fault::kFolder:
      return "a folder";
    case Fault::kUnreadable:
      return "unreadable";
  }
  return "?";
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

constexpr uint32_t kScriptFile = 131;

// The saves made before the fault: slot, version.
const std::vector<std::pair<uint32_t, std::string>> kSaves = {{0, "s0"}, {100, "q"}, {110, "a2"}, {111, "a1"}};

class SaveFolderFaults : public SaveSlotsFixture {
 protected:
  void SetUp() override {
    SaveSlotsFixture::SetUp();
    SetSaveFolderRepair(RepairSystemFile);
    SetState("s0");
    ASSERT_TRUE(Slots().SaveSlot(0, nullptr));
    SetState("a1");
    ASSERT_TRUE(Slots().AutoSave());
    SetState("q");
    ASSERT_TRUE(Slots().QuickSave(true));
    // A file the script writes on its own (the sample's save loaded straight back): a commit
    // that leaves flag file 0 alone, so the auto save after it is the only one that names it.
    ASSERT_EQ(WriteSlotFile(kScriptFile, MakeFlagFileName(kScriptFile), document_->flags.Serialize()), 1);
    std::filesystem::copy_file(SaveFile("SlotSums.dat"), temp_ / "ledger before the newest");
    SetState("a2");
    ASSERT_TRUE(Slots().AutoSave());
    ASSERT_TRUE(std::filesystem::exists(SaveFile("SlotCommitA.dat")));
    ASSERT_TRUE(std::filesystem::exists(SaveFile("SlotCommitB.dat")));
    std::filesystem::copy(SaveFile(""), temp_ / "before", std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    SetSaveFolderRepair(nullptr);
    TakeSetAsideSaveFiles();
    SaveSlotsFixture::TearDown();
  }

  // The folder as it was after the saves.
  void Restore() {
    platform::SetFileErrorSource(nullptr);
    std::filesystem::remove_all(SaveFile(""));
    std::filesystem::copy(temp_ / "before", SaveFile(""), std::filesystem::copy_options::recursive);
    messages_.clear();
  }

  // The folder as it was after the saves, with one file damaged.
  void Damage(const std::string& name, Fault fault) {
    Restore();
    const std::string path = SaveFile(name);
    std::string bytes = ReadHostFile(path);
    switch (fault) {
      case Fault::kTruncated:
        bytes.resize(bytes.size() / 2);
        break;
      case Fault::kFlipped:
        bytes[bytes.size() / 3] ^= 0x10;
        break;
      case Fault::kEmpty:
        bytes.clear();
        break;
      case Fault::kMissing:
        std::filesystem::remove(path);
        return;
      case Fault::kFolder:
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        return;
      case Fault::kUnreadable: {
        // Every read of that file fails, as on a bad sector, until something else takes its name.
        const ino_t damaged = InodeOf(path);
        platform::SetFileErrorSource([path, damaged](platform::FileOp op, const std::string& at) -> uint32_t {
          const bool reading = op == platform::FileOp::OpenRead || op == platform::FileOp::Read;
          return reading && at == path && InodeOf(path) == damaged ? platform::kErrorGenFailure : 0u;
        });
        return;
      }
    }
    WriteHostFile(path, bytes);
  }

  // The next start, then what every save loads as (by the directory on disk).
  std::vector<std::string> StartAndLoadAll() {
    RecoverInterruptedWrites();
    NewDocument();
    std::vector<std::string> loaded;
    for (const auto& [slot, version] : kSaves) {
      loaded.push_back(EntryOnDisk(slot).used ? LoadOutcome(slot) : "not listed");
    }
    return loaded;
  }

  // Every kind of save lands after the start; what the start told is left in messages_.
  void ExpectEverySaveLands() {
    const std::vector<std::string> told = messages_;
    NewDocument();
    ASSERT_TRUE(Slots().ReloadDirectory());
    SetState("n");
    EXPECT_TRUE(Slots().SaveSlot(5, nullptr));
    EXPECT_TRUE(Slots().QuickSave(true));
    EXPECT_TRUE(Slots().AutoSave());
    for (uint32_t slot : {5u, 100u, 110u}) EXPECT_EQ(LoadOutcome(slot), "n") << "slot " << slot;
    // Every earlier save still loads after the saves that came after the fault, moved on by the
    // quick and auto saves' rotations.
    const std::vector<std::pair<uint32_t, std::string>> earlier = {{0, "s0"}, {101, "q"}, {111, "a2"}, {112, "a1"}};
    for (const auto& [slot, version] : earlier) EXPECT_EQ(LoadOutcome(slot), version) << "slot " << slot;
    messages_ = told;
  }

  static bool Mentions(const std::vector<std::string>& messages, const std::string& name) {
    for (const std::string& message : messages) {
      if (message.find(name) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(SaveFolderFaults, ADamagedBookkeepingFileIsSetAsideAndRebuiltAndEverySaveStillLoads) {
  const std::vector<std::string> everySave = {"s0", "q", "a2", "a1"};
  for (const char* name : {"SlotSums.dat", "SlotCommitA.dat", "SlotCommitB.dat", "FLAG000"}) {
    for (Fault fault : kFaults) {
      SCOPED_TRACE(testing::Message() << name << " " << NameOf(fault));
      Damage(name, fault);
      EXPECT_EQ(StartAndLoadAll(), everySave);
      // A missing ledger is made from the record, and a missing record is a folder's first commit:
      // neither is damage. Anything else is told, in one message.
      const bool told = fault != Fault::kMissing || std::string(name) == "FLAG000";
      if (told) {
        ASSERT_EQ(messages_.size(), 1u) << (messages_.empty() ? "" : messages_[0]);
        EXPECT_TRUE(Mentions(messages_, name)) << messages_[0];
        EXPECT_EQ(messages_[0].find('\n'), std::string::npos) << messages_[0];
      } else {
        EXPECT_TRUE(messages_.empty()) << messages_[0];
      }
      if (fault != Fault::kMissing) {
        EXPECT_TRUE(std::filesystem::exists(SaveFile(std::string(name) + ".damaged"))) << "not kept";
      }
      ExpectEverySaveLands();
    }
  }
}

TEST_F(SaveFolderFaults, AnEmptyLedgerBesideAnEmptyOnlyRecordLeavesTheSaveLoadable) {
  std::filesystem::remove_all(SaveFile(""));
  NewDocument();
  SetState("only");
  ASSERT_TRUE(Slots().SaveSlot(3, nullptr));
  ASSERT_FALSE(std::filesystem::exists(SaveFile("SlotCommitB.dat")));
  WriteHostFile(SaveFile("SlotSums.dat"), "");
  WriteHostFile(SaveFile("SlotCommitA.dat"), "");
  messages_.clear();
  RecoverInterruptedWrites();
  EXPECT_EQ(messages_.size(), 1u);
  NewDocument();
  EXPECT_EQ(LoadOutcome(3), "only");
  SetState("next");
  EXPECT_TRUE(Slots().SaveSlot(4, nullptr));
  EXPECT_EQ(LoadOutcome(4), "next");
  EXPECT_EQ(LoadOutcome(3), "only");
}

TEST_F(SaveFolderFaults, ADamagedFileOfOneSaveCostsOnlyThatSave) {
  for (const char* name : {"FLAG111", "SaveData111.dat", "sel111"}) {
    for (Fault fault : kFaults) {
      SCOPED_TRACE(testing::Message() << name << " " << NameOf(fault));
      Damage(name, fault);
      EXPECT_EQ(StartAndLoadAll(), (std::vector<std::string>{"s0", "q", "refused", "a1"}));
      messages_.clear();
      NewDocument();
      ASSERT_TRUE(Slots().ReloadDirectory());
      SetState("n");
      if (fault == Fault::kUnreadable) {
        // A save that cannot be read now may be whole: it stays where it is, and so does every
        // other, and the auto save that would have moved it is told it did not happen.
        EXPECT_FALSE(Slots().AutoSave());
        EXPECT_TRUE(Mentions(messages_, name)) << "the save that did not happen was not told";
        EXPECT_TRUE(EntryOnDisk(110).used);
        EXPECT_EQ(LoadOutcome(111), "a1");
      } else {
        // The auto save rotates past the damaged save, which drops out, told.
        EXPECT_TRUE(Slots().AutoSave());
        EXPECT_TRUE(Mentions(messages_, "FLAG111")) << "the dropped save was not told";
        EXPECT_EQ(LoadOutcome(110), "n");
        EXPECT_FALSE(EntryOnDisk(111).used);
        EXPECT_EQ(LoadOutcome(112), "a1");
      }
      EXPECT_TRUE(Slots().SaveSlot(5, nullptr));
      EXPECT_TRUE(Slots().QuickSave(true));
    }
  }
}

// The newest auto save's rotation moved the older one to slot 111, whose files (112) it made where
// there were none. One of them gone at the start leaves the newest save standing, as the commit
// record and its other files show, also when the ledger file still says what it said before that
// save (it is written last and not synced: a crash right after the renames leaves it so): only
// the save that file belongs to is lost (of a thumbnail, only the picture), and no file is set
// aside as damaged.
TEST_F(SaveFolderFaults, AFileTheNewestSaveMadeAnewGoneCostsOnlyItsOwnSave) {
  const struct {
    const char* name;
    std::string slot111;  // what slot 111 loads as
  } cases[] = {{"FLAG112", "refused"}, {"SaveData112.dat", "refused"}, {"thm112", "mixed thumbnail: a1"}};
  for (const bool ledgerBefore : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (ledgerBefore ? ", the ledger from before the save" : ""));
      Damage(c.name, Fault::kMissing);
      if (ledgerBefore) {
        std::filesystem::copy_file(temp_ / "ledger before the newest", SaveFile("SlotSums.dat"),
                                   std::filesystem::copy_options::overwrite_existing);
      }
      EXPECT_EQ(StartAndLoadAll(), (std::vector<std::string>{"s0", "q", "a2", c.slot111}));
      for (const std::string& name : SaveFolderNames()) {
        EXPECT_EQ(name.find(".damaged"), std::string::npos) << name << " set aside";
      }
      EXPECT_FALSE(Mentions(messages_, "FLAG000")) << messages_[0];
      // The next auto save moves the newest save on; every other save stays where it was.
      messages_.clear();
      NewDocument();
      ASSERT_TRUE(Slots().ReloadDirectory());
      SetState("n");
      EXPECT_TRUE(Slots().AutoSave());
      EXPECT_EQ(LoadOutcome(110), "n");
      EXPECT_EQ(LoadOutcome(111), "a2");
      for (uint32_t slot : {0u, 100u}) EXPECT_EQ(LoadOutcome(slot), slot == 0 ? "s0" : "q") << "slot " << slot;
    }
  }
}

TEST_F(SaveFolderFaults, ADamagedThumbnailLeavesItsSaveLoadableWithoutThePicture) {
  for (Fault fault : kFaults) {
    SCOPED_TRACE(NameOf(fault));
    Damage("thm111", fault);
    RecoverInterruptedWrites();
    NewDocument();
    messages_.clear();
    SetState("none");
    EXPECT_THROW(Slots().LoadSlot(110), tagDOCUMENT_CODE);
    EXPECT_EQ(document_->flags.name, "a2.mes");
    ASSERT_EQ(messages_.size(), 1u) << "the damaged picture was not told";
    EXPECT_TRUE(Mentions(messages_, "thm111"));
    std::vector<uint8_t> pixels;
    EXPECT_FALSE(ReadSlotThumbnail(110, &pixels)) << "a damaged picture is shown";
    // The auto save moves the save on, with a blank picture that is its own.
    NewDocument();
    ASSERT_TRUE(Slots().ReloadDirectory());
    SetState("n");
    EXPECT_TRUE(Slots().AutoSave());
    EXPECT_EQ(LoadOutcome(110), "n");
    SetState("none");
    messages_.clear();
    EXPECT_THROW(Slots().LoadSlot(111), tagDOCUMENT_CODE);
    EXPECT_EQ(document_->flags.name, "a2.mes");
    EXPECT_TRUE(messages_.empty()) << messages_[0];
  }
}

TEST_F(SaveFolderFaults, ASaveOverAFolderInTheFlagFilesPlaceLandsAndLeavesTheOthersLoadable) {
  Damage("FLAG001", Fault::kFolder);
  RecoverInterruptedWrites();
  NewDocument();
  ASSERT_TRUE(Slots().ReloadDirectory());
  SetState("s0b");
  EXPECT_TRUE(Slots().SaveSlot(0, nullptr));
  EXPECT_EQ(LoadOutcome(0), "s0b");
  EXPECT_TRUE(std::filesystem::is_directory(SaveFile("FLAG001.damaged")));
  EXPECT_TRUE(Mentions(messages_, "FLAG001.damaged"));
  messages_.clear();
  for (const auto& [slot, version] : kSaves) {
    if (slot != 0) {
      EXPECT_EQ(LoadOutcome(slot), version);
    }
  }
  EXPECT_TRUE(Slots().QuickSave(true));
  EXPECT_TRUE(messages_.empty()) << messages_[0];
}

// A save whose commit record reached the disk lands even when putting its files in place failed:
// the directory in memory lists it, so that flag file 0 written from the store keeps it.
TEST_F(SaveFolderFaults, ASaveLeftToCompleteIsInTheDirectoryInMemory) {
  Restore();
  RecoverInterruptedWrites();
  NewDocument();
  ASSERT_TRUE(Slots().ReloadDirectory());
  SetState("a3");
  platform::SetFileErrorSource([this](platform::FileOp op, const std::string& path) -> uint32_t {
    return op == platform::FileOp::Rename && path == SaveFile("FLAG000") ? platform::kErrorGenFailure : 0u;
  });
  EXPECT_FALSE(Slots().AutoSave());
  platform::SetFileErrorSource(nullptr);
  EXPECT_TRUE(EntryInMemory(110).used);
  EXPECT_TRUE(EntryInMemory(112).used) << "the rotation is not in memory";
  // The script writes flag file 0 from its store.
  ASSERT_EQ(WriteSlotFile(0, MakeFlagFileName(0), document_->flags.Serialize()), 1);
  RecoverInterruptedWrites();
  for (uint32_t slot : {110u, 111u, 112u}) EXPECT_TRUE(EntryOnDisk(slot).used) << slot;
  EXPECT_EQ(LoadOutcome(110), "a3");
  EXPECT_EQ(LoadOutcome(112), "a1");
}

}  // namespace

namespace {

TEST_F(SaveFolderFaults, ASetAsideThatFailsAtTheStartIsTriedAgainByTheNextSave) {
  for (const char* name : {"SlotSums.dat", "SlotCommitA.dat", "SlotCommitB.dat", "FLAG000"}) {
    SCOPED_TRACE(name);
    Damage(name, Fault::kFlipped);
    bool failed = false;
    platform::SetFileErrorSource([&](platform::FileOp op, const std::string&) -> uint32_t {
      if (op != platform::FileOp::Rename || failed) return 0u;
      failed = true;
      return platform::kErrorAccessDenied;
    });
    RecoverInterruptedWrites();
    platform::SetFileErrorSource(nullptr);
    EXPECT_TRUE(failed);
    messages_.clear();
    ExpectEverySaveLands();
    EXPECT_TRUE(messages_.empty()) << messages_[0];
  }
}

}  // namespace

namespace {

// The start's repair of a damaged flag file 0 with one file operation failing, at each operation
// in turn: whatever failed, the next save or load finishes the repair, and no save is lost.
TEST_F(SaveFolderFaults, OneFailedOperationOfTheStartsRepairCostsNoSave) {
  Damage("FLAG000", Fault::kFlipped);
  int operations = 0;
  platform::SetFileErrorSource([&](platform::FileOp, const std::string&) -> uint32_t {
    ++operations;
    return 0u;
  });
  RecoverInterruptedWrites();
  platform::SetFileErrorSource(nullptr);
  ASSERT_GT(operations, 10);
  for (int failing = 0; failing < operations; ++failing) {
    SCOPED_TRACE(testing::Message() << "operation " << failing);
    Damage("FLAG000", Fault::kFlipped);
    int count = 0;
    platform::SetFileErrorSource([&](platform::FileOp op, const std::string&) -> uint32_t {
      if (count++ != failing) return 0u;
      const bool reading = op == platform::FileOp::OpenRead || op == platform::FileOp::Read;
      return reading ? platform::kErrorGenFailure : platform::kErrorDiskFull;
    });
    RecoverInterruptedWrites();
    platform::SetFileErrorSource(nullptr);
    // A repair that failed left the damaged file where it was, not listed as set aside.
    EXPECT_EQ(std::filesystem::exists(SaveFile("FLAG000.damaged")),
              !messages_.empty() && Mentions(messages_, "FLAG000.damaged"));
    messages_.clear();
    ExpectEverySaveLands();
  }
}

}  // namespace

namespace {

// The save folder deleted while the game runs: the next save of each kind lands, the saves that
// went with the folder are no longer listed (and the player is told once), and the next start
// lists only what a load can find.
TEST_F(SaveFolderFaults, ASaveFolderDeletedDuringPlayListsOnlyWhatIsInItAfterTheNextSave) {
  for (const char* kind : {"auto", "quick", "slot"}) {
    SCOPED_TRACE(kind);
    Restore();
    RecoverInterruptedWrites();
    NewDocument();
    ASSERT_TRUE(Slots().ReloadDirectory());
    std::filesystem::remove_all(SaveFile(""));
    SetState("n");
    const std::string what = kind;
    const uint32_t saved = what == "auto" ? 110 : what == "quick" ? 100 : 5;
    EXPECT_TRUE(what == "auto" ? Slots().AutoSave() : what == "quick" ? Slots().QuickSave(false) : Slots().SaveSlot(5, nullptr));
    ASSERT_EQ(messages_.size(), 1u) << "the saves gone with the folder were not told";
    EXPECT_TRUE(Mentions(messages_, "FLAG001")) << messages_[0];
    messages_.clear();
    RecoverInterruptedWrites();
    NewDocument();
    for (uint32_t slot = 0; slot < save_slots::kSlotCount; ++slot) {
      EXPECT_EQ(EntryOnDisk(slot).used, slot == saved) << "slot " << slot;
    }
    EXPECT_EQ(LoadOutcome(saved), "n");
    EXPECT_EQ(Value(FlagFile(0), CScriptFlags::kValueContinueExists), what == "auto" ? 0 : 1);
    EXPECT_EQ(Value(FlagFile(0), CScriptFlags::kValueQuickSaveExists), what == "quick" ? 1 : 0);
    EXPECT_TRUE(messages_.empty()) << messages_[0];
  }
}

}  // namespace
