/*
 * Builds small archives byte by byte in a temporary game folder and checks how CArchiveFile and
 * CArchiveManager find, read and refuse them. The helpers at the top write the format: a
 * little-endian index size, then the index entries, then the members' bytes; the tests store the
 * result through the fixture's Write and open it by path. Failures take several forms, a return of
 * 0, a thrown CString, a CExecException or a message box, and much of the code pins down which
 * damage gives which. The fixture redirects process-wide settings, so each test must run between
 * its SetUp and TearDown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/archive_file.h"
#include "frame/archive_manager.h"
#include "frame/error_report.h"
#include "frame/exceptions.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

// The three numbers of an index entry are stored high byte first, unlike the index size at the
// head of the archive.
std::string BigEndian(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string LittleEndian(uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// Byte i of a name of n bytes is lowered by n - i, so the first byte loses n and the last loses 1.
// The reader has to know the length before it can undo this.
std::string Scrambled(const std::string& name) {
  std::string stored = name;
  for (size_t i = 0; i < name.size(); ++i) stored[i] = static_cast<char>(name[i] - (name.size() - i));
  return stored;
}

// An entry takes 13 bytes besides the name: one for the name's length and three numbers of four.
// The single length byte limits a name to 255 bytes.
std::string Entry(const std::string& name, uint32_t stored, uint32_t expanded, uint32_t offset) {
  return static_cast<char>(name.size()) + Scrambled(name) + BigEndian(stored) + BigEndian(expanded) + BigEndian(offset);
}

// A member as the archive stores it: for a compressed archive, stored is the LZSS stream.
struct Member {
  std::string name;
  std::string stored;
  // Stays 0 for a member stored as it is; only a compressed archive uses it.
  uint32_t expanded = 0;
};

// Offsets count from the start of the file, so the size of the whole index has to be known before
// the first entry is written; hence the two passes. With "A.BIN" holding 3 bytes and "B.BIN" after
// it, the index takes 2 * 18 = 36 bytes and the members start at 40 and 43.
std::string ArchiveBytes(const std::vector<Member>& members) {
  size_t indexSize = 0;
  for (const Member& member : members) indexSize += 13 + member.name.size();
  std::string index;
  std::string data;
  for (const Member& member : members) {
    index += Entry(member.name, static_cast<uint32_t>(member.stored.size()), member.expanded,
                   static_cast<uint32_t>(4 + indexSize + data.size()));
    data += member.stored;
  }
  return LittleEndian(static_cast<uint32_t>(indexSize)) + index + data;
}

// The text as an LZSS stream of literals only.
std::string Literals(const std::string& text) {
  // A flag byte of 0xFF announces eight literals. The last group may be shorter, its spare flag
  // bits then standing for nothing: ten bytes of text become 1 + 8 + 1 + 2 = 12. Empty text gives
  // an empty stream.
  std::string stream;
  for (size_t at = 0; at < text.size(); at += 8) stream += '\xFF' + text.substr(at, 8);
  return stream;
}

Member Compressed(const std::string& name, const std::string& text) {
  return {name, Literals(text), static_cast<uint32_t>(text.size())};
}

Member Plain(const std::string& name, const std::string& text) { return {name, text, 0}; }

// A game folder of its own, with the message boxes recorded rather than shown.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The game folder is taken from the program's path, so this makes temp_/game the folder where
    // relative archive names and loose files are looked for. The program itself need not exist.
    platform::SetExecutablePathOverride(temp_ / "game/program");
    platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, uint32_t) {
      shown_.push_back(text);
      return platform::kIdOk;
    });
    SetScriptErrorFormatter(nullptr);
  }
  void TearDown() override {
    // These settings outlive the fixture. The responder captures this object, and the update
    // archive is a local of the test that set it, so neither pointer may be left for the next
    // test.
    CArchiveManager::SetUpdateArchive(nullptr);
    platform::SetMessageBoxResponder(nullptr);
    platform::SetExecutablePathOverride(std::nullopt);
  }

  std::string GameFile(const std::string& name) const { return temp_ / ("game/" + name); }

  // Writes the archive into the game folder; returns its engine path (absolute).
  std::string Write(const std::string& fileName, const std::string& bytes) {
    WriteHostFile(GameFile(fileName), bytes);
    return GameFile(fileName);
  }

  // Opens, sizes, reads and closes in the order the manager needs: the size is known only once a
  // member is open, and the buffer must have that size before Read fills it. A name found nowhere
  // makes OpenFile throw, which ends the calling test.
  static std::string ReadMember(CArchiveManager& manager, const std::string& name) {
    EXPECT_EQ(manager.OpenFile(name), 1);
    std::string bytes(manager.GetSize(), '\0');
    EXPECT_EQ(manager.Read(bytes.data()), 1);
    manager.CloseFile();
    return bytes;
  }

  TempFolder temp_;
  std::vector<std::string> shown_;
};

// The first entry is spelled out in bytes rather than made by Scrambled, so that an error shared
// by the helper and the reader would still show.
TEST_F(ArchiveTest, UnscramblesNamesAndReadsTheFirstOfTwoEqualNames) {
  // n = 3, stored bytes 0x3E 0x40 0x42: increased by 3, 2, 1 they read "ABC".
  const std::string index = std::string("\x03\x3E\x40\x42", 4) + BigEndian(5) + BigEndian(0) + BigEndian(4 + 32) +
                            Entry("ABC", 6, 0, 4 + 32 + 5);
  // Two entries of 13 + 3 bytes make the 32. The data therefore starts at 36, with "first" there
  // and "second" five bytes on, at 41.
  const std::string path = Write("names.arc", LittleEndian(32) + index + "firstsecond");
  CArchiveFile archive;
  ASSERT_EQ(archive.OpenArchive(path, 0, 1), 1);
  EXPECT_EQ(archive.GetArchiveName(), path);
  EXPECT_EQ(archive.Exists("ABC"), 1);
  EXPECT_EQ(archive.Exists("abc"), 0);  // the index is asked for the name as given
  ASSERT_EQ(archive.Open("abc"), 1);    // Open upper-cases it
  ASSERT_EQ(archive.GetSize(), 5u);
  std::string bytes(5, '\0');
  EXPECT_EQ(archive.ReadEntry(bytes.data()), 1);
  EXPECT_EQ(bytes, "first");
}

TEST_F(ArchiveTest, UpdateArchiveBeatsTheListAndALooseFileBeatsBoth) {
  Write("script.arc", ArchiveBytes({Compressed("START.MES", "from the script archive"),
                                    Compressed("OTHER.MES", "first in the list")}));
  Write("more.arc", ArchiveBytes({Compressed("OTHER.MES", "second in the list"), Compressed("MORE.MES", "more")}));
  Write("update.arc", ArchiveBytes({Plain("START.MES", "from the update archive")}));

  // Relative archive names lie in the game folder.
  CArchiveManager manager("script.arc;more.arc", 1, 1);
  EXPECT_EQ(ReadMember(manager, "start.mes"), "from the script archive");
  EXPECT_EQ(ReadMember(manager, "other.mes"), "first in the list");
  EXPECT_EQ(ReadMember(manager, "more.mes"), "more");

  CArchiveFile update;
  // The update archive is opened as uncompressed while the list is compressed: each archive keeps
  // its own mode. It is set after the manager was made and still takes effect, since it is looked
  // up at each opening.
  ASSERT_EQ(update.OpenArchive("update.arc", 0, 0), 1);
  CArchiveManager::SetUpdateArchive(&update);
  EXPECT_EQ(ReadMember(manager, "start.mes"), "from the update archive");
  EXPECT_EQ(ReadMember(manager, "other.mes"), "first in the list");

  // Index names are upper case: Exists with the lower-case name finds no entry, OpenFile does.
  EXPECT_EQ(manager.Exists("START.MES"), 1);
  EXPECT_EQ(manager.Exists("start.mes"), 0);

  WriteHostFile(GameFile("start.mes"), "loose");
  EXPECT_EQ(manager.Exists("start.mes"), 1);
  EXPECT_EQ(ReadMember(manager, "start.mes"), "loose");
  EXPECT_EQ(ReadMember(manager, "START.MES"), "loose");  // the game folder is matched ignoring case

  EXPECT_EQ(manager.Exists("missing.mes"), 0);
  try {
    // The manager throws where CArchiveFile::Open merely returns 0, and the message carries the
    // name as it was given, not upper-cased.
    manager.OpenFile("missing.mes");
    ADD_FAILURE() << "no exception";
  } catch (const CString& error) {
    EXPECT_EQ(error.GetText(), SJ("ファイルオープンエラー\nmissing.mes"));
  }
}

TEST_F(ArchiveTest, LooseFilesAreGameDataNamesOnly) {
  WriteHostFile(temp_ / "outside.txt", "outside the game folder");
  const std::string path = Write("data.arc", ArchiveBytes({Plain("A.TXT", "member")}));
  CArchiveFile archive;
  ASSERT_EQ(archive.OpenArchive(path, 0, 1), 1);
  // One name climbs out of the game folder and the other is absolute. Both lead to a file that
  // exists, so a result of 0 shows that the name was refused rather than the file not found.
  for (const std::string& name : {std::string("../outside.txt"), temp_ / "outside.txt"}) {
    EXPECT_EQ(archive.Exists(name), 0) << name;
    EXPECT_EQ(archive.Open(name), 0) << name;
  }
}

TEST_F(ArchiveTest, ManagerForwardsToTheCurrentArchive) {
  const std::string members = "0123456789";
  const std::string path = Write("plain.arc", ArchiveBytes({Plain("A.BIN", "abc"), Plain("B.BIN", members)}));
  CArchiveManager manager(path, 0, 1);
  // With no member open each call answers 0 instead of failing, and Read does so without touching
  // its buffer.
  EXPECT_EQ(manager.Read(nullptr), 0);
  EXPECT_EQ(manager.GetSize(), 0u);
  EXPECT_EQ(manager.GetPosition(), 0u);
  EXPECT_EQ(manager.DuplicateHandle(), 0);
  EXPECT_EQ(manager.CloseFile(), 0);

  ASSERT_EQ(manager.OpenFile("b.bin"), 1);
  EXPECT_EQ(manager.GetSize(), 10u);
  // The index size, two entries of 18 bytes and the three bytes of A.BIN come before the member: 4
  // + 36 + 3 = 43.
  const uint32_t offset = 4 + 2 * (13 + 5) + 3;
  EXPECT_EQ(manager.GetPosition(), offset);  // where a reader of its own starts
  // The duplicate belongs to the caller, who closes it; the manager's own file stays open and is
  // closed separately afterwards. Reading through it gives the stored bytes, which equal the
  // member only because this archive is uncompressed.
  const FileHandle second = manager.DuplicateHandle();
  ASSERT_NE(second, 0);
  char bytes[10];
  uint32_t moved = 0;
  ASSERT_TRUE(platform::SeekFile(second, offset, platform::SeekOrigin::Begin, nullptr));
  ASSERT_TRUE(platform::ReadFromFile(second, bytes, 10, &moved));
  EXPECT_EQ(std::string(bytes, moved), members);
  platform::CloseFile(second);
  EXPECT_EQ(manager.CloseFile(), 1);
}

TEST_F(ArchiveTest, ListKeepsEmptyNamesWhichFailLikeMissingArchives) {
  const std::string a = Write("a.arc", ArchiveBytes({Plain("A.TXT", "a")}));
  const std::string b = Write("b.arc", ArchiveBytes({Plain("B.TXT", "b")}));
  // Without throwing, the empty name in the middle is passed over and the archive after it is
  // still opened.
  CArchiveManager quiet(a + ";;" + b, 0, 0);
  EXPECT_EQ(quiet.Exists("A.TXT"), 1);
  EXPECT_EQ(quiet.Exists("B.TXT"), 1);

  // The list is opened by a call to Open and not by the constructor, because an exception from a
  // constructor would leave no manager to ask what had been opened before it.
  CArchiveManager manager("", 0, 0);
  try {
    manager.Open(a + ";;" + b, 0, 1);
    ADD_FAILURE() << "no exception";
  } catch (const CExecException& error) {
    EXPECT_EQ(error.GetMessage(), SJ("ファイルが見つかりません\n"));
  }
  EXPECT_EQ(manager.Exists("A.TXT"), 1);  // opened before the empty name
  EXPECT_EQ(manager.Exists("B.TXT"), 0);
}

TEST_F(ArchiveTest, DamagedArchiveInTheListIsShownAndEndsTheList) {
  const std::string good = Write("good.arc", ArchiveBytes({Plain("A.TXT", "a")}));
  // Two bytes are too few for the four-byte index size. The manager catches the resulting CString
  // itself, shows it and returns 0, even though throwing was asked for; the archives after it are
  // not opened.
  const std::string damaged = Write("damaged.arc", std::string("\x01\x00", 2));
  const std::string later = Write("later.arc", ArchiveBytes({Plain("B.TXT", "b")}));
  CArchiveManager manager("", 0, 0);
  EXPECT_EQ(manager.Open(good + ";" + damaged + ";" + later, 0, 1), 0);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], "アーカイブのヘッダー情報が読み込めません\n" + damaged);
  EXPECT_EQ(manager.Exists("A.TXT"), 1);
  EXPECT_EQ(manager.Exists("B.TXT"), 0);

  // An index that cannot be read is not a CString: it reaches the caller.
  const std::string unreadable = Write("unreadable.arc", LittleEndian(100) + "short");
  EXPECT_THROW(CArchiveManager(good + ";" + unreadable, 0, 0), CExecException);
}

// HeaderUnreadable follows throwOnError: a CString or a return of 0. IndexUnreadable is a
// CExecException whatever throwOnError says. With ReadFails the archive and the member open, and
// only reading the member throws a CString.
enum class Outcome { Opens, HeaderUnreadable, IndexUnreadable, ReadFails };

struct DamageCase {
  std::string what;
  std::string bytes;
  int compressed;
  Outcome outcome;
};

void CheckDamage(const DamageCase& c, const std::string& path) {
  SCOPED_TRACE(c.what);
  const std::string header = SJ("アーカイブのヘッダー情報が読み込めません\n") + path;
  // Inside the switch, break goes on to open and read the member, while continue ends this round
  // of the loop, since an archive that was refused has nothing to read.
  for (int throwOnError : {1, 0}) {
    CArchiveFile archive;
    switch (c.outcome) {
      case Outcome::Opens:
      case Outcome::ReadFails:
        ASSERT_EQ(archive.OpenArchive(path, c.compressed, throwOnError), 1);
        break;
      case Outcome::HeaderUnreadable:
        if (!throwOnError) {
          EXPECT_EQ(archive.OpenArchive(path, c.compressed, 0), 0);
        } else {
          try {
            archive.OpenArchive(path, c.compressed, 1);
            ADD_FAILURE() << "no exception";
          } catch (const CString& error) {
            EXPECT_EQ(error.GetText(), header);
          }
        }
        EXPECT_EQ(archive.Exists("A"), 0);  // left closed
        continue;
      case Outcome::IndexUnreadable:
        try {
          archive.OpenArchive(path, c.compressed, throwOnError);
          ADD_FAILURE() << "no exception";
        } catch (const CExecException& error) {
          EXPECT_EQ(error.GetMessage(), SJ("ファイル情報の読み込みに失敗しました"));
        }
        continue;
    }
    if (!archive.Open("A")) continue;  // a cut that left a whole archive without this member
    std::string bytes(archive.GetSize(), '\0');
    if (c.outcome == Outcome::Opens) {
      EXPECT_EQ(archive.ReadEntry(bytes.data()), 1);
      continue;
    }
    try {
      archive.ReadEntry(bytes.data());
      ADD_FAILURE() << "no exception";
    } catch (const CString& error) {
      EXPECT_EQ(error.GetText(), SJ("ファイルの読み込みに失敗しました\nA"));
    }
  }
}

TEST_F(ArchiveTest, DamagedArchivesAreRefusedCleanly) {
  const std::string whole = ArchiveBytes({Compressed("A", "first member"), Compressed("BB", "second")});
  // The index size, then one entry with a name of one byte and one with a name of two: 33. A cut
  // at 4 to 32 leaves part of the index; from 33 on the index is whole but a member reaches past
  // the end.
  const size_t indexEnd = 4 + 13 + 1 + 13 + 2;
  std::vector<DamageCase> cases;
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    const Outcome outcome = cut < 4          ? Outcome::HeaderUnreadable
                            : cut < indexEnd ? Outcome::IndexUnreadable
                                             : Outcome::HeaderUnreadable;  // a member past the end
    cases.push_back({"cut at " + std::to_string(cut), whole.substr(0, cut), 1, outcome});
  }
  const std::string a = "abc";
  cases.push_back({"whole", whole, 1, Outcome::Opens});
  // The size is also far above the bound on an index, yet the index is reported as unreadable:
  // running past the file is found before the bound is applied.
  cases.push_back(
      {"index size beyond the file", LittleEndian(0xFFFFFFFF) + whole.substr(4), 1, Outcome::IndexUnreadable});
  // The entry needs 14 bytes and the index claims 12. The bytes do exist in the file, so only a
  // check against the index's own end finds this.
  cases.push_back(
      {"entry runs past the index", LittleEndian(12) + Entry("A", 0, 0, 0) + "xx", 0, Outcome::HeaderUnreadable});
  cases.push_back({"name runs past the index", LittleEndian(1) + "\x05", 0, Outcome::HeaderUnreadable});
  // The member claims bytes 18 to 21, but the file has 4 + 14 + 3 = 21 bytes, so its last one is
  // missing.
  cases.push_back({"member past the end", LittleEndian(14) + Entry("A", 4, 0, 18) + a, 0, Outcome::HeaderUnreadable});
  // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would seem to lie within the 21 bytes of the file.
  // The end has to be worked out in a wider type.
  cases.push_back({"offset and size wrap 32 bits", LittleEndian(14) + Entry("A", 0x20, 0, 0xFFFFFFF0) + a, 0,
                   Outcome::HeaderUnreadable});
  // Three stored bytes expand to at most 18 (one longest reference).
  const std::string reference("\x00\x00\x0F", 3);
  // A zero flag byte makes the next two bytes a reference, whose length is the low four bits plus
  // 3: 15 + 3 = 18.
  cases.push_back(
      {"largest possible expansion", LittleEndian(14) + Entry("A", 3, 18, 18) + reference, 1, Outcome::Opens});
  cases.push_back(
      {"impossible expanded size", LittleEndian(14) + Entry("A", 3, 19, 18) + reference, 1, Outcome::HeaderUnreadable});
  cases.push_back({"expanded size ignored when not compressed", LittleEndian(14) + Entry("A", 3, 19, 18) + reference, 0,
                   Outcome::Opens});
  // Four stored bytes could expand to 5, so opening finds nothing wrong. The stream yields only
  // its three literals, and the shortage appears when the member is read.
  cases.push_back({"stream shorter than its expanded size", LittleEndian(14) + Entry("A", 4, 5, 18) + "\xFF" + a, 1,
                   Outcome::ReadFails});
  for (size_t i = 0; i < cases.size(); ++i)
    CheckDamage(cases[i], Write("damaged" + std::to_string(i) + ".arc", cases[i].bytes));
}

// An archive whose index takes exactly `size` bytes: entries of empty members, with names of up to
// 255 bytes.
std::string ArchiveWithIndexOf(uint32_t size) {
  std::string index;
  index.reserve(size);
  // Takes the size of the whole entry, so at least 13. The longest is 13 + 255 = 268.
  const auto add = [&index](size_t entryBytes) { index += Entry(std::string(entryBytes - 13, 'A'), 0, 0, 0); };
  while (size - index.size() > 268 + 13) add(268);
  // The loop leaves 14 to 281 bytes, never too few for an entry. Above 268 one entry cannot fill
  // them, so 140 go first: 275 becomes 140 and 135.
  const size_t left = size - index.size();
  if (left > 268) add(140);
  add(size - index.size());
  return LittleEndian(size) + index;
}

// The index is read whole and kept as a map: one larger than any game's is refused before it is
// read, as a damaged header naming the bound.
TEST_F(ArchiveTest, AnIndexLargerThanTheBoundIsRefused) {
  constexpr uint32_t kBound = 64 * 1024 * 1024;
  const std::string largest = Write("largest.arc", ArchiveWithIndexOf(kBound));
  CArchiveFile fits;
  EXPECT_EQ(fits.OpenArchive(largest, 0, 1), 1);
  EXPECT_EQ(fits.Exists(std::string(255, 'A')), 1);

  // The file really holds its whole index, one byte over the bound. A bare header claiming that
  // size would fail as an unreadable index and never reach the bound.
  const std::string over = Write("over.arc", ArchiveWithIndexOf(kBound + 1));
  for (int throwOnError : {1, 0}) {
    SCOPED_TRACE(throwOnError);
    CArchiveFile archive;
    if (!throwOnError) {
      EXPECT_EQ(archive.OpenArchive(over, 0, 0), 0);
    } else {
      try {
        archive.OpenArchive(over, 0, 1);
        ADD_FAILURE() << "no exception";
      } catch (const CString& error) {
        EXPECT_EQ(error.GetText(), SJ("アーカイブの目次が大きすぎます (上限 67108864 バイト)\n") + over);
      }
    }
    EXPECT_EQ(archive.Exists(std::string(255, 'A')), 0);
  }
}

TEST_F(ArchiveTest, CompressedMembersExpand) {
  // A first flag byte of 0xFF and eight bytes; then a member starting with a reference into the
  // ring's cleared part, and an empty member.
  const std::string path = Write("lzss.arc", ArchiveBytes({{"EIGHT",
                                                            "\xFF"
                                                            "abcdefgh",
                                                            8},
                                                           {"ZEROS", std::string("\x02\x00\x02Z", 4), 6},
                                                           {"EMPTY", "", 0}}));
  CArchiveManager manager(path, 1, 1);
  EXPECT_EQ(ReadMember(manager, "eight"), "abcdefgh");
  // Flag bits are taken from the lowest up: 0x02 means a reference, then a literal. The
  // reference's length is 2 + 3 = 5 zero bytes, and Z makes the sixth.
  EXPECT_EQ(ReadMember(manager, "zeros"), std::string("\0\0\0\0\0Z", 6));
  EXPECT_EQ(ReadMember(manager, "empty"), "");
}

}  // namespace
