// Expression sequence files: what the writer writes reads back the same, and the reader refuses
// every file whose counts, names or "next" indices do not hold, naming the record.
#include "meswnd/face_voice_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using face_voice::Problem;
using face_voice::Record;

// The third name stays empty so that an empty name field is written and read too. A next of -1
// ends the chain.
Record Pictures(const std::string& background, int32_t next = -1) {
  Record record;
  record.kind = face_voice::kPictures;
  record.next = next;
  record.pictures = {background, "over1.akb", ""};
  return record;
}

// The changeTo name is left unset, and the round trip expects it back as "". Position 3 is the
// highest accepted; the table of bad values below tries 4.
Record Character(uint32_t position) {
  Record record;
  record.kind = face_voice::kStandingCharacter;
  record.time = 300;
  record.position = position;
  record.scale = 80;
  record.picture = "ch_a.akb";
  record.expression = "ch_a_smile.akb";
  return record;
}

// The one helper that sets enabled, so the round trip has a record with an explicit 0 there.
Record Screen(std::vector<face_voice::LayerItem> items) {
  Record record;
  record.kind = face_voice::kScreenLayers;
  record.enabled = 0;
  record.time = 1000;
  record.screenImage = "bg01.akb";
  record.items = std::move(items);
  return record;
}

// The count is taken before the names are moved away; after the move the size of the list could
// not be relied on.
Record Emote(uint32_t kind, std::vector<std::string> files) {
  Record record;
  record.kind = kind;
  record.emote.count = static_cast<int32_t>(files.size());
  record.emote.id = 2;
  record.emote.face = 5;
  record.emote.chainMode = 4;
  record.files = std::move(files);
  return record;
}

// One record of every kind, chained 0 -> 2 -> 3.
std::vector<Record> EveryKind() {
  // The helper sets a count of 0 for the empty list, which is then replaced by kHide: a count of
  // -1 with no names.
  Record hide = Emote(face_voice::kWindowFace, {});
  hide.emote.count = face_voice::kHide;
  Record unknown;
  unknown.kind = 9;
  // The middle item has entry -1 and no image, so a negative index and an empty name both make the
  // round trip.
  Record screen = Screen({{0, 0, "layer_a.akb"}, {-1, 1, ""}, {6, 1, "layer_b.akb"}});
  screen.next = 3;
  // The order is part of the tests: the next values are indices into this list, and the byte
  // offsets computed below rest on the kinds standing in this order.
  return {Pictures("bg00.akb", 2),
          Character(3),
          screen,
          Emote(face_voice::kEmoteCharacter, {"girl.emo", "girl_face.emo"}),
          hide,
          unknown};
}

std::optional<std::vector<Record>> Parse(const std::vector<uint8_t>& bytes, Problem* problem = nullptr) {
  return face_voice::ParseSequence(bytes, problem);
}

// Lowest byte first, as the file stores its numbers: 1000 becomes E8 03 00 00. The offset must
// leave four bytes in the buffer.
void PutU32At(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

TEST(FaceVoiceFile, WhatIsWrittenReadsBackRecordForRecord) {
  const std::vector<Record> written = EveryKind();
  // Four bytes of record count, then a 16-byte header for each of the six records and their
  // payloads, 3323 bytes in all. The unknown kind adds its header alone.
  const std::vector<uint8_t> bytes = face_voice::WriteSequence(written);
  // Header and payload sizes by kind: 780, 788, 268 + 3 x 265, 36 + 2 x 260, 36 and none.
  EXPECT_EQ(bytes.size(), 4 + 6 * 16 + 780 + 788 + (268 + 3 * 265) + (36 + 2 * 260) + 36);
  Problem problem;
  const auto read = Parse(bytes, &problem);
  // An assertion that ends the test, because everything after it dereferences the result; the size
  // check next guards the indexing in the same way.
  ASSERT_TRUE(read) << "refused: " << problem.what << " at " << problem.record;
  ASSERT_EQ(read->size(), written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    const Record& a = written[i];
    const Record& b = (*read)[i];
    // The cast lets the signed next share a vector with the unsigned fields; -1 becomes 0xFFFFFFFF
    // on both sides and still compares equal.
    EXPECT_EQ(std::vector<uint32_t>({b.kind, b.enabled, static_cast<uint32_t>(b.next), b.time}),
              std::vector<uint32_t>({a.kind, a.enabled, static_cast<uint32_t>(a.next), a.time}))
        << "record " << i;
  }
  EXPECT_EQ((*read)[0].pictures, written[0].pictures);
  // The extra parentheses keep the macro from taking the commas inside the braces as separators
  // between its arguments.
  EXPECT_EQ(((std::vector<uint32_t>{(*read)[1].position, (*read)[1].scale})), (std::vector<uint32_t>{3, 80}));
  EXPECT_EQ((std::vector<std::string>{(*read)[1].picture, (*read)[1].changeTo, (*read)[1].expression}),
            (std::vector<std::string>{"ch_a.akb", "", "ch_a_smile.akb"}));
  ASSERT_EQ((*read)[2].items.size(), 3u);
  EXPECT_EQ((*read)[2].screenImage, "bg01.akb");
  EXPECT_EQ((*read)[2].items[2].entry, 6);
  EXPECT_EQ((*read)[2].items[2].mode, 1);
  EXPECT_EQ((*read)[2].items[2].image, "layer_b.akb");
  EXPECT_EQ((*read)[2].items[1].entry, -1);
  EXPECT_EQ((*read)[3].files, (std::vector<std::string>{"girl.emo", "girl_face.emo"}));
  EXPECT_EQ(((std::vector<int32_t>{(*read)[3].emote.count, (*read)[3].emote.id, (*read)[3].emote.face,
                                   (*read)[3].emote.chainMode})),
            (std::vector<int32_t>{2, 2, 5, 4}));
  // n = -1 hides: no names follow and nothing is read for them.
  EXPECT_EQ((*read)[4].emote.count, face_voice::kHide);
  EXPECT_TRUE((*read)[4].files.empty());
  // A kind the format does not know is kept as a record, not refused, so the indices of the others
  // stay as they were.
  EXPECT_EQ((*read)[5].kind, 9u);
}

TEST(FaceVoiceFile, EveryTruncationOfAFileIsRefused) {
  const std::vector<uint8_t> bytes = face_voice::WriteSequence(EveryKind());
  // Stops one byte short of the whole file, which is valid. The count in front still promises six
  // records, so each cut lacks bytes that are due.
  for (size_t size = 0; size < bytes.size(); ++size) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(Parse(cut)) << "a file cut to " << size << " bytes was read";
  }
  // The other direction: a single byte too many is refused as well, so a file must have exactly
  // the length its counts describe.
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  Problem problem;
  EXPECT_FALSE(Parse(longer, &problem));
  EXPECT_EQ(problem.what, Problem::kTrailingBytes);
}

