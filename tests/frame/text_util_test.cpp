#include "frame/text_util.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(TextUtil, FormatStringHasNoLengthLimit) {
  std::string target;
  const std::string big(5000, 'x');
  EXPECT_EQ(FormatString(target, "<%s>", big.c_str()).size(), 5002u);
  EXPECT_EQ(target, "<" + big + ">");
  FormatStringInto(target, "%sFLAG%03u", "S\\", 1234u);
  EXPECT_EQ(target, "S\\FLAG1234");
}

TEST(TextUtil, AddBackslashTestsTheLastByte) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"C:\\Game", "C:\\Game\\"},
      {"C:\\Game\\", "C:\\Game\\"},
      {"", "\\"},
      {SJ("フォルダソ"), SJ("フォルダソ")},  // "ソ" ends with byte 0x5C and counts as a backslash
  };
  for (Case& c : cases) {
    std::string folder = c.in;
    EXPECT_EQ(AddBackslash(folder), c.out);
    EXPECT_EQ(folder, c.out);
  }
}

TEST(TextUtil, SjisFindSteppsByWholeCharacters) {
  const std::string kanji = SJ("表");                           // 0x95 0x5C
  const std::string hidden = std::string("\x82\x40", 2) + "x";  // 0x40 only as a trail byte
  struct Case {
    std::string text, sub;
    int position;
  } cases[] = {
      {"abcabc", "ca", 2}, {"abc", "abcd", -1},     {"abc", "", 0},          {hidden, "\x40", -1},
      {hidden, "x", 2},    {SJ("あ表\\"), "\\", 4}, {"a" + kanji, kanji, 1}, {"abc", "c", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(SjisFind(c.text, c.sub), c.position) << c.text << " / " << c.sub;
}

TEST(TextUtil, SjisFitLengthCutsAtWholeCharacters) {
  const std::string three = "\x82\xA0\x82\xA2\x82\xA4";  // three two-byte characters
  struct Case {
    std::string text;
    int32_t limit;
    int32_t length;
  };
  const Case cases[] = {
      {three, 5, 4},
      {three, 6, 6},
      {three, 1, 0},
      {three, -1, 7},  // with the terminator
      {"ab\x82\xA0", 3, 2},
      {std::string("ab\0cd", 5), 5, 2},
      {"ab\x82", 8, 2},  // a lead byte without its second byte
      {"", 4, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SjisFitLength(c.text, c.limit), c.length) << c.limit;
}

TEST(TextUtil, SjisCharsToBytesCountsTwoByteCharactersOnce) {
  struct Case {
    std::string text;
    int32_t count;
    int32_t bytes;
  };
  const Case cases[] = {
      {"a\x82\xA0" "b\x82\xA2", 2, 3}, {"a\x82\xA0" "b\x82\xA2", 9, 6}, {"a\x82\xA0" "b", 0, 0},
      {std::string("ab\0cd", 5), 4, 2},  // the NUL ends the text
  };
  for (const Case& c : cases) EXPECT_EQ(SjisCharsToBytes(c.text, c.count), c.bytes) << c.count;
}

TEST(TextUtil, PathPiecesAndElements) {
  const std::string path = "C:\\Games\\" + SJ("表示") + "\\vorlent.exe";
  EXPECT_EQ(GetPathDrive(path), "C:");
  EXPECT_EQ(GetPathDir(path), "\\Games\\" + SJ("表示") + "\\");
  EXPECT_EQ(GetPathFileName(path), "vorlent");
  EXPECT_EQ(GetPathFileName("/a.b/c"), "c");
  EXPECT_EQ(GetPathDir("file.txt"), "");

  CFilePath file(path);
  EXPECT_EQ(file.GetFolder(), "C:\\Games\\" + SJ("表示") + "\\");
  file.SplitElements();
  EXPECT_EQ(file.GetElements(), (std::vector<std::string>{"Games", SJ("表示")}));
  EXPECT_EQ(SplitPathElements("/Config//MesWnd\\Alpha"), (std::vector<std::string>{"Config", "MesWnd", "Alpha"}));
}

TEST(TextUtil, StringResources) {
  std::string text = "old";
  EXPECT_EQ(LoadResString(text, 106), 1);
  EXPECT_EQ(text, "vorlent");
  LoadResString(text, 108);
  EXPECT_EQ(text, "Quillory\\");
  LoadResString(text, 9999);
  EXPECT_EQ(text, "");
}
