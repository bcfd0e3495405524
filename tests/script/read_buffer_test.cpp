/*
 * Checks the record of messages already read, one bit for each message number, through calls to
 * script library 24 and through the file onemes.dat. Call 0 has to size the record before it can
 * be loaded or written; after that, calls 4 and 5 mark and ask single numbers, and calls 2 and 3
 * move the raw bytes from and to the file. Problems arrive as texts in messages_, which the
 * fixture empties once the application is loaded, so tests can compare the whole list.
 */
#include "script/read_buffer.h"

#include <gtest/gtest.h>

#include <climits>

#include "fake_script_document.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "script/func_backlog.h"
#include "support/app_fixture.h"

namespace {

constexpr int32_t kOneMes = 24;
using Bytes = std::vector<uint8_t>;

class ReadRecordTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    RegisterHistoryAndReadLibraries();
    LoadApp();
    messages_.clear();  // the settings' complaint about the missing game-file information
    doc_.engine.Init();
    script_.LoadBytes(Bytes(8, 0), "scene.mes");
    script_.SetLine(7);
    doc_.currentScript = &script_;
  }
  void TearDown() override {
    // The error source is set for the whole platform layer, so one left behind by a test that
    // stopped early would reach the next test.
    platform::SetFileErrorSource(nullptr);
    AppFixture::TearDown();
  }

  Bytes& Record() { return doc_.engine.GetReadBuffer()->Bytes(); }
  void Call(int32_t function, std::initializer_list<int32_t> popped = {}) {
    ASSERT_TRUE(doc_.CallLibrary(kOneMes, function, popped));
  }
  int32_t Ask(int32_t function, std::initializer_list<int32_t> popped) {
    const size_t depth = doc_.engine.GetStackSize();
    EXPECT_TRUE(doc_.CallLibrary(kOneMes, function, popped));
    EXPECT_EQ(doc_.engine.GetStackSize(), depth + 1);
    return doc_.engine.Pop().integer;
  }
  std::string FileName() const { return SaveFile("onemes.dat"); }

  FakeScriptDocument doc_;
  CScript script_;
};

TEST_F(ReadRecordTest, MessageNIsBitSevenMinusNModEightOfByteNDivEight) {
  Call(0, {16});
  struct Case {
    int32_t n;
    size_t byte;
    // For n = 9 the byte is 9 / 8 = 1 and the bit 7 - 9 % 8 = 6, hence the mask 0x40.
    uint8_t mask;
  } const cases[] = {{0, 0, 0x80}, {7, 0, 0x01}, {9, 1, 0x40}, {15, 1, 0x01}};
  for (const Case& c : cases) {
    // Call 1 zeroes the bytes but keeps the size, so each case sees only its own bit.
    Call(1);
    Call(4, {c.n});
    Bytes expected(2, 0);
    expected[c.byte] = c.mask;
    EXPECT_EQ(Record(), expected) << c.n;
    EXPECT_EQ(Ask(5, {c.n}), 1) << c.n;
    // n ^ 1 is the neighbour in the same byte, 9 giving 8, so a test of the whole byte would be
    // noticed.
    EXPECT_EQ(Ask(5, {c.n ^ 1}), 0) << c.n;
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ReadRecordTest, SizeIsCountPlusSevenDivEightAndKeptBytesStay) {
  struct Case {
    int32_t count;
    // The order of the rows matters, as each resizes what the one before left. 9 gives 16 / 8 = 2.
    // For -16 the sum is -9 / 8 = -1, and the 2 expected equals the size from the row before; -1
    // gives 6 / 8 = 0.
    size_t size;
  } const cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {-16, 2}, {64, 8}, {-1, 0}};
  for (const Case& c : cases) {
    Call(0, {c.count});
    ASSERT_EQ(Record().size(), c.size) << c.count;
    // Byte 0 is left out because it carries the 0xA5; bytes gained by growing must be 0.
    for (size_t i = 1; i < Record().size(); ++i) EXPECT_EQ(Record()[i], 0) << c.count;
    if (!Record().empty()) {
      EXPECT_EQ(Record()[0], 0xA5) << c.count;
    } else {
      Record().push_back(0xA5);  // the next size that holds byte 0 must keep it
    }
  }
}

TEST_F(ReadRecordTest, NegativeNumbersCountAsReadAndAreNeverMarked) {
  Call(0, {8});
  Call(4, {-1});
  // INT32_MIN has no positive counterpart in int32_t, so code that negated the number would go
  // wrong here.
  Call(4, {INT32_MIN});
  EXPECT_EQ(Record(), Bytes{0});
  EXPECT_EQ(Ask(5, {-1}), 1);
  EXPECT_EQ(Ask(5, {INT32_MIN}), 1);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ReadRecordTest, NumbersBeyondTheRecordShowWhereAndChangeNothing) {
  // Sixteen messages are numbers 0 to 15, which makes 16 the first one beyond.
  Call(0, {16});
  Call(4, {16});
  EXPECT_EQ(Record(), Bytes(2, 0));
  EXPECT_EQ(Ask(5, {16}), 0);
  // The texts are compared exactly, spacing included: the first has its double space before
  // "line", the second before "adv".
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "既読バッファを超えて登録しようとしています。 n = 16 adv = scene.mes  line = 7",
                           "既読バッファを超えてチェックしようとしています。 n = 16  adv = scene.mes line = 7",
                       }));

  // A name of 2000 characters makes the text far longer than the limit of 1023 bytes.
  script_.LoadBytes(Bytes(8, 0), std::string(2000, 'x'));
  Call(4, {16});
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_EQ(platform::Sjis(messages_.back()).size(), 1023u);  // cut in the engine's encoding
}