TEST(FaceVoiceFile, CountsNamesPositionsAndNextIndicesAreChecked) {
  const std::vector<uint8_t> good = face_voice::WriteSequence(EveryKind());
  // Offsets in the file of EveryKind: record 0 at 4, record 1 after its 16 + 780 bytes, and so on.
  const size_t record1 = 4 + 16 + 780;
  // This puts record 1 at 800, record 2 at 1604 and record 3 at 2683. A payload starts 16 bytes
  // after its record.
  const size_t record2 = record1 + 16 + 788;
  const size_t record3 = record2 + 16 + 268 + 3 * 265;
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;  // written at the offset
    Problem::What problem;
    size_t record;
  };
  // Within a header, next is at offset 8. The item count is the second number of the screen
  // payload and the name count the first of the E-mote payload. For a bad record count the
  // reported record is the count itself; with 5, it is also the index of the first record left
  // unread. Setting record 3's next to 0 closes 0 -> 2 -> 3 -> 0, reported at record 0.
  const Case cases[] = {
      {"a record count beyond the bytes", 0, 1000, Problem::kCountTooLarge, 1000},
      {"a huge record count", 0, 0xFFFFFFFF, Problem::kCountTooLarge, 0xFFFFFFFF},
      {"fewer records than the bytes hold", 0, 5, Problem::kTrailingBytes, 5},
      {"a next index past the last record", 4 + 8, 6, Problem::kBadNext, 0},
      {"a next index below -1", 4 + 8, static_cast<uint32_t>(-2), Problem::kBadNext, 0},
      {"a stage position beyond 3", record1 + 16, 4, Problem::kBadPosition, 1},
      {"more layer items than the bytes hold", record2 + 16 + 4, 100, Problem::kBadItemCount, 2},
      {"a layer item count that would wrap", record2 + 16 + 4, 0x80000000u, Problem::kBadItemCount, 2},
      {"more E-mote names than the bytes hold", record3 + 16, 100, Problem::kBadItemCount, 3},
      {"an E-mote name count below -1", record3 + 16, static_cast<uint32_t>(-2), Problem::kBadItemCount, 3},
      {"a chain that comes back", record3 + 8, 0, Problem::kChainLoop, 0},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so the patched number is the only thing wrong with the file.
    std::vector<uint8_t> bytes = good;
    PutU32At(bytes, c.offset, c.value);
    Problem problem;
    EXPECT_FALSE(Parse(bytes, &problem)) << c.what;
    EXPECT_EQ(problem.what, c.problem) << c.what;
    EXPECT_EQ(problem.record, c.record) << c.what;
  }
  // A name field filled to its end has no terminator.
  std::vector<uint8_t> unterminated = good;
  // Past the header and the two numbers of the payload comes the first 260-byte name; this fills
  // the second one, bytes 1084 to 1343, and leaves the third alone.
  std::memset(unterminated.data() + record1 + 16 + 8 + 260, 'x', 260);
  Problem problem;
  EXPECT_FALSE(Parse(unterminated, &problem));
  EXPECT_EQ(problem.what, Problem::kUnterminatedName);
  EXPECT_EQ(problem.record, 1u);
  // A record that enables itself.
  std::vector<Record> self = {Pictures("a.akb", 0)};
  // Index 0 exists in a file of one record, so the range check on next passes and it is the loop
  // check that refuses.
  EXPECT_FALSE(Parse(face_voice::WriteSequence(self), &problem));
  EXPECT_EQ(problem.what, Problem::kChainLoop);
  // Chains that meet are no loop.
  std::vector<Record> meeting = {Pictures("a.akb", 2), Pictures("b.akb", 2), Pictures("c.akb")};
  // Records 0 and 1 both lead to record 2, where the chain ends. A check that refused any record
  // reached twice would wrongly fail here.
  EXPECT_TRUE(Parse(face_voice::WriteSequence(meeting)));
}

TEST(FaceVoiceFile, OversizedFilesAreRefusedBeforeTheyAreRead) {
  std::vector<uint8_t> huge(face_voice::kMaxFileBytes + 1, 0);
  Problem problem;
  EXPECT_FALSE(Parse(huge, &problem));
  // The zeros would read as a count of 0 with bytes left over, so getting kTooLarge and not
  // kTrailingBytes shows that the size is tested first.
  EXPECT_EQ(problem.what, Problem::kTooLarge);
  // An empty sequence is a sequence.
  const auto empty = Parse(std::vector<uint8_t>(4, 0));
  // Four zero bytes are a count of 0. The result holds an empty list, which callers can tell from
  // a refusal, where there is no list at all.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}
