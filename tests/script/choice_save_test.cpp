/*
 * Checks how snapshots taken at choice points are stored, shared, written to bytes and restored.
 * The first tests use CChoiceSave alone with a fake document and compare its output with a
 * hand-laid byte string; the later ones run short scripts on a real document, where calls to
 * library 1 move between snapshots, clear them and write or read slot files. Taking appends a
 * snapshot and makes it current; if its stores equal an earlier one's it only points there, so
 * readers go through Stores(). The current index is independent of the count and may name no
 * snapshot, a case both halves cover.
 */
#include "script/choice_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_script_document.h"
#include "script/document_fixture.h"
#include "script/func_select.h"
#include "script/game_parts.h"
#include "script/ifunc.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A small store: name "a", byte flags 1 2, word flag 0x0304, one system value (7), one value ("x").
CScriptFlags SmallFlags() {
  CScriptFlags flags;
  flags.name = "a";
  flags.byteFlags = {1, 2};
  flags.wordFlags = {0x0304};
  flags.systemValues = {CScriptValue(7)};
  flags.values = {CScriptValue(std::string("x"))};
  // Left out of the golden bytes: neither record holds the two nines, and a difference here does
  // not stop a snapshot from sharing.
  flags.raw = {9, 9};
  return flags;
}

CSaveData SmallTable() {
  CSaveData table;
  SaveDataRecord record;
  // In the file the index comes before the group, 16 bits each with the low byte first, so 1.2
  // appears as 02 00 01 00.
  record.group = 1;
  record.index = 2;
  record.values = {CScriptValue(5)};
  table.Set(record);
  return table;
}

// Two snapshots of the same store, the second sharing the first's, with 3 chosen at the second.
const std::string kTwoSnapshots = std::string(
    "\x02\x00\x00\x00"
    "\x01\x00\x00\x00"  // two snapshots, the second current
    "\x58\x00\x00\x00"
    "\x21\x00\x00\x00"  // their record sizes
    // the first: own stores, nothing chosen
    "\x00"
    "\xFF\xFF\xFF\xFF"
    "\x01"
    "a"
    "\x02\x00\x00\x00"
    "\x01\x02"
    "\x01\x00\x00\x00"
    "\x04\x03"
    "\x01\x00\x00\x00"
    "\x00\x00\x00\x00"
    "\x07\x00\x00\x00"
    "\x00\x00\x00\x00"
    "\x01\x00\x00\x00"
    "\x01\x00\x00\x00"
    "\x00\x00\x00\x00"
    "\x01\x00\x00\x00"
    "x"
    "\x00\x00\x00\x00"
    "\x00\x00\x00\x00"
    "\x00\x00\x00\x00"  // the choice label
    "\x01\x00\x00\x00"
    "\x02\x00\x01\x00"
    "\x01\x00\x00\x00"  // the table: record 1.2 = 5
    "\x00\x00\x00\x00"
    "\x05\x00\x00\x00"
    "\x00\x00\x00\x00"
    // the second: shares record 0, chose 3
    "\x01"
    "\x00\x00\x00\x00"
    "\x03\x00\x00\x00"
    "\x01\x00\x00\x00"
    "\x02\x00\x01\x00"
    "\x01\x00\x00\x00"
    "\x00\x00\x00\x00"
    "\x05\x00\x00\x00"
    "\x00\x00\x00\x00",
    4 + 4 + 8 + 0x58 + 0x21);

// Both takes see equal flags, so the second snapshot shares the first; the choice goes to the
// current one, which is then the second. The fake document ends with this function while `save` is
// used on.
void TakeTwo(CChoiceSave& save) {
  FakeScriptDocument document;
  const CScriptFlags flags = SmallFlags();
  save.Take(flags, SmallTable(), document);
  save.Take(flags, SmallTable(), document);
  save.SetChoice(3);
}

}  // namespace

TEST(ChoiceSave, TwoSnapshotsOfOneStoreHaveTheGoldenBytes) {
  CChoiceSave save;
  TakeTwo(save);
  ASSERT_EQ(save.GetCount(), 2u);
  EXPECT_EQ(save.Get(1).shared, &save.Get(0));
  EXPECT_TRUE(save.Get(1).name.empty());
  // After the 16-byte header the first record takes 64 bytes up to its table and 24 for the table,
  // 0x58 in all. The second needs 1 for the shared byte, 4 for the record index, 4 for the choice
  // and 24 for its own table, 0x21.
  EXPECT_EQ(save.Serialize(), Bytes(kTwoSnapshots));
}

