// The shared byte flags as a player meets them over several runs: what was unlocked, seen or read
// stays so across loads of older saves, jumps back, quits and restarts. Each case is a run of
// steps over the save slots and the flag library as the sample game calls them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "save/save_slots_fixture.h"
#include "script/cg_table.h"
#include "script/library_catalog.h"

namespace {

constexpr size_t kByteFlags = 3400;   // up to the CG seen bits, as the sample sizes its stores
constexpr size_t kCGSeenByte = 3300;  // CGs 0-7
constexpr size_t kSceneReplayOffered = 3003;
constexpr size_t kNotebookEntryShared = 1901;  // a notebook entry as the title's notebook reads it
constexpr uint8_t kUnread = 3;
constexpr uint8_t kRead = 1;

class SharedProgressTest : public SaveSlotsFixture {
 protected:
  // A new run of the program: fresh stores; the first start writes flag file 0 from them, a later
  // one reads the shared flags back from it.
  void Start() {
    NewDocument();
    document_->flags.byteFlags.assign(kByteFlags, 0);
    const bool made = HostFileExists(SaveFile("FLAG000"));
    if (made) {
      Flag(FlagFunction::kLoadByteRange, {0, 1000, static_cast<int32_t>(kByteFlags - 1000)});
    } else {
      Flag(FlagFunction::kWriteFile, {0});
    }
  }
  void Flag(FlagFunction function, std::initializer_list<int32_t> popped) {
    ASSERT_TRUE(document_->CallLibrary(ToInt(LibraryId::kFlag), ToInt(function), popped));
  }
  void Load(uint32_t slot) {
    try {
      Slots().LoadSlot(slot);
      ADD_FAILURE() << "slot " << slot << " was not loaded";
    } catch (const tagDOCUMENT_CODE& code) {
      EXPECT_EQ(code.code, tagDOCUMENT_CODE::kRestoreScriptStack);
    }
  }

  // Steps: "start", "quit" (the shared flags go into flag file 0 as the game ends), "save N",
  // "load N" (slot N from the load screen), "script-load F" (flag file F loaded by the script's
  // load), "cg N" (CG N seen), "set F V" (byte flag F := V, as the story or a screen sets it).
  void Run(const std::string& steps) {
    std::istringstream in(steps);
    std::string step;
    while (in >> step) {
      if (step == "start") {
        Start();
      } else if (step == "quit") {
        Flag(FlagFunction::kSaveShared, {0});
      } else if (step == "save" || step == "load" || step == "cg") {
        uint32_t n = 0;
        in >> n;
        if (step == "save") {
          ASSERT_TRUE(Slots().SaveSlot(n, nullptr));
        } else if (step == "load") {
          Load(n);
        } else {
          cg_table::SetSeen(document_->flags, n);
        }
      } else if (step == "script-load") {
        int32_t file = 0;
        in >> file;
        try {
          Flag(FlagFunction::kLoadGame, {file});
          ADD_FAILURE() << "flag file " << file << " was not loaded";
        } catch (const tagDOCUMENT_CODE& code) {
          EXPECT_EQ(code.code, tagDOCUMENT_CODE::kRestoreScriptStack);
        }
      } else if (step == "set") {
        size_t flag = 0;
        int value = 0;
        in >> flag >> value;
        document_->flags.byteFlags.at(flag) = static_cast<uint8_t>(value);
      } else {
        FAIL() << "unknown step " << step;
      }
    }
  }
};

TEST_F(SharedProgressTest, WhatThePlayerUnlockedSawOrReadOutlivesLoadsAndRestarts) {
  struct Case {
    const char* what;
    const char* steps;
    std::vector<std::pair<size_t, uint8_t>> expected;  // byte flags of the running store at the end
  };
  const Case cases[] = {
      {"a CG seen stays seen after loading a save made before it", "start save 0 cg 1 load 0", {{kCGSeenByte, 0b10}}},
      {"two CGs of one byte, one seen before and one after the load, both stay seen after a restart",
       "start save 0 cg 1 load 0 cg 0 quit start",
       {{kCGSeenByte, 0b11}}},
      {"the same with a save made between the two", "start save 0 cg 1 load 0 cg 0 save 1 quit start",
       {{kCGSeenByte, 0b11}}},
      {"the title offers what the story opened right after loading an older save",
       "start save 0 set 3003 1 load 0",
       {{kSceneReplayOffered, 1}}},
      {"a notebook entry read at the title stays read after a restart",
       "start set 1901 3 save 0 quit start set 1901 1 quit start",
       {{kNotebookEntryShared, kRead}}},
      {"a notebook entry reached after the last start stays unread", "start quit start set 1901 3 quit start",
       {{kNotebookEntryShared, kUnread}}},
      {"a load by the script keeps them too", "start save 0 cg 1 script-load 1", {{kCGSeenByte, 0b10}}},
      {"the story's own flags come from the save", "start set 500 7 save 0 set 500 2 load 0", {{500, 7}}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(SaveFile(""));
    ForgetSlotLedger();
    Run(c.steps);
    for (const auto& [flag, value] : c.expected) {
      EXPECT_EQ(document_->flags.byteFlags.at(flag), value) << c.what << " (byte flag " << flag << ")";
    }
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
