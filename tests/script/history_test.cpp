#include "script/history.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "fake_script_document.h"
#include "frame/exceptions.h"
#include "frame/user_config.h"
#include "script/func_backlog.h"
#include "script/func_flag.h"
#include "support/app_fixture.h"

namespace {

constexpr int32_t kBackLog = 22;
using Bytes = std::vector<uint8_t>;

class HistoryTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    RegisterHistoryAndReadLibraries();
    doc_.engine.Init();
    script_.LoadBytes(Bytes(8, 0), "test.mes");
    script_.SetLine(12);
    doc_.currentScript = &script_;
    doc_.flags.SetStatusBits(CScriptFlags::kStatusRecording);
  }

  CHistoryBuffer& History() { return *doc_.engine.GetHistory(); }
  // A failed ASSERT_TRUE leaves just this helper, so the test that called it still goes on.
  void Call(int32_t function, std::initializer_list<int32_t> popped = {}) {
    ASSERT_TRUE(doc_.CallLibrary(kBackLog, function, popped));
  }
  // The depth is taken before the arguments are handed over, so depth + 1 afterwards means that
  // they were consumed and one answer was left, which the Pop takes off again.
  int32_t Ask(int32_t function, std::initializer_list<int32_t> popped = {}) {
    const size_t depth = doc_.engine.GetStackSize();
    EXPECT_TRUE(doc_.CallLibrary(kBackLog, function, popped));
    EXPECT_EQ(doc_.engine.GetStackSize(), depth + 1);
    return doc_.engine.Pop().integer;
  }
  // One message as the interpreter records it: begin, its bytes, end.
  void Message(std::initializer_list<uint8_t> bytes) {
    Call(2);
    // The bytes bypass the library and go straight into the current entry, so call 2 has to come
    // first.
    for (uint8_t byte : bytes) History().GetCurrentEntry()->AppendByte(byte);
    Call(3);
  }

  FakeScriptDocument doc_;
  CScript script_;
};

TEST(HistoryEntryTest, AppendsKeepOneTrailingZero) {
  CHistoryEntry entry;
  entry.AppendByte(0x41);
  EXPECT_EQ(entry.code, (Bytes{0x41, 0}));
  entry.AppendByte(0x42);
  // An appended 0 counts as a byte of the code, so the closing zero follows it: 41 42 00 00.
  entry.AppendByte(0);
  EXPECT_EQ(entry.code, (Bytes{0x41, 0x42, 0, 0}));
  entry.AppendTextByte(0x1C);
  entry.AppendTextByte(0x01);
  EXPECT_EQ(entry.text, (Bytes{0x1C, 0x01, 0}));
  // The explicit length 5 puts the zero inside the string; the name ends there and "cd" is
  // dropped.
  entry.SetName(std::string("ab\0cd", 5));
  EXPECT_EQ(entry.name, "ab");
}

TEST_F(HistoryTest, FullRingDropsTheOldestMessage) {
  Call(0, {3});
  Message({1});
  Message({2});
  Message({3});
  // The fourth begin finds all three places used: message 1 goes, 2 and 3 move down to places 0
  // and 1, and the new, still empty entry takes place 2.
  Call(2);
  EXPECT_EQ(History().GetEntryCount(), 3);
  EXPECT_EQ(History().GetCurrentIndex(), 2);
  // Two zeros end a closed code: call 3 appends a 0, and AppendByte keeps its own behind that.
  EXPECT_EQ(History().GetEntry(0)->code, (Bytes{2, 0, 0}));
  EXPECT_EQ(History().GetEntry(1)->code, (Bytes{3, 0, 0}));
  EXPECT_TRUE(History().GetEntry(2)->code.empty());
}

TEST_F(HistoryTest, BeginKeepsTheOpenEntryAndEndWithoutOneAppendsNothing) {
  Call(0, {3});
  Call(3);
  EXPECT_TRUE(History().GetEntry(0)->code.empty());
  // An index of -1 means that no entry is current, although three exist.
  EXPECT_EQ(History().GetCurrentIndex(), -1);

  Call(2);
  Call(2);
  EXPECT_EQ(History().GetCurrentIndex(), 0);
  EXPECT_EQ(doc_.calls, std::vector<std::string>{"StoreScriptStack:other"});  // one snapshot
  Call(3);
  EXPECT_FALSE(doc_.flags.TestStatus(CScriptFlags::kStatusEntryOpen));
  Call(3);
  // The first call 3 gave {0, 0}; had the second one appended too, this would be {0, 0, 0}.
  EXPECT_EQ(History().GetEntry(0)->code, (Bytes{0, 0}));
}