TEST(ChoiceSave, TheGoldenFileReadsBackToTheSameSnapshots) {
  CChoiceSave save;
  ASSERT_TRUE(save.Deserialize(Bytes(kTwoSnapshots)));
  ASSERT_EQ(save.GetCount(), 2u);
  EXPECT_EQ(save.GetCurrent(), 1);
  EXPECT_EQ(save.Get(0).chosen, -1);
  EXPECT_EQ(save.Get(1).chosen, 3);
  EXPECT_EQ(&save.Get(1).Stores(), &save.Get(0));
  EXPECT_EQ(save.Get(1).Stores().name, "a");
  EXPECT_EQ(save.Get(1).Stores().wordFlags, std::vector<uint16_t>{0x0304});
  ASSERT_NE(save.Get(1).saveData.Find(1, 2), nullptr);
  EXPECT_EQ(save.Serialize(), Bytes(kTwoSnapshots));
}

TEST(ChoiceSave, AnEmptyStoreIsEightBytesWithItsCurrentIndex) {
  const struct {
    int32_t current;
    std::string bytes;
  } cases[] = {
      {-1, std::string("\x00\x00\x00\x00"
                       "\xFF\xFF\xFF\xFF",
                       8)},
      {2, std::string("\x00\x00\x00\x00"
                      "\x02\x00\x00\x00",
                      8)},
  };
  for (const auto& c : cases) {
    CChoiceSave save;
    save.SetCurrent(c.current);
    EXPECT_EQ(save.Serialize(), Bytes(c.bytes)) << c.current;
    CChoiceSave read;
    // Filled first, so that an empty file is seen to replace what was there.
    TakeTwo(read);
    ASSERT_TRUE(read.Deserialize(Bytes(c.bytes))) << c.current;
    EXPECT_EQ(read.GetCount(), 0u);
    EXPECT_EQ(read.GetCurrent(), c.current);
  }
}

TEST(ChoiceSave, EveryTruncationOfTheFileIsRefusedAndChangesNothing) {
  for (size_t length = 0; length < kTwoSnapshots.size(); ++length) {
    CChoiceSave save;
    // The golden file would set 1, so a 7 that survives shows that a partial read changed nothing.
    // Lengths run from 0 to 136 of the 137 bytes.
    save.SetCurrent(7);
    EXPECT_FALSE(save.Deserialize(Bytes(kTwoSnapshots.substr(0, length)))) << length;
    EXPECT_EQ(save.GetCount(), 0u);
    EXPECT_EQ(save.GetCurrent(), 7);
  }
}

TEST(ChoiceSave, DamagedFilesAreRefused) {
  // The count, the current index and two record sizes, 4 bytes each, make 16; the first record's
  // 88 bytes follow, so the second starts at 104.
  const size_t secondRecord = 16 + 0x58;
  // The first record opens with the shared byte (1), the choice (4), the name length (1) and the
  // name (1), so 16 + 7 below is its byte-flag count; its table count comes 64 bytes in.
  const size_t firstTable = 16 + 64;
  const struct {
    const char* what;
    size_t at;
    std::string bytes;  // written over the golden file at `at`
  } cases[] = {
      {"a count the file cannot hold", 0, std::string("\xFF\xFF\xFF\x0F", 4)},
      {"a shared byte other than 0 and 1", secondRecord, "\x02"},
      {"a shared record naming itself", secondRecord + 1, std::string("\x01\x00\x00\x00", 4)},
      {"a shared record naming no record", secondRecord + 1, "\xFF\xFF\xFF\xFF"},
      {"a byte-flag count past the end", 16 + 7, "\xFF\xFF\xFF\x7F"},
      {"a table record count past the end", firstTable, "\xFF\xFF\x00\x00"},
  };
  for (const auto& c : cases) {
    std::string bytes = kTwoSnapshots;
    // Overwrites the same number of bytes, so the length stays right and only the damaged value
    // can cause the refusal.
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    CChoiceSave save;
    EXPECT_FALSE(save.Deserialize(Bytes(bytes))) << c.what;
    EXPECT_EQ(save.GetCount(), 0u) << c.what;
  }
  CChoiceSave save;
  EXPECT_FALSE(save.Deserialize(Bytes(kTwoSnapshots + "!"))) << "a byte after the last record";
}

