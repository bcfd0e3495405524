#include "save/save_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace save_slots;

TEST(SaveDirectory, AnEntryIsItsFortySevenBytesAndTheSlotNumbersFollowTheEntries) {
  std::vector<uint8_t> raw(kBlockSize + 10, 0xEE);
  CSaveDirectory directory(raw);
  directory.Set(2, {true, 2026, 12, 13, 14, 5, 59, "ab"});
  directory.SetLastOrdinarySlot(0x0102);
  directory.SetLastNonAutoSlot(109);
  const std::vector<uint8_t> entry(raw.begin() + 2 * 47, raw.begin() + 3 * 47);
  std::vector<uint8_t> expected = {1, 0xEA, 0x07, 12, 0, 13, 0, 14, 0, 5, 0, 59, 0, 'a', 'b'};
  expected.resize(47, 0);
  EXPECT_EQ(entry, expected);
  EXPECT_EQ(raw[47 + 46], 0xEE);  // the neighbours are untouched
  EXPECT_EQ(raw[3 * 47], 0xEE);
  EXPECT_EQ(std::vector<uint8_t>(raw.begin() + 5687, raw.begin() + 5691), (std::vector<uint8_t>{2, 1, 109, 0}));
  EXPECT_EQ(raw[5686], 0xEE);
  EXPECT_EQ(raw[5691], 0xEE);
  EXPECT_EQ(directory.Get(2), (SaveSlotEntry{true, 2026, 12, 13, 14, 5, 59, "ab"}));

  // Deleting keeps the date and the note's end, as the screens expect of a deleted slot.
  directory.Set(3, {true, 1, 2, 3, 4, 5, 6, std::string(32, 'n')});
  directory.MarkDeleted(3);
  EXPECT_EQ(directory.Get(3), (SaveSlotEntry{false, 1, 2, 3, 4, 5, 6, ""}));
  EXPECT_EQ(raw[3 * 47 + 13 + 22], 'n');
  EXPECT_FALSE(directory.AnyUsed(3, 1));
  EXPECT_TRUE(directory.AnyUsed(0, kSlotCount));

  directory.Copy(2, 119);
  EXPECT_EQ(directory.Get(119), directory.Get(2));
}

TEST(SaveDirectory, NotesFromTheFileAreBoundedAndSlotsPastTheDirectoryAreEmpty) {
  const std::string kana = "\x82\xa0";  // one double-byte character
  const struct {
    const char* what;
    std::string stored;  // the note field's 34 bytes as a file may hold them
    std::string read;
  } cases[] = {
      {"no terminator at all", std::string(34, 'x'), std::string(32, 'x')},
      {"ended early", std::string("memo") + std::string(30, '\0'), "memo"},
      {"a character across the limit", std::string(31, 'x') + kana + "y", std::string(31, 'x')},
      {"a lead byte at the end of the text", std::string(5, 'x') + "\x82" + std::string(28, '\0'), "xxxxx"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> raw(kBlockSize, 0);
    std::copy(c.stored.begin(), c.stored.end(), raw.begin() + 13);
    raw[0] = 1;
    EXPECT_EQ(CSaveDirectory(raw).Get(0).note, c.read) << c.what;
  }
  // A note given longer than the field is cut the same way when it is written.
  std::vector<uint8_t> raw(kBlockSize, 0xEE);
  CSaveDirectory directory(raw);
  directory.Set(0, {true, 0, 0, 0, 0, 0, 0, std::string(31, 'x') + kana + kana});
  EXPECT_EQ(directory.Get(0).note, std::string(31, 'x'));
  EXPECT_EQ(raw[13 + 31], 0);
  EXPECT_EQ(raw[13 + 33], 0);
  EXPECT_EQ(raw[47], 0xEE);
  // A note given with a lead byte before an end mark ends at the mark: the lead byte is no
  // character, and what follows the mark is not written.
  directory.Set(1, {true, 0, 0, 0, 0, 0, 0, std::string("ab\x82\0cd", 6)});
  EXPECT_EQ(directory.Get(1).note, "ab");
  EXPECT_EQ(BoundedSaveNote(std::string("ab\x82\0cd", 6)), "ab");
  EXPECT_EQ(raw[kEntrySize + 13 + 2], 0);

  // Slot numbers past 119 (a damaged or foreign file) neither read nor write past the block.
  directory.Set(120, {true, 9, 9, 9, 9, 9, 9, "z"});
  directory.Copy(0, 500);
  EXPECT_FALSE(directory.IsUsed(120));
  EXPECT_EQ(directory.Get(1000), SaveSlotEntry{});
  EXPECT_EQ(std::count(raw.begin() + 120 * 47, raw.end(), 0xEE), static_cast<ptrdiff_t>(kBlockSize - 120 * 47));
}

}  // namespace