TEST_F(HistoryTest, NothingHappensWhileRecordingIsOff) {
  Call(0, {3});
  // The bit is cleared after the entries are made, so a missing ring cannot be why call 2 does
  // nothing.
  doc_.flags.ClearStatusBits(CScriptFlags::kStatusRecording);
  Call(2);
  EXPECT_EQ(History().GetCurrentIndex(), -1);
  EXPECT_FALSE(doc_.flags.TestStatus(CScriptFlags::kStatusEntryOpen));
}

TEST_F(HistoryTest, BeginWithoutEntriesIsAScriptError) {
  Call(2);
  // The error text starts with the script's name and its line in parentheses, both set in the
  // fixture.
  EXPECT_EQ(messages_, std::vector<std::string>{"test.mes(12)\n履歴バッファが作成されていません"});
  EXPECT_FALSE(doc_.flags.TestStatus(CScriptFlags::kStatusEntryOpen));
}

TEST_F(HistoryTest, SnapshotIsTakenWithTheSnapshotBitAndWithoutTheOpenBit) {
  doc_.saveData.Set(SaveDataRecord{1, 2, {CScriptValue(7)}});
  doc_.flags.byteFlags = {5};
  Call(0, {2});
  Call(2);
  const CHistoryEntry& entry = *History().GetCurrentEntry();
  // The two status words differ on purpose of the test: the copy has the snapshot bit and no open
  // bit, the live flags the reverse. A restore puts the copy's status back.
  EXPECT_EQ(entry.flags.GetStatus(), CScriptFlags::kStatusRecording | CScriptFlags::kStatusSnapshot);
  EXPECT_EQ(doc_.flags.GetStatus(), CScriptFlags::kStatusRecording | CScriptFlags::kStatusEntryOpen);
  EXPECT_EQ(entry.flags.byteFlags, Bytes{5});
  // Find takes the record's two leading numbers in reverse order: {1, 2} is found as (2, 1).
  ASSERT_NE(entry.saveData.Find(2, 1), nullptr);
  EXPECT_EQ(entry.saveData.Find(2, 1)->values.at(0).integer, 7);
  EXPECT_EQ(doc_.calls, std::vector<std::string>{"StoreScriptStack:other"});
}

TEST_F(HistoryTest, CountSkipsEmptyEntriesAndClearEmptiesThemButKeepsSnapshots) {
  doc_.saveData.Set(SaveDataRecord{1, 2, {}});
  Call(0, {4});
  Message({1});
  Message({2});
  History().GetEntry(0)->SetName("A");
  History().GetEntry(0)->mark = 1;
  EXPECT_EQ(Ask(4), 2);

  Call(1);
  EXPECT_EQ(Ask(4), 0);
  EXPECT_EQ(History().GetCurrentIndex(), -1);
  EXPECT_TRUE(History().GetEntry(0)->name.empty());
  EXPECT_EQ(History().GetEntry(0)->mark, 0u);
  // The save data copied by call 2 outlives the clear, unlike code, name and mark.
  EXPECT_NE(History().GetEntry(0)->saveData.Find(2, 1), nullptr);
}

TEST_F(HistoryTest, QueriesAnswerHandlesFromATableAndZeroOutsideTheRing) {
  Call(0, {3});
  Message({1});
  Message({2});
  History().GetEntry(0)->SetName("A");
  History().GetEntry(1)->mark = 1;

  const int32_t code0 = Ask(5, {0});
  const int32_t code1 = Ask(5, {1});
  const int32_t name0 = Ask(7, {0});
  // Codes and names draw on one numbering that starts at 1, which leaves 0 free to mean no handle.
  // The set leaves open which query got which number.
  EXPECT_EQ(std::set<int32_t>({code0, code1, name0}), std::set<int32_t>({1, 2, 3}));
  EXPECT_EQ(Ask(5, {0}), code0);  // asked again, the same number
  ASSERT_NE(History().ResolveCodeHandle(code1), nullptr);
  EXPECT_EQ(*History().ResolveCodeHandle(code1), (Bytes{2, 0, 0}));
  ASSERT_NE(History().ResolveNameHandle(name0), nullptr);
  EXPECT_EQ(*History().ResolveNameHandle(name0), "A");
  // A name's handle must not resolve as a code, even though the number itself is in use.
  EXPECT_EQ(History().ResolveCodeHandle(name0), nullptr);
  EXPECT_EQ(History().ResolveCodeHandle(0), nullptr);

  struct Case {
    // In this ring of three, entry 2 exists without code and entry 1 without a name, so both
    // answer 0 just as -1 and 3 do outside it. Function 6 gives the mark, which was set to 1 for
    // entry 1 alone.
    int32_t function, n, answer;
  } const cases[] = {
      {5, -1, 0}, {5, 2, 0}, {7, -1, 0}, {7, 1, 0}, {7, 3, 0}, {6, -1, 0}, {6, 0, 0}, {6, 1, 1}, {6, 3, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.function, {c.n}), c.answer) << c.function << " " << c.n;
}

