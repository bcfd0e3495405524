/*
 * Checks a table of save records, each a list of script values under a 16-bit group and index, and
 * the script library that works on it. The first tests drive the table alone: key order,
 * replacement, removal and its byte form. The SaveLibrary tests call library 27 on a fake
 * document, whose flag values are the source and target of the copies. That document holds two
 * tables: scripts edit saveData, while slot files are written from savePointData. Loading a slot
 * fills or empties both.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fake_script_document.h"
#include "platform/file_system.h"
#include "script/func_flag.h"
#include "script/func_save.h"
#include "support/app_fixture.h"
#include "support/test_support.h"

namespace {

::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" lacks \"" << part << "\"";
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

SaveDataRecord Record(uint16_t group, uint16_t index, ScriptValues values) {
  SaveDataRecord record;
  record.group = group;
  record.index = index;
  record.values = std::move(values);
  return record;
}

ScriptValues Values(std::initializer_list<int32_t> integers) {
  ScriptValues values;
  for (int32_t integer : integers) values.emplace_back(integer);
  return values;
}

// Three records set out of order: the script stack's group, then two records of group 1.
CSaveData SmallTable() {
  CSaveData table;
  // The group compares as unsigned, so 0xFFFF sorts last; read as a signed -1 it would come ahead
  // of group 1 and break the golden bytes.
  table.Set(Record(0xFFFF, 0, {CScriptValue(std::string("a.mes")), CScriptValue(5), CScriptValue(1)}));
  table.Set(Record(1, 2, {}));
  table.Set(Record(1, 1, Values({-1})));
  return table;
}

// The keys of the table in order, as group.index.
std::vector<std::string> Keys(const CSaveData& table) {
  std::vector<std::string> keys;
  for (const SaveDataRecord& record : table.GetRecords()) {
    keys.push_back(std::to_string(record.group) + "." + std::to_string(record.index));
  }
  return keys;
}

}  // namespace

TEST(SaveData, SmallTableHasTheGoldenBytes) {
  // Each value is a type, an integer and a text length, four little-endian bytes each, then the
  // text without a terminator. The string is thus type 1, integer 0, length 5, "a.mes". The pieces
  // stay separate literals because a hex escape takes in every hex digit after it: joined up, \x00
  // followed by "a" would read as \x00a.
  static const char kGolden[] =
      "\x03\x00\x00\x00"  // three records
      "\x01\x00\x01\x00"
      "\x01\x00\x00\x00"  // index 1, group 1, one value
      "\x00\x00\x00\x00"
      "\xFF\xFF\xFF\xFF"
      "\x00\x00\x00\x00"  //   integer -1
      "\x02\x00\x01\x00"
      "\x00\x00\x00\x00"  // index 2, group 1, no values
      "\x00\x00\xFF\xFF"
      "\x03\x00\x00\x00"  // index 0, group 0xFFFF, three values
      "\x01\x00\x00\x00"
      "\x00\x00\x00\x00"
      "\x05\x00\x00\x00"
      "a.mes"
      "\x00\x00\x00\x00"
      "\x05\x00\x00\x00"
      "\x00\x00\x00\x00"
      "\x00\x00\x00\x00"
      "\x01\x00\x00\x00"
      "\x00\x00\x00\x00";
  // The length is given because the bytes contain zeros, at which a plain C string would end; the
  // -1 drops the literal's own terminator. That leaves 81 bytes: 4 for the count, then records of
  // 20, 8 and 49.
  const std::string expected(kGolden, sizeof kGolden - 1);
  const CSaveData table = SmallTable();
  EXPECT_EQ(table.Serialize(), Bytes(expected));
  EXPECT_EQ(table.SerializedSize(), expected.size());
  EXPECT_EQ(CSaveData().SerializedSize(), 4u);
  EXPECT_EQ(CSaveData().Serialize(), Bytes(std::string(4, '\0')));
}

TEST(SaveData, SetReplacesAllValuesOfAnExistingKey) {
  CSaveData table = SmallTable();
  table.Set(Record(0xFFFF, 0, {}));
  table.Set(Record(1, 1, Values({4, 5})));
  EXPECT_EQ(Keys(table), (std::vector<std::string>{"1.1", "1.2", "65535.0"}));
  EXPECT_TRUE(table.Find(0xFFFF, 0)->values.empty());
  EXPECT_EQ(table.Find(1, 1)->values.size(), 2u);
  EXPECT_EQ(table.Find(1, 1)->values[1].integer, 5);
  // Group 2, index 1 is the key 1.2 with its halves swapped, so a lookup that mixes them up would
  // find a record here.
  EXPECT_EQ(table.Find(2, 1), nullptr);
}

TEST(SaveData, GroupsAreCollectedAndRemoved) {
  CSaveData table = SmallTable();
  table.Set(Record(2, 0, {}));
  const auto group = table.CollectGroup(1);
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0]->index, 1);
  EXPECT_EQ(group[1]->index, 2);
  table.Remove(1, 2);
  // Removing a key that is absent changes nothing.
  table.Remove(7, 7);
  EXPECT_EQ(Keys(table), (std::vector<std::string>{"1.1", "2.0", "65535.0"}));
  table.RemoveGroup(1);
  EXPECT_EQ(Keys(table), (std::vector<std::string>{"2.0", "65535.0"}));
}

TEST(SaveData, TableComesBackFromItsBytes) {
  CSaveData table;
  // A record that the bytes lack: it must be gone afterwards, since loading replaces the table and
  // does not merge into it.
  table.Set(Record(9, 9, {}));
  ASSERT_TRUE(table.Deserialize(SmallTable().Serialize()));
  EXPECT_EQ(table.Serialize(), SmallTable().Serialize());
}

TEST(SaveData, TruncatedOrDamagedBytesAreRefused) {
  const std::vector<uint8_t> good = SmallTable().Serialize();
  std::vector<std::vector<uint8_t>> damaged;
  // Takes every proper prefix, from no bytes at all to one byte short. The four-byte prefix
  // promises three records and holds none.
  for (size_t size = 0; size < good.size(); ++size) damaged.emplace_back(good.begin(), good.begin() + size);
  std::vector<uint8_t> hugeCount = good;
  std::memset(hugeCount.data(), 0xFF, 4);
  damaged.push_back(hugeCount);
  std::vector<uint8_t> outOfOrder = good;
  outOfOrder[4] = 3;  // the first record's index 1 becomes 3, past the next record's 2
  damaged.push_back(outOfOrder);
  for (const std::vector<uint8_t>& bytes : damaged) {
    CSaveData table = SmallTable();
    EXPECT_FALSE(table.Deserialize(bytes)) << bytes.size() << " bytes";
    // A refused load leaves an empty table, neither the old records nor those read before the
    // damage.
    EXPECT_TRUE(table.GetRecords().empty());
  }
}

class SaveLibrary : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    messages_.clear();  // the missing game information; these tests need only the save folder
    RegisterFlagAndSaveLibraries();
    // The range tests count on exactly six values, indices 0 to 5.
    document_.flags.values.resize(6);
  }
  void TearDown() override {
    // The error source is set outside the fixture's own objects, so it is cleared here, which also
    // runs after a failed ASSERT. Left in place, it could fail the file writes of later tests.
    platform::SetFileErrorSource(nullptr);
    AppFixture::TearDown();
  }
  void Call(int32_t function, std::initializer_list<int32_t> popped) {
    // The arguments stand in the order the function pops them. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    ASSERT_TRUE(document_.CallLibrary(27, function, popped));
  }
  // The one value the call pushed.
  int32_t CallForResult(int32_t function, std::initializer_list<int32_t> popped) {
    Call(function, popped);
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one.
    EXPECT_EQ(document_.engine.GetStackSize(), 1u);
    return document_.engine.Pop().integer;
  }

  FakeScriptDocument document_;
};

TEST_F(SaveLibrary, ValuesGoIntoARecordAndComeBack) {
  ScriptValues& values = document_.flags.values;
  values[1] = CScriptValue(std::string("name"));
  values[2] = CScriptValue(42);
  Call(4, {1, 2, 3, 7});  // values 1..2 into record (group 3, index 7)
  EXPECT_EQ(document_.saveData.Find(3, 7)->values.size(), 2u);

  // No count is passed: the record's own two values decide how many are written.
  EXPECT_EQ(CallForResult(2, {4, 3, 7}), 1);  // into values 4..5
  EXPECT_EQ(values[4].text, "name");
  EXPECT_EQ(values[4].type, CScriptValue::kString);
  EXPECT_EQ(values[5].integer, 42);

  values[0] = CScriptValue(9);
  EXPECT_EQ(CallForResult(2, {0, 3, 8}), 0);  // no such record
  EXPECT_EQ(values[0].integer, 9);

  Call(4, {0, 0, 3, 7});  // a count below 1 sets a record without values
  EXPECT_TRUE(document_.saveData.Find(3, 7)->values.empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SaveLibrary, GroupIndicesGoIntoValuesInOrder) {
  document_.saveData = SmallTable();
  document_.saveData.Set(Record(1, 0, {}));
  document_.flags.values[3] = CScriptValue(std::string("kept"));
  // The arguments are the first value, then the group. Indices 0, 1 and 2 land in values 2 to 4,
  // and the result is their number.
  EXPECT_EQ(CallForResult(3, {2, 1}), 3);
  const ScriptValues& values = document_.flags.values;
  EXPECT_EQ(values[2].integer, 0);
  EXPECT_EQ(values[3].integer, 1);
  EXPECT_EQ(values[3].type, CScriptValue::kInteger);
  // Only the type and the integer are written; the old text stays behind them.
  EXPECT_EQ(values[3].text, "kept");
  EXPECT_EQ(values[4].integer, 2);
  EXPECT_EQ(CallForResult(3, {100, 5}), 0);  // an empty group touches nothing
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SaveLibrary, RangesAndKeysOutsideTheStoresAreRefused) {
  document_.saveData.Set(Record(1, 1, Values({1, 2, 3})));
  document_.saveData.Set(Record(1, 2, {}));
  struct Case {
    int32_t function;
    // The list does not own its numbers. They live as long as `cases` because each Case is braced
    // in place; a Case copied out of a function would point at dead ones.
    std::initializer_list<int32_t> popped;
    bool pushes;
  };
  // Cut to 16 bits, 0x10001 would become 1 and hit the existing record 1.1. With 0x7FFFFFFF as the
  // first value, adding the count of 2 overflows 32 bits, so a plain sum could pass the range
  // check.
  const Case cases[] = {
      {2, {4, 1, 1}, true},                                   // three values into 4..6 of six
      {2, {-1, 1, 1}, true},     {2, {0, 1, 0x10001}, true},  // index beyond 16 bits
      {3, {5, 1}, true},                                      // two indices into 5..6
      {3, {0, -1}, true},        {4, {5, 2, 1, 3}, false},    // values 5..6
      {4, {-2, 1, 1, 3}, false}, {4, {0x7FFFFFFF, 2, 1, 3}, false}, {4, {0, 1, 0x10000, 3}, false}, {5, {1, -1}, false},
      {6, {-5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    messages_.clear();
    document_.flags.values.assign(6, CScriptValue(7));
    Call(c.function, c.popped);
    // Functions 2 and 3 push a 0 even when they refuse, so the script's stack stays balanced; the
    // others push nothing.
    if (c.pushes) {
      ASSERT_EQ(document_.engine.GetStackSize(), 1u);
      EXPECT_EQ(document_.engine.Pop().integer, 0);
    }
    EXPECT_EQ(document_.engine.GetStackSize(), 0u);
    EXPECT_EQ(messages_.size(), 1u);
    for (const CScriptValue& value : document_.flags.values) EXPECT_EQ(value.integer, 7);
    EXPECT_EQ(Keys(document_.saveData), (std::vector<std::string>{"1.1", "1.2"}));
  }
}

TEST_F(SaveLibrary, RecordsAndGroupsAreRemoved) {
  document_.saveData = SmallTable();
  Call(5, {1, 2});
  EXPECT_EQ(Keys(document_.saveData), (std::vector<std::string>{"1.1", "65535.0"}));
  Call(6, {0xFFFF});
  EXPECT_EQ(Keys(document_.saveData), (std::vector<std::string>{"1.1"}));
  Call(7, {});
  EXPECT_TRUE(document_.saveData.GetRecords().empty());
}

TEST_F(SaveLibrary, SaveFileHoldsTheSavePointTable) {
  document_.savePointData = SmallTable();
  // A decoy in the other table: it must not reach the file, and the load below must drop it.
  document_.saveData.Set(Record(4, 4, {}));
  Call(0, {3});
  // The slot's file is looked at only after its pending save is committed.
  document_.slotSaves.CommitPending();  // no flag file follows: as when the document ends
  EXPECT_EQ(Bytes(ReadHostFile(SaveFile("SaveData003.dat"))), SmallTable().Serialize());

  Call(1, {3});
  EXPECT_EQ(document_.saveData.Serialize(), SmallTable().Serialize());
  EXPECT_EQ(document_.savePointData.Serialize(), SmallTable().Serialize());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SaveLibrary, MissingSaveFileEmptiesBothTablesQuietly) {
  document_.saveData = SmallTable();
  document_.savePointData = SmallTable();
  // Slot 8 has no file. That counts as an empty save and gives no message, unlike a damaged file.
  Call(1, {8});
  EXPECT_TRUE(document_.saveData.GetRecords().empty());
  EXPECT_TRUE(document_.savePointData.GetRecords().empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SaveLibrary, DamagedOrUnwritableSaveFileIsReported) {
  const std::vector<uint8_t> good = SmallTable().Serialize();
  WriteHostFile(SaveFile("SaveData001.dat"), std::string(good.begin(), good.end() - 1));
  document_.saveData = SmallTable();
  Call(1, {1});
  EXPECT_TRUE(document_.saveData.GetRecords().empty());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(Contains(messages_[0], "SaveData001.dat を読み込めません"));

  // Only writes fail; 0 lets the other file operations go ahead.
  platform::SetFileErrorSource([](platform::FileOp op, const std::string&) -> uint32_t {
    return op == platform::FileOp::Write ? uint32_t{platform::kErrorDiskFull} : 0u;
  });
  document_.savePointData = SmallTable();
  // The message comes from the call itself, with no CommitPending after it.
  Call(0, {1});
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_TRUE(Contains(messages_[1], "SaveData001.dat が作成出来ません。\nディスクに十分な空き領域がありません。"));
  EXPECT_EQ(ReadHostFile(SaveFile("SaveData001.dat")).size(), good.size() - 1);  // the old file stays
}

TEST_F(SaveLibrary, ScriptStackFunctionsReachTheDocument) {
  document_.saveData = SmallTable();
  for (int32_t function : {8, 9, 10, 11}) Call(function, {});
  EXPECT_EQ(document_.calls,
            (std::vector<std::string>{"StoreScriptStack:savePoint", "RestoreScriptStack", "JumpToRestoreLabel"}));
  // The recorded calls do not show the copy of saveData into savePointData, so the bytes are
  // compared.
  EXPECT_EQ(document_.savePointData.Serialize(), SmallTable().Serialize());
}