TEST(ChoiceSave, ASnapshotSharesOnlyWithIdenticalStores) {
  const struct {
    const char* what;
    void (*change)(CScriptFlags&);
    bool shared;
  } cases[] = {
      {"nothing changed", [](CScriptFlags&) {}, true},
      {"raw bytes are not compared", [](CScriptFlags& f) { f.raw = {1}; }, true},
      {"a name", [](CScriptFlags& f) { f.name = "b"; }, false},
      {"a byte flag", [](CScriptFlags& f) { f.byteFlags[1] = 3; }, false},
      {"a word flag added", [](CScriptFlags& f) { f.wordFlags.push_back(0); }, false},
      {"a system value", [](CScriptFlags& f) { f.systemValues[0].integer = 8; }, false},
      {"a value's text", [](CScriptFlags& f) { f.values[0].text = "y"; }, false},
      {"a value's type", [](CScriptFlags& f) { f.values[0] = CScriptValue(0); }, false},
      {"the integer of a string value", [](CScriptFlags& f) { f.values[0].integer = 4; }, true},
  };
  for (const auto& c : cases) {
    FakeScriptDocument document;
    CChoiceSave save;
    CScriptFlags flags = SmallFlags();
    save.Take(flags, SmallTable(), document);
    c.change(flags);
    // The table here is empty while the first take had a record: tables are not part of the
    // comparison, and a sharing snapshot still keeps its own.
    save.Take(flags, CSaveData(), document);
    ASSERT_EQ(save.GetCount(), 2u);
    // Values compare by type and by the field that type uses, which is why a different integer in
    // a string value still shares.
    EXPECT_EQ(save.Get(1).shared != nullptr, c.shared) << c.what;
    EXPECT_EQ(save.Get(1).saveData.GetRecords().size(), 0u) << c.what;
    EXPECT_EQ(save.GetCurrent(), 1);
  }
}

TEST(ChoiceSave, ASharedSnapshotRefersToTheNewestMatchAndTheDocumentStoresItsStack) {
  FakeScriptDocument document;
  CChoiceSave save;
  CScriptFlags flags = SmallFlags();
  save.Take(flags, SmallTable(), document);
  flags.name = "b";
  save.Take(flags, SmallTable(), document);
  flags.name = "a";
  save.Take(flags, SmallTable(), document);  // shares 0
  save.Take(flags, SmallTable(), document);  // shares 2, whose stores are 0's
  EXPECT_EQ(save.Get(2).shared, &save.Get(0));
  EXPECT_EQ(save.Get(3).shared, &save.Get(2));
  // Stores() follows the links to the end: 3 points to 2, and 2 to 0, where the contents lie.
  EXPECT_EQ(&save.Get(3).Stores(), &save.Get(0));
  // The script stack is stored once per take, for sharing snapshots as well, because each has its
  // own table.
  EXPECT_EQ(document.calls, (std::vector<std::string>(4, "StoreScriptStack:other")));
}

// The loop leaves three snapshots with 4 chosen at 1 and nothing at 0 and 2. Choosing 5 at 1 voids
// what followed from 4, so the count falls to 2; choosing 4 again keeps all 3.
TEST(ChoiceSave, ChoosingAgainKeepsOrDropsTheLaterSnapshots) {
  const struct {
    int32_t current;
    int32_t value;
    size_t count;
    int32_t chosen;  // at the current snapshot afterwards
  } cases[] = {
      {1, 4, 3, 4},   // the value chosen before keeps the later snapshot
      {1, 5, 2, 5},   // another value drops it
      {2, 5, 3, 5},   // the last one: nothing after it to drop
      {-1, 5, 3, 0},  // no current snapshot: nothing happens
      {9, 5, 3, 0},   // an index past the end: nothing happens
  };
  for (const auto& c : cases) {
    FakeScriptDocument document;
    CChoiceSave save;
    CScriptFlags flags = SmallFlags();
    for (int i = 0; i < 3; ++i) {
      flags.values[0].text = std::to_string(i);
      save.Take(flags, SmallTable(), document);
      if (i == 1) save.SetChoice(4);  // chosen at 1 while it was the last
    }
    save.SetCurrent(c.current);
    save.SetChoice(c.value);
    EXPECT_EQ(save.GetCount(), c.count) << c.current << " " << c.value;
    // After a drop the current snapshot itself remains (index 1 of 2), so it can still be read;
    // for -1 and 9 the other snapshots must be unchanged.
    if (save.IsValid(c.current)) {
      EXPECT_EQ(save.Get(c.current).chosen, c.chosen) << c.current << " " << c.value;
    } else {
      EXPECT_EQ(save.Get(1).chosen, 4);
      EXPECT_EQ(save.Get(2).chosen, -1);
    }
  }
}