TEST_F(ReadRecordTest, FileHoldsTheBytesAndLoadsOnlyWhatBothHave) {
  Call(0, {16});
  Call(4, {0});
  Call(4, {9});
  Call(3);
  // Number 0 sets 0x80 in byte 0 and number 9 sets 0x40 in byte 1; the file holds these two bytes
  // and no header.
  EXPECT_EQ(ReadHostFile(FileName()), std::string("\x80\x40", 2));

  // A larger record than the file: the bytes past the file stay.
  Call(0, {32});
  Record() = {0, 0, 0x11, 0x22};
  Call(2);
  EXPECT_EQ(Record(), (Bytes{0x80, 0x40, 0x11, 0x22}));

  // A smaller one: only its size is read.
  Call(0, {8});
  // Shrinking kept the 0x80 in byte 0, so it is cleared first; the 0x80 found afterwards must come
  // from the file.
  Call(1);
  Call(2);
  EXPECT_EQ(Record(), Bytes{0x80});
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ReadRecordTest, FileProblemsAreScriptErrors) {
  const std::string where = "scene.mes(7)\n";
  // Without a record both directions fail with the same text, before any question of the file
  // arises.
  Call(2);
  Call(3);
  EXPECT_EQ(messages_, (std::vector<std::string>(2, where + "既読バッファが作成されていません")));
  messages_.clear();

  Call(0, {8});
  Call(2);
  EXPECT_EQ(messages_, std::vector<std::string>{where + FileName() + " が存在しません"});
  messages_.clear();

  WriteHostFile(FileName(), "\x01");
  Call(4, {0});
  // Only the rename fails. The new contents go to another name first, so the old file must
  // survive: 01 and not the record's 80.
  platform::SetFileErrorSource([](platform::FileOp op, const std::string&) -> uint32_t {
    return op == platform::FileOp::Rename ? static_cast<uint32_t>(platform::kErrorAccessDenied) : 0u;
  });
  Call(3);
  EXPECT_EQ(messages_, std::vector<std::string>{where + FileName() +
                                                " が作成出来ません。\nアクセスが拒否されました。"});
  EXPECT_EQ(ReadHostFile(FileName()), "\x01");
}

// A file that is there but cannot be written or read is told with the system's reason, in the
// form of the other files' failures; the record keeps what it held.
TEST_F(ReadRecordTest, FileFailuresTellTheSystemsReason) {
  const std::string where = "scene.mes(7)\n";
  const struct {
    int32_t function;
    platform::FileOp op;
    uint32_t error;
    const char* message;
  } cases[] = {
      {3, platform::FileOp::OpenWrite, platform::kErrorAccessDenied, " が作成出来ません。\nアクセスが拒否されました。"},
      {3, platform::FileOp::Write, platform::kErrorDiskFull,
       " が作成出来ません。\nディスクに十分な空き領域がありません。"},
      {3, platform::FileOp::Sync, platform::kErrorGenFailure,
       " が作成出来ません。\nシステムに接続されたデバイスが機能していません。"},
      {2, platform::FileOp::OpenRead, platform::kErrorSharingViolation,
       " を読み込めません。\nプロセスはファイルにアクセスできません。別のプロセスが使用中です。"},
      {2, platform::FileOp::Read, platform::kErrorGenFailure,
       " を読み込めません。\nシステムに接続されたデバイスが機能していません。"},
  };
  Call(0, {16});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    WriteHostFile(FileName(), std::string("\x80\x40", 2));
    // The record differs from the file in both bytes, so a partly done load or write would show in
    // one of the last two checks.
    Record() = {0x11, 0x22};
    messages_.clear();
    platform::SetFileErrorSource(
        [&c](platform::FileOp op, const std::string&) -> uint32_t { return op == c.op ? c.error : 0u; });
    Call(c.function);
    // The lambda refers to c and would also act on the check's own file reading, so it is removed
    // right after the call.
    platform::SetFileErrorSource(nullptr);
    EXPECT_EQ(messages_, std::vector<std::string>{where + FileName() + c.message});
    EXPECT_EQ(ReadHostFile(FileName()), std::string("\x80\x40", 2));
    EXPECT_EQ(Record(), (Bytes{0x11, 0x22}));
  }
}

}  // namespace
