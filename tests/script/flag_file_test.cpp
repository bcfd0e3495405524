/*
 * Checks how a CScriptFlags store turns into bytes and back, and how the functions of library 14
 * move flags between the document's store and numbered FLAG files. The FlagFile tests work on byte
 * vectors in memory. The FlagLibrary tests put a file in the save folder, call a function by
 * number through the fake document, then compare the document's store, the file read back and the
 * reported messages. Messages pile up in messages_ during a test, so an expected count is a
 * running total unless the test clears the list first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "fake_script_document.h"
#include "platform/file_system.h"
#include "script/func_flag.h"
#include "support/app_fixture.h"
#include "support/test_support.h"

namespace {

::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" lacks \"" << part << "\"";
}

using U8 = std::vector<uint8_t>;
using U16 = std::vector<uint16_t>;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Little-endian words spelled out by hand, independent of the engine's writers.
std::string Le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// A value is three words, type, integer and text length, followed by the text. An integer
// therefore takes 12 bytes and the text "sys" takes 15.
std::string IntValue(int32_t v) { return Le32(0) + Le32(static_cast<uint32_t>(v)) + Le32(0); }
std::string TextValue(const std::string& text) { return Le32(1) + Le32(0) + Le32(uint32_t(text.size())) + text; }

// Holds both kinds of value, among the system values and in the value store, so the layout and the
// round trip are tried on integers and on strings.
CScriptFlags SmallStore() {
  CScriptFlags store;
  store.name = "a.mes";
  store.systemValues[55] = CScriptValue(0x80);
  store.systemValues[3] = CScriptValue(std::string("sys"));
  store.byteFlags = {1, 2};
  store.wordFlags = {0x1234};
  store.values = {CScriptValue(-2), CScriptValue(std::string("xy"))};
  store.raw = {9};
  return store;
}

// The sizes are asserted before the loops index both stores. A failed assertion leaves only this
// helper, and the calling test goes on.
void ExpectSameStore(const CScriptFlags& a, const CScriptFlags& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.byteFlags, b.byteFlags);
  EXPECT_EQ(a.wordFlags, b.wordFlags);
  EXPECT_EQ(a.raw, b.raw);
  ASSERT_EQ(a.systemValues.size(), b.systemValues.size());
  ASSERT_EQ(a.values.size(), b.values.size());
  for (size_t i = 0; i < a.systemValues.size(); ++i) {
    // Equal answers with a script value, whose integer is nonzero when the two match.
    EXPECT_TRUE(a.systemValues[i].Equal(b.systemValues[i]).integer) << "system value " << i;
  }
  for (size_t i = 0; i < a.values.size(); ++i) EXPECT_TRUE(a.values[i].Equal(b.values[i]).integer) << "value " << i;
}

}  // namespace

TEST(FlagFile, SmallStoreHasTheGoldenBytes) {
  // The name fills a fixed field of 260 bytes, here 5 characters and 255 zeros, and the count of
  // system values follows at offset 260.
  std::string expected = "a.mes" + std::string(255, '\0') + Le32(56);
  for (int i = 0; i < 56; ++i) expected += i == 3 ? TextValue("sys") : IntValue(i == 55 ? 0x80 : 0);
  // Byte flags, word flags, values and raw bytes follow in this order, each behind its own 32-bit
  // count. The explicit string lengths state how many bytes each literal adds.
  expected += Le32(2) + std::string("\x01\x02", 2);
  expected += Le32(1) + std::string("\x34\x12", 2);
  expected += Le32(2) + IntValue(-2) + TextValue("xy");
  expected += Le32(1) + std::string("\x09", 1);
  EXPECT_EQ(SmallStore().Serialize(), Bytes(expected));
}

TEST(FlagFile, StoresComeBackWhole) {
  CScriptFlags empty;  // every store empty, 56 system values
  CScriptFlags fullName = SmallStore();
  // A name of exactly 260 bytes fills the field and leaves no room for a terminating zero, so
  // loading must stop at the field's end.
  fullName.name = std::string(260, 'n');
  for (const CScriptFlags& store : {SmallStore(), empty, fullName}) {
    CScriptFlags loaded;
    loaded.byteFlags = {7, 7, 7};  // loading takes the file's sizes
    ASSERT_TRUE(loaded.Deserialize(store.Serialize()));
    ExpectSameStore(loaded, store);
  }
}

TEST(FlagFile, LongerNameIsCutTo260Bytes) {
  CScriptFlags store = SmallStore();
  // 262 characters: the field keeps the 259 n's and the x, and drops "yz". The total size stays
  // that of any other name, since the field is fixed.
  store.name = std::string(259, 'n') + "xyz";
  const std::vector<uint8_t> bytes = store.Serialize();
  EXPECT_EQ(bytes.size(), SmallStore().Serialize().size());
  CScriptFlags loaded;
  ASSERT_TRUE(loaded.Deserialize(bytes));
  EXPECT_EQ(loaded.name, std::string(259, 'n') + "x");
}

TEST(FlagFile, TruncatedOrDamagedFileLeavesTheStoreAlone) {
  const std::vector<uint8_t> good = SmallStore().Serialize();
  std::vector<std::vector<uint8_t>> damaged;
  // Every proper prefix of a good file, from no bytes at all to one byte short.
  for (size_t size = 0; size < good.size(); ++size) damaged.emplace_back(good.begin(), good.begin() + size);
  // 264 bytes of name and count, 55 integer system values of 12 bytes and the string "sys" with 15
  // put the byte flag count at offset 939.
  const size_t byteCount = 264 + 55 * 12 + 15;  // after the system values
  // A count of 3 instead of 2 swallows the first byte of the word flag count, so the next count is
  // read as 00 00 00 34, or 0x34000000, far more than the file holds. 0xFFFFFFFF is too large at
  // once.
  for (uint32_t count : {3u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> bytes = good;
    std::memcpy(&bytes[byteCount], &count, 4);
    damaged.push_back(bytes);
  }
  std::vector<uint8_t> fewSystemValues = good;
  // Offset 260 is the low byte of the system value count, which turns 56 into 55.
  fewSystemValues[260] = 55;
  damaged.push_back(fewSystemValues);

  for (const std::vector<uint8_t>& bytes : damaged) {
    CScriptFlags store = SmallStore();
    // The bytes carry the name "a.mes", so a name stored before the damage was noticed would show
    // up here.
    store.name = "kept";
    EXPECT_FALSE(store.Deserialize(bytes)) << bytes.size() << " bytes";
    EXPECT_EQ(store.name, "kept");
    EXPECT_EQ(store.byteFlags, (U8{1, 2}));
  }
}

TEST(FlagFile, StatusBitsKeepTheOthers) {
  CScriptFlags store;
  // System value 55 holds the status bits. Setting bits on a string turns it into an integer that
  // starts from 0: 0x280 after the set, 0x200 after the clear.
  store.systemValues[55] = CScriptValue(std::string("s"));
  store.SetStatusBits(0x80 | 0x200);
  store.ClearStatusBits(0x80);
  EXPECT_EQ(store.GetStatus(), 0x200u);
  EXPECT_EQ(store.systemValues[55].type, CScriptValue::kInteger);
  EXPECT_TRUE(store.TestStatus(0x200));
  EXPECT_FALSE(store.TestStatus(0x80));
}

// Runs library 14 against a real save folder. The document member registers itself before SetUp
// runs and unregisters after TearDown.
class FlagLibrary : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    messages_.clear();  // the missing game information; these tests need only the save folder
    RegisterFlagAndSaveLibraries();
  }
  void TearDown() override {
    // Removes the error source a test may have installed, so that it does not outlast the test.
    platform::SetFileErrorSource(nullptr);
    AppFixture::TearDown();
  }
  // Arguments are given in the order the function pops them. A control code thrown by the function
  // passes through to the test.
  void Call(int32_t function, std::initializer_list<int32_t> popped) {
    ASSERT_TRUE(document_.CallLibrary(14, function, popped));
  }
  // A flag file as a slot saved before the ledger has it.
  void WriteFlagFile(uint32_t number, const CScriptFlags& store) {
    const std::vector<uint8_t> bytes = store.Serialize();
    WriteHostFile(FlagPath(number), std::string(bytes.begin(), bytes.end()));
    ForgetSlotLedger();
  }
  CScriptFlags ReadFlagFile(uint32_t number) {
    const std::string bytes = ReadHostFile(FlagPath(number));
    CScriptFlags store;
    // A file that cannot be read fails the test here and yields a default store, because a failed
    // Deserialize changes nothing.
    EXPECT_TRUE(store.Deserialize(Bytes(bytes)));
    return store;
  }
  std::string FlagPath(uint32_t number) {
    // Four letters, at most ten digits and the terminator need 15 bytes, so any 32-bit number
    // fits. Number 4 gives FLAG004.
    char name[16];
    std::snprintf(name, sizeof name, "FLAG%03u", number);
    return SaveFile(name);
  }
  // A file of four elements in every store: 10.., 100.., 20.., 30..
  CScriptFlags FileStore() {
    CScriptFlags store;
    store.name = "file.mes";
    store.byteFlags = {10, 11, 12, 13};
    store.wordFlags = {100, 101, 102, 103};
    store.raw = {20, 21, 22, 23};
    // The values are the strings "30" to "33", which tells a loaded entry from the integer zeros
    // of a resized document.
    for (int i = 0; i < 4; ++i) store.values.emplace_back(std::to_string(30 + i));
    return store;
  }
  // The document's stores: six zero elements each.
  void SizeDocument() { Call(0, {6, 6, 6, 6}); }

  FakeScriptDocument document_;
};

TEST_F(FlagLibrary, ResizeKeepsEntriesAndRefusesBadSizes) {
  document_.flags.byteFlags = {5};
  document_.flags.values = {CScriptValue(std::string("v"))};
  // The first size, 3, goes to the byte flags and the third, 4, to the raw bytes; word flags and
  // values get 2 each. Old entries stay in front and new ones are zero.
  Call(0, {3, 2, 4, 2});
  EXPECT_EQ(document_.flags.byteFlags, (U8{5, 0, 0}));
  EXPECT_EQ(document_.flags.wordFlags, (U16{0, 0}));
  EXPECT_EQ(document_.flags.raw.size(), 4u);
  ASSERT_EQ(document_.flags.values.size(), 2u);
  EXPECT_EQ(document_.flags.values[0].text, "v");
  EXPECT_TRUE(messages_.empty());

  // One bad size refuses the whole call: the valid sizes beside it are not applied either, and
  // each call reports once.
  for (auto sizes : {std::initializer_list<int32_t>{-1, 2, 4, 2}, {3, 2, 4, 0x7FFFFFFF}}) {
    Call(0, sizes);
    EXPECT_EQ(document_.flags.byteFlags.size(), 3u);
    EXPECT_EQ(document_.flags.values.size(), 2u);
  }
  EXPECT_EQ(messages_.size(), 2u);
  // Refused calls must pop their arguments too, or the leftovers would be taken by the next call.
  EXPECT_EQ(document_.engine.GetStackSize(), 0u);
}

TEST_F(FlagLibrary, WholeStoreWrittenAndReadBack) {
  document_.flags = SmallStore();
  Call(2, {4});
  EXPECT_EQ(Bytes(ReadHostFile(FlagPath(4))), SmallStore().Serialize());

  document_.flags = CScriptFlags();
  Call(12, {4});
  ExpectSameStore(document_.flags, SmallStore());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FlagLibrary, MissingOrDamagedFileIsReportedAndChangesNothing) {
  document_.flags = SmallStore();
  Call(12, {7});
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(Contains(messages_[0], "FLAG007 が存在しません"));

  // Five bytes do not even fill the name field, so the file exists but cannot be loaded, which has
  // a message of its own.
  WriteHostFile(FlagPath(7), "short");
  Call(12, {7});
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_TRUE(Contains(messages_[1], "FLAG007 を読み込めません"));
  ExpectSameStore(document_.flags, SmallStore());
}

TEST_F(FlagLibrary, FileThatCannotBeCreatedIsReportedWithTheSystemText) {
  WriteFlagFile(2, FileStore());
  // Only opening for writing fails; 0 lets the other operations proceed. The refused save must
  // leave the old file whole, and the message carries the system's text on its second line.
  platform::SetFileErrorSource([](platform::FileOp op, const std::string&) -> uint32_t {
    return op == platform::FileOp::OpenWrite ? uint32_t{platform::kErrorAccessDenied} : 0u;
  });
  Call(2, {2});
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(Contains(messages_[0], "FLAG002 が作成出来ません。\nアクセスが拒否されました。"));
  ExpectSameStore(ReadFlagFile(2), FileStore());
}

TEST_F(FlagLibrary, LoadGameOpensTheSavedScriptAndRebuildsTheStack) {
  WriteFlagFile(3, FileStore());
  // A successful load ends by throwing a control code, so the call does not return. The function
  // itself only opens the saved script; RestoreScriptStack is not among the recorded calls, as
  // that is left to whoever catches the code.
  try {
    Call(1, {3});
    FAIL() << "no control code";
  } catch (const tagDOCUMENT_CODE& code) {
    EXPECT_EQ(code.code, tagDOCUMENT_CODE::kRestoreScriptStack);
  }
  EXPECT_EQ(document_.calls, std::vector<std::string>{"OpenCurrentScript:file.mes"});
  EXPECT_EQ(document_.flags.byteFlags, (U8{10, 11, 12, 13}));

  Call(1, {9});  // missing: reported, and the game goes on where it is
  EXPECT_EQ(document_.calls.size(), 1u);
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(FlagLibrary, RangesLoadIntoEachStore) {
  WriteFlagFile(1, FileStore());
  SizeDocument();
  // File 1, start 1, count 2: entries 1 and 2 go to the same indices in the document, and its
  // other entries keep their zeros.
  for (int32_t function : {3, 4, 5, 6}) Call(function, {1, 1, 2});
  const CScriptFlags& flags = document_.flags;
  EXPECT_EQ(flags.byteFlags, (U8{0, 11, 12, 0, 0, 0}));
  EXPECT_EQ(flags.wordFlags, (U16{0, 101, 102, 0, 0, 0}));
  EXPECT_EQ(flags.raw, (U8{0, 21, 22, 0, 0, 0}));
  EXPECT_EQ(flags.values[2].text, "32");
  EXPECT_EQ(flags.values[3].type, CScriptValue::kInteger);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FlagLibrary, RangesSaveFromEachStore) {
  WriteFlagFile(1, FileStore());
  SizeDocument();
  CScriptFlags& flags = document_.flags;
  flags.byteFlags[2] = 1;
  flags.wordFlags[2] = 2;
  flags.raw[2] = 3;
  flags.values[2] = CScriptValue(4);
  // File 1, start 2, count 1: only entry 2 of each store in the file is replaced, and the file's
  // name and other entries survive.
  for (int32_t function : {7, 8, 9, 10}) Call(function, {1, 2, 1});
  const CScriptFlags file = ReadFlagFile(1);
  EXPECT_EQ(file.byteFlags, (U8{10, 11, 1, 13}));
  EXPECT_EQ(file.wordFlags, (U16{100, 101, 2, 103}));
  EXPECT_EQ(file.raw, (U8{20, 21, 3, 23}));
  EXPECT_EQ(file.values[2].integer, 4);
  EXPECT_EQ(file.values[1].text, "31");
  EXPECT_EQ(file.name, "file.mes");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FlagLibrary, RangesOutsideEitherStoreStopAtTheFirstMissingIndex) {
  // The file holds four byte flags, the document six.
  struct Case {
    int32_t start, count;
    std::vector<uint8_t> loaded;  // the document's byte flags after the load
    bool refused;                 // a message, and the save writes nothing
  };
  // A load copies entry by entry until an index is missing: 3, 3 copies index 3 and stops at 4,
  // which the file lacks. From -1 nothing is copied, though index 0 would be valid. With
  // 0x7FFFFFFF the sum of start and count does not fit in 32 signed bits.
  const Case cases[] = {
      {0, 4, {10, 11, 12, 13, 0, 0}, false}, {2, 0, {0, 0, 0, 0, 0, 0}, false},
      {-1, 2, {0, 0, 0, 0, 0, 0}, true},     {3, 3, {0, 0, 0, 13, 0, 0}, true},  // past the file's store
      {5, 2, {0, 0, 0, 0, 0, 0}, true},      {0x7FFFFFFF, 2, {0, 0, 0, 0, 0, 0}, true},
  };
  WriteFlagFile(1, FileStore());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ", " << c.count);
    messages_.clear();
    document_.flags.byteFlags.assign(6, 0);
    Call(3, {1, c.start, c.count});
    EXPECT_EQ(document_.flags.byteFlags, c.loaded);

    document_.flags.byteFlags.assign(6, 99);
    // Unlike the load, a save that leaves the range writes nothing at all, not even the entries
    // before the missing index.
    Call(7, {1, c.start, c.count});
    const bool written = ReadFlagFile(1).byteFlags != FileStore().byteFlags;
    EXPECT_EQ(written, !c.refused && c.count > 0);
    EXPECT_EQ(messages_.size(), c.refused ? 2u : 0u);
    if (c.refused) {
      EXPECT_TRUE(Contains(messages_[0], "フラグバッファを超えて読み込もうとしています"));
    }
    // An accepted save has put 99s in the file, so the next case needs a fresh one.
    WriteFlagFile(1, FileStore());
  }
}

TEST_F(FlagLibrary, RangesFromAMissingFileReportItOnce) {
  SizeDocument();
  Call(3, {5, 0, 2});
  Call(7, {5, 0, 2});
  EXPECT_EQ(messages_.size(), 2u);
  for (const std::string& message : messages_) EXPECT_TRUE(Contains(message, "FLAG005 が存在しません"));
  // Saving a range changes an existing file and does not create one.
  EXPECT_FALSE(HostFileExists(FlagPath(5)));
}

TEST_F(FlagLibrary, SharedFlagsMergeOnlyFromIndex1000) {
  CScriptFlags file = FileStore();
  file.byteFlags.assign(1003, 0);
  file.byteFlags[5] = 1;
  file.byteFlags[1000] = 3;
  file.byteFlags[1001] = 8;
  WriteFlagFile(1, file);
  document_.flags.byteFlags.assign(1002, 0);
  document_.flags.byteFlags[5] = 9;
  document_.flags.byteFlags[1000] = 7;
  document_.flags.byteFlags[1001] = 2;
  // From index 1000 on, the larger flag wins: 7 over 3 at 1000, and the file's 8 over 2 at 1001.
  // Index 5 keeps the file's 1 despite the document's 9, and the file's extra entry 1002 remains.
  Call(11, {1});
  const CScriptFlags merged = ReadFlagFile(1);
  EXPECT_EQ(merged.byteFlags[5], 1);
  EXPECT_EQ(merged.byteFlags[1000], 7);
  EXPECT_EQ(merged.byteFlags[1001], 8);
  EXPECT_EQ(merged.byteFlags.size(), 1003u);
  EXPECT_EQ(merged.wordFlags, file.wordFlags);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FlagLibrary, SharedMergeRefusesAMissingOrShorterFile) {
  document_.flags.byteFlags.assign(1002, 5);
  Call(11, {1});
  EXPECT_FALSE(HostFileExists(FlagPath(1)));

  // The document's flags reach index 1001 but the file's end at 3, so the merge is refused and the
  // file stays as it was.
  WriteFlagFile(1, FileStore());  // four byte flags
  Call(11, {1});
  ExpectSameStore(ReadFlagFile(1), FileStore());
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_TRUE(Contains(messages_[1], "フラグバッファを超えて書き込みを行おうとしています"));
}

TEST_F(FlagLibrary, BaseMergeRaisesEveryByteFlagOrRefusesALongerFile) {
  // Overrides only Execute, so the calls below reach the SaveFlagFile that IFuncFlag itself
  // provides.
  struct BaseFlag : IFuncFlag {
    void Execute(CScript*) override {}
  };
  WriteFlagFile(1, FileStore());
  // The larger flag wins at each index of the file: 10, 50, 12, 50. The document's fifth flag has
  // no place in the file and is dropped without a message.
  document_.flags.byteFlags = {0, 50, 0, 50, 50};
  EXPECT_EQ(BaseFlag().SaveFlagFile(1), 1);
  EXPECT_EQ(ReadFlagFile(1).byteFlags, (U8{10, 50, 12, 50}));

  // Three flags cannot cover the file's four, so the call returns 0, reports once and leaves the
  // file alone.
  document_.flags.byteFlags = {99, 99, 99};
  EXPECT_EQ(BaseFlag().SaveFlagFile(1), 0);
  EXPECT_EQ(ReadFlagFile(1).byteFlags, (U8{10, 50, 12, 50}));
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(FlagLibrary, ClearAllKeepsStringsAndSystemValues) {
  document_.flags = SmallStore();
  Call(13, {});
  const CScriptFlags& flags = document_.flags;
  EXPECT_EQ(flags.byteFlags, (U8{0, 0}));
  EXPECT_EQ(flags.wordFlags, (U16{0}));
  EXPECT_EQ(flags.raw, (U8{0}));
  EXPECT_EQ(flags.values[0].integer, 0);
  // Clearing makes a string value an integer but leaves its text in place.
  EXPECT_EQ(flags.values[1].type, CScriptValue::kInteger);
  EXPECT_EQ(flags.values[1].text, "xy");
  EXPECT_EQ(flags.systemValues.size(), 56u);
  EXPECT_EQ(flags.systemValues[55].integer, 0x80);
  EXPECT_EQ(flags.name, "a.mes");
}

TEST_F(FlagLibrary, FillBytesWithinTheByteFlagsOnly) {
  struct Case {
    int32_t start, end;
    std::vector<uint8_t> after;
    bool refused;
  };
  // The end is exclusive, so 1, 3 fills indices 1 and 2, and an end at or before the start fills
  // nothing without a message. A range that leaves the store is refused whole: 2, 5 does not touch
  // indices 2 and 3.
  const Case cases[] = {
      {1, 3, {0, 7, 7, 0}, false}, {2, 2, {0, 0, 0, 0}, false}, {3, 1, {0, 0, 0, 0}, false},
      {-1, 2, {0, 0, 0, 0}, true}, {2, 5, {0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    messages_.clear();
    document_.flags.byteFlags.assign(4, 0);
    // Only the low byte of the fill value is stored: 0x107 becomes 7.
    Call(14, {c.start, c.end, 0x107});
    EXPECT_EQ(document_.flags.byteFlags, c.after) << c.start << ".." << c.end;
    EXPECT_EQ(messages_.size(), c.refused ? 1u : 0u) << c.start << ".." << c.end;
  }
}