TEST(ChoiceSave, TakingAfterAClearWithTheIndexPastTheEndStartsAnew) {
  FakeScriptDocument document;
  CChoiceSave save;
  TakeTwo(save);
  // Clearing drops the snapshots but not the index, which stays at 1. The next take must not count
  // on from there: its snapshot is number 0 and has nothing left to share.
  save.Clear();
  EXPECT_EQ(save.GetCurrent(), 1);
  save.Take(SmallFlags(), SmallTable(), document);
  ASSERT_EQ(save.GetCount(), 1u);
  EXPECT_EQ(save.Get(0).shared, nullptr);
  EXPECT_EQ(save.GetCurrent(), 0);
}

// --- Through the document -----------------------------------------------------------------------

class ChoiceLibraryTest : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    RegisterScriptLibraries();
  }

  bool MessageContains(const char* utf8) const {
    for (const std::string& message : messages_) {
      if (message.find(utf8) != std::string::npos) return true;
    }
    return false;
  }

  // Three snapshots taken in after.mes, value 0 = 10, 20, 30 and choice label 100, 101, 102; then
  // start.mes with the given lines is the current script and value 0 is 99.
  CTalvirDoc& WithSnapshots(const std::string& lines) {
    CTalvirDoc& document = Start({{"start.mes", lines + "end"}, {"after.mes", "end"}});
    // The snapshots record the script stack, so a restore opens after.mes, which ends at once; the
    // calls under test are in start.mes and do not run a second time.
    document.OpenCurrentScript("after.mes");
    CScriptFlags& flags = document.GetFlags();
    for (int i = 0; i < 3; ++i) {
      // Values 10, 20, 30 and record 1.0 = 0, 1, 2 tell the snapshots apart, and the differing
      // stores keep them from sharing.
      flags.values.assign(1, CScriptValue(10 * (i + 1)));
      flags.systemValues[CScriptFlags::kChoiceLabel] = CScriptValue(100 + i);
      SaveDataRecord record;
      record.group = 1;
      record.values = {CScriptValue(i)};
      document.GetSaveData().Set(record);
      document.TakeChoiceSnapshot();
    }
    document.OpenCurrentScript("start.mes");
    flags.values.assign(1, CScriptValue(99));
    flags.systemValues[CScriptFlags::kChoiceLabel] = CScriptValue(0);
    // Status and table are emptied for the same reason that value 0 is 99: status bits or records
    // found afterwards can then only come from a restore.
    flags.systemValues[CScriptFlags::kStatus] = CScriptValue(0);
    document.GetSaveData().Clear();
    return document;
  }
};