TEST_F(HistoryTest, HandlesGoStaleWhenTheEntryIsClearedOrReplaced) {
  Call(0, {1});
  Message({1});
  History().GetEntry(0)->SetName("A");
  const int32_t code = Ask(5, {0});
  const int32_t name = Ask(7, {0});
  Message({2});  // the one-entry ring replaces its entry
  EXPECT_EQ(History().ResolveCodeHandle(code), nullptr);
  EXPECT_EQ(History().ResolveNameHandle(name), nullptr);
  const int32_t replaced = Ask(5, {0});
  // The new code gets a different number, so a script still holding the old one cannot reach the
  // wrong message.
  EXPECT_NE(replaced, code);
  EXPECT_EQ(*History().ResolveCodeHandle(replaced), (Bytes{2, 0, 0}));

  Call(1);
  EXPECT_EQ(History().ResolveCodeHandle(replaced), nullptr);
}

TEST_F(HistoryTest, RestorePointCarriesSharedFlagsOutKeepsThemAndRestartsFromTheSnapshot) {
  LoadApp();
  SetConfigInt("/Config/OneMes", 1);
  CScriptFlags file;
  file.byteFlags.assign(CScriptFlags::kSharedFlagStart + 1, 0);
  // The file starts with the shared flag at 0, so the 1 read back at the end has to come from the
  // restore.
  CFuncFlag().WriteFlagFile(0, &file);

  doc_.flags.byteFlags.assign(CScriptFlags::kSharedFlagStart + 1, 0);
  doc_.flags.byteFlags[5] = 9;
  doc_.saveData.Set(SaveDataRecord{1, 2, {}});
  Call(0, {2});
  // The snapshot is taken here, with flag 5 at 9 and record {1, 2}; the changes below touch only
  // the live state.
  Message({1});
  doc_.saveData.Set(SaveDataRecord{3, 4, {}});
  doc_.flags.byteFlags[5] = 1;
  doc_.flags.byteFlags[CScriptFlags::kSharedFlagStart] = 1;

  // Places 0 and 1 exist, so -1 and 2 lie just outside. They must return without throwing, as
  // nothing here would catch it.
  History().RestorePoint(-1);
  History().RestorePoint(2);
  EXPECT_NE(doc_.saveData.Find(4, 3), nullptr);  // other numbers do nothing

  try {
    History().RestorePoint(0);
    // Reached only if RestorePoint returns; a successful restore leaves by throwing the control
    // code.
    FAIL() << "no control code";
  } catch (const tagDOCUMENT_CODE& code) {
    EXPECT_EQ(code.code, tagDOCUMENT_CODE::kRestoreScriptStack);
  }
  EXPECT_EQ(doc_.saveData.Find(4, 3), nullptr);
  EXPECT_NE(doc_.saveData.Find(2, 1), nullptr);
  EXPECT_EQ(doc_.flags.byteFlags[5], 9);
  EXPECT_EQ(doc_.flags.byteFlags[CScriptFlags::kSharedFlagStart], 1);  // reached since: kept
  EXPECT_EQ(doc_.flags.GetStatus(), CScriptFlags::kStatusRecording | CScriptFlags::kStatusSnapshot);
  EXPECT_EQ(GetConfigInt("/Config/OneMes", -1), 0);
  ASSERT_TRUE(CFuncFlag().LoadFlagFile(0, &file));
  EXPECT_EQ(file.byteFlags[CScriptFlags::kSharedFlagStart], 1);
  // Flag 5 lies below kSharedFlagStart: it is 9 in the document again, but that value does not get
  // into the file.
  EXPECT_EQ(file.byteFlags[5], 0);
}

TEST_F(HistoryTest, CreateAddsEntriesAndRefusesAnImpossibleCount) {
  History().Create(0);
  History().Create(-5);
  EXPECT_EQ(History().GetEntryCount(), 0);
  History().Create(2);
  History().Create(1);
  EXPECT_EQ(History().GetEntryCount(), 3);
  // INT32_MAX more on top of 3 does not fit an int32_t count; the refusal leaves the three entries
  // in place.
  EXPECT_THROW(History().Create(INT32_MAX), CExecException);
  EXPECT_EQ(History().GetEntryCount(), 3);
}

}  // namespace