TEST_F(ChoiceLibraryTest, ChoicePointsTakeSnapshotsWithTheScriptStack) {
  CTalvirDoc& document = Start({{"start.mes", "choicepoint 3\nchoicepoint 3\nchoicepoint 4\nend"}});
  RunToEnd();
  CChoiceSave& save = *document.GetChoiceSave();
  ASSERT_EQ(save.GetCount(), 3u);
  EXPECT_EQ(save.GetCurrent(), 2);
  EXPECT_EQ(save.Get(0).shared, nullptr);
  EXPECT_EQ(save.Get(1).shared, &save.Get(0));  // identical stores
  EXPECT_EQ(save.Get(2).shared, nullptr);       // the choice label differs
  EXPECT_EQ(save.Get(2).choiceLabel.integer, 4);
  const SaveDataRecord* stack = save.Get(2).saveData.Find(CSaveData::kScriptStackGroup, 0);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->values[0].text, "start.mes");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ChoiceLibraryTest, BackForwardAndRetryRestoreTheirSnapshot) {
  const struct {
    // Function 3 steps back, 4 steps forward and 5 restores the current snapshot. From 2, back
    // gives 1 and value 20; at either end the index stays and 99 remains. From -1, forward reaches
    // 0.
    const char* call;
    int32_t current;        // before
    int32_t expectCurrent;  // after
    int32_t value;          // value 0 after (99: nothing restored)
  } cases[] = {
      {"call 1 3\n", 2, 1, 20},  {"call 1 3\n", 0, 0, 99}, {"call 1 4\n", 1, 2, 30},   {"call 1 4\n", 2, 2, 99},
      {"call 1 4\n", -1, 0, 10}, {"call 1 5\n", 1, 1, 20}, {"call 1 5\n", -1, -1, 99},
  };
  for (const auto& c : cases) {
    CTalvirDoc& document = WithSnapshots(c.call);
    document.GetChoiceSave()->SetCurrent(c.current);
    // A shared flag reached since the snapshots were taken (they hold no byte flags).
    document.GetFlags().byteFlags.assign(CScriptFlags::kSharedFlagStart + 1, 0);
    document.GetFlags().byteFlags[CScriptFlags::kSharedFlagStart] = 1;
    RunToEnd();
    const std::string what = std::string(c.call) + " from " + std::to_string(c.current);
    // A restore must carry the shared flags over although the snapshot has none of its own; the
    // size is asserted first since the next line indexes the last byte.
    ASSERT_EQ(document.GetFlags().byteFlags.size(), CScriptFlags::kSharedFlagStart + 1) << what;
    EXPECT_EQ(document.GetFlags().byteFlags[CScriptFlags::kSharedFlagStart], 1) << what;
    EXPECT_EQ(document.GetChoiceSave()->GetCurrent(), c.expectCurrent) << what;
    EXPECT_EQ(document.GetFlags().values.at(0).integer, c.value) << what;
    EXPECT_TRUE(messages_.empty()) << what;
    if (c.value == 99) continue;
    // Undoes 10 * (i + 1): value 20 gives snapshot 1, whose choice label is 101 and whose record
    // 1.0 is 1.
    const int32_t restored = c.value / 10 - 1;
    const CScriptFlags& flags = document.GetFlags();
    EXPECT_EQ(flags.systemValues[CScriptFlags::kChoiceLabel].integer, 100 + restored) << what;
    EXPECT_EQ(flags.GetStatus() & 0x11000u, 0x11000u) << what;
    for (const CSaveData* table : {&document.GetSaveData(), &document.GetSavePointData()}) {
      const SaveDataRecord* record = table->Find(1, 0);
      ASSERT_NE(record, nullptr) << what;
      EXPECT_EQ(record->values.at(0).integer, restored) << what;
    }
    EXPECT_EQ(document.GetCurrentScript(), nullptr) << what;  // after.mes ran to its end
  }
}

TEST_F(ChoiceLibraryTest, AnIndexThatNamesNoSnapshotIsAScriptError) {
  for (const char* call : {"call 1 3\n", "call 1 4\n", "call 1 5\n"}) {
    // Function 1 clears the snapshots but keeps index 2, so the message reports position 2 of 0
    // snapshots.
    CTalvirDoc& document = WithSnapshots(std::string("call 1 1\n") + call);
    document.GetChoiceSave()->SetCurrent(2);
    RunToEnd();
    EXPECT_EQ(document.GetChoiceSave()->GetCount(), 0u) << call;
    EXPECT_EQ(document.GetFlags().values.at(0).integer, 99) << call;
    ASSERT_EQ(messages_.size(), 1u) << call;
    EXPECT_TRUE(MessageContains("選択肢保存の位置が範囲外です (2 / 0)")) << messages_[0];
  }
}

TEST_F(ChoiceLibraryTest, TheFileOfASlotIsWrittenAndReadBack) {
  // Writes slot 4, clears, then reads slot 4; without the clear the final comparison would hold
  // even if the read did nothing.
  CTalvirDoc& document = WithSnapshots("call 1 6 4\ncall 1 1\ncall 1 7 4\n");
  document.GetChoiceSave()->SetCurrent(1);
  const std::vector<uint8_t> expected = document.GetChoiceSave()->Serialize();
  RunToEnd();
  EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_[0]);
  const std::string file = ReadHostFile(SaveFile("sel004"));
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), expected);
  EXPECT_EQ(document.GetChoiceSave()->Serialize(), expected);
}

TEST_F(ChoiceLibraryTest, FilesThatCannotBeWrittenOrReadAreScriptErrors) {
  const struct {
    const char* call;
    const char* prepare;  // "dir": a folder where the file goes; "bad": a damaged file
    const char* message;
  } cases[] = {
      // A folder in the file's place is kept aside and the file written, told.
      {"call 1 6 5\n", "dir", "sel005.damaged として残し"},
      {"call 1 7 5\n", "", "sel005 が存在しません"},
      {"call 1 7 5\n", "bad", "sel005 を読み込めません"},
  };
  for (const auto& c : cases) {
    CTalvirDoc& document = WithSnapshots(c.call);
    std::filesystem::remove_all(SaveFile(""));
    // The inner folder makes the blocking one non-empty, so it cannot be removed as an empty
    // folder could.
    if (std::string(c.prepare) == "dir") std::filesystem::create_directories(SaveFile("sel005") + "/x");
    // Only a count of 1 and then nothing: the file ends before the current index.
    if (std::string(c.prepare) == "bad") WriteHostFile(SaveFile("sel005"), std::string("\x01\x00\x00\x00", 4));
    RunToEnd();
    ASSERT_EQ(messages_.size(), 1u) << c.call << c.prepare;
    EXPECT_TRUE(MessageContains(c.message)) << messages_[0];
    EXPECT_EQ(document.GetChoiceSave()->GetCount(), 3u) << c.call << c.prepare;
    std::filesystem::remove_all(SaveFile("sel005"));
    std::filesystem::remove_all(SaveFile("sel005.damaged"));
  }
}

TEST_F(ChoiceLibraryTest, GroupZeroMakesAGroupCurrentAndEmptiesIt) {
  // Group 3 gets two items, group 5 one. Selecting 3 again empties it and no other: item 7 stays
  // in 5.
  CTalvirDoc& document = Start({{"start.mes",
                                 "call 1 0 3\nitem 1 \"あ\"\nitem 2 \"い\"\ncall 1 0 5\nitem 7 \"う\"\n"
                                 "call 1 0 3\nend"}});
  RunToEnd();
  CScriptEngine& engine = document.GetScriptEngine();
  EXPECT_EQ(engine.GetCurrentSelectGroup(), 3);
  ASSERT_NE(engine.GetSelectGroup(3), nullptr);
  EXPECT_TRUE(engine.GetSelectGroup(3)->empty());
  ASSERT_NE(engine.GetSelectGroup(5), nullptr);
  ASSERT_EQ(engine.GetSelectGroup(5)->size(), 1u);
  EXPECT_EQ((*engine.GetSelectGroup(5))[0].value, 7);
}

TEST_F(ChoiceLibraryTest, JumpToChoiceGoesToTheRestoreLabelThenTheChoiceTarget) {
  const std::string script =
      ".restore 0 rest\n.choice 0 rest\n.choice 1 one\n.choice 2 two\n"
      "call 1 8\npush 33\nend\n"
      "rest:\npush 44\nend\none:\npush 11\nend\ntwo:\npush 22\nend";
  const struct {
    int32_t label;
    int32_t pushed;
    bool error;
  } cases[] = {{1, 11, false}, {2, 22, false}, {7, 44, true}};
  for (const auto& c : cases) {
    CTalvirDoc& document = Start({{"start.mes", script}});
    // The stored stack holds the restore label for the last script instead of its position, so the
    // register is set before storing.
    document.GetFlags().systemValues[CScriptFlags::kRestoreLabel] = CScriptValue(0);
    document.StoreScriptStack(document.GetSaveData());
    document.GetFlags().systemValues[CScriptFlags::kChoiceLabel] = CScriptValue(c.label);
    // Label 1 goes to `one` and pushes 11. Label 7 has no target: after the error the script goes
    // on from the restore label and pushes 44. The 33 after the call is not reached.
    RunToEnd();
    EXPECT_EQ(Stack(), std::vector<int32_t>{c.pushed}) << c.label;
    EXPECT_EQ(MessageContains("選択肢ラベルの番号が範囲外です (7)"), c.error) << c.label;
  }
}

TEST_F(ChoiceLibraryTest, BeforeTheGamePartsTheMenuAndWindowFunctionsKeepTheStackWhole) {
  // Without the game parts there is no choice menu and no message window: each function takes
  // its arguments and does nothing; the menu and the click wait give -1.
  const struct {
    const char* call;
    std::vector<int32_t> stack;
  } cases[] = {
      {"call 1 2", {-1}}, {"call 2 0", {}},   {"call 2 1", {}},
      {"call 2 2 1", {}}, {"call 2 2 2", {}}, {"call 2 3 5 6", {-1}},
  };
  for (const auto& c : cases) {
    Start({{"start.mes", std::string(c.call) + "\nend"}});
    DeleteGameParts();
    RunToEnd();
    EXPECT_TRUE(messages_.empty()) << c.call << ": " << messages_.front();
    EXPECT_TRUE(gamePartScreens_.empty()) << c.call << ": " << gamePartScreens_.front();
    // An argument left behind would show here: for the last case a 5 or 6 would lie on the stack
    // beside the -1.
    EXPECT_EQ(Stack(), c.stack) << c.call;
  }
}
