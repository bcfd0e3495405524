/*
 * Checks the LZSS encoder, the archive writer and the arcpack program by reading their output back
 * with the engine's own decoder and archive reader. The first tests call the library functions
 * directly; the fixture's tests run the program through the shell and judge it by exit status,
 * output text and files on disk. A pack is followed by a list, a read through CArchiveManager and
 * an extract, with the same lzss choice passed to the packer, the reader and the extractor.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "common/lzss_encoder.h"
#include "common/sample_data.h"
#include "frame/archive_manager.h"
#include "frame/lzss.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes into a buffer of the given size, then cuts it to the count the decoder returns. A caller
// that wants to notice surplus output has to pass more room than it expects to need.
Bytes Expand(const Bytes& stream, size_t size) {
  Bytes out(size);
  out.resize(
      LzssDecode(stream.data(), static_cast<uint32_t>(stream.size()), 0, out.data(), 0, static_cast<uint32_t>(size)));
  return out;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  WriteHostFile(path, std::string(bytes.begin(), bytes.end()));
}

Bytes ReadBytes(const std::string& path) {
  const std::string text = ReadHostFile(path);
  return Bytes(text.begin(), text.end());
}

struct Result {
  int status;
  std::string out;
  std::string err;
};

// Both output streams go to fixed files in temp, so each run overwrites the last one's and they
// are read back at once. The arguments reach the shell unquoted, which splits them at spaces. The
// status is the exit code, or -1 when the shell did not exit normally.
Result Arcpack(const TempFolder& temp, const std::string& arguments) {
  const std::string command =
      std::string(VORLENT_BIN_DIR) + "/arcpack " + arguments + " >" + (temp / "stdout") + " 2>" + (temp / "stderr");
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(temp / "stdout"), ReadHostFile(temp / "stderr")};
}

TEST(ArcpackLzss, EncoderOutputExpandsToItsInput) {
  struct Case {
    const char* what;
    Bytes data;
  };
  Bytes periods;
  // Two letters alternate and both move up by one every 4096 bytes: abab from 0, bcbc from 4096,
  // cdcd from 8192, then abab again from 12288.
  for (size_t i = 0; i < 20000; ++i) periods.push_back(static_cast<uint8_t>("ab"[i % 2] + (i / 4096) % 3));
  Bytes farRepeat = RandomBytes(4096, 7);  // the same block again at distance exactly 4096
  farRepeat.insert(farRepeat.end(), farRepeat.begin(), farRepeat.end());
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"zeros", Bytes(10000, 0)},
      {"text", TextLike(100000, 1)},
      {"picture", PictureLike(256, 256, 2)},
      {"random", RandomBytes(50000, 3)},
      {"short periods", periods},
      {"repeat at the window's edge", farRepeat},
  };
  for (const Case& c : cases) {
    const Bytes stream = LzssEncode(c.data.data(), c.data.size());
    // The 100 spare bytes let surplus output show: with an exact buffer, a stream that expands too
    // far could still compare equal.
    EXPECT_EQ(Expand(stream, c.data.size() + 100), c.data) << c.what;
  }
  // The zero-filled initial history is used: zeros compress from the first byte.
  EXPECT_LT(LzssEncode(Bytes(180, 0).data(), 180).size(), 25u);
}

TEST(ArcpackLzss, EncoderCompressesTextAndPictures) {
  const Bytes text = TextLike(200000, 4);
  const Bytes picture = PictureLike(512, 256, 5);
  EXPECT_LT(LzssEncode(text.data(), text.size()).size(), text.size() * 35 / 100);
  EXPECT_LT(LzssEncode(picture.data(), picture.size()).size(), picture.size() / 2);
}

TEST(ArcpackWriter, RefusesNamesTheEngineCannotRead) {
  // The name with a zero byte needs its explicit length of 3, or the string would end after the A.
  // The last pair differs only in case and counts as a duplicate.
  const std::vector<std::vector<ArchiveMember>> refused = {
      {{std::string(256, 'A'), {}}},
      {{"", {}}},
      {{std::string("A\0B", 3), {}}},
      {{"same.txt", {}}, {"SAME.TXT", {}}},
  };
  for (const auto& members : refused) EXPECT_THROW(BuildArchive(members, false), ArchiveWriteError);
  EXPECT_NO_THROW(BuildArchive({{std::string(255, 'A'), {1}}}, true));
}

class ArcpackTest : public ::testing::Test {
 protected:
  // The engine's game folder is kept empty, so that nothing is read as a loose file.
  void SetUp() override { platform::SetExecutablePathOverride(temp_ / "game/program"); }
  void TearDown() override { platform::SetExecutablePathOverride(std::nullopt); }

  TempFolder temp_;
};

TEST_F(ArcpackTest, PackListReadAndExtract) {
  struct File {
    std::string diskName;
    std::string memberName;  // Shift-JIS, upper-cased
    Bytes data;
  };
  // Listed in the order the index is expected to have, since the checks below walk this table and
  // the listing side by side.
  const std::vector<File> files = {
      {"empty.dat", "EMPTY.DAT", {}},
      {"picture.raw", "PICTURE.RAW", PictureLike(256, 128, 6)},
      {"random.bin", "RANDOM.BIN", RandomBytes(30000, 7)},
      {"text.txt", "TEXT.TXT", TextLike(40000, 8)},
      {"画像.txt", SJ("画像.TXT"), TextLike(100, 9)},
  };
  for (const File& file : files) WriteBytes(temp_ / ("in/" + file.diskName), file.data);

  for (const bool lzss : {true, false}) {
    SCOPED_TRACE(lzss ? "lzss" : "plain");
    const std::string option = lzss ? "--lzss " : "";
    const std::string archive = temp_ / "data.arc";
    const Result pack = Arcpack(temp_, "pack " + option + archive + " " + (temp_ / "in"));
    ASSERT_EQ(pack.status, 0) << pack.err;

    // The index in its own order, members one after another behind it.
    const Result list = Arcpack(temp_, "list " + archive);
    ASSERT_EQ(list.status, 0) << list.err;
    std::istringstream lines(list.out);
    uint64_t nextOffset = 4;
    // An index entry takes 13 bytes besides its name, after 4 bytes at the start of the file. The
    // names are 9, 11, 10, 8 and 8 bytes long, so the first member lies at 4 + 65 + 46 = 115. The
    // Shift-JIS length counts here: 画像.TXT would be 10 bytes in UTF-8.
    for (const File& file : files) nextOffset += 13 + file.memberName.size();
    for (const File& file : files) {
      std::string name;
      uint64_t stored = 0, expanded = 0, offset = 0;
      ASSERT_TRUE(std::getline(lines, name, '\t') && lines >> stored >> expanded >> offset) << list.out;
      // Steps over the line feed that >> leaves behind, which would otherwise start the next name.
      lines.ignore(1);
      // The listing prints UTF-8 while memberName holds Shift-JIS, hence the separate spelling for
      // the one name outside ASCII.
      EXPECT_EQ(name, file.diskName == "画像.txt" ? "画像.TXT" : file.memberName);
      EXPECT_EQ(expanded, file.data.size());
      EXPECT_EQ(offset, nextOffset);
      if (!lzss) {
        EXPECT_EQ(stored, file.data.size());
      } else if (file.diskName == "text.txt") {
        EXPECT_LT(stored, expanded / 2);
      }
      nextOffset += stored;
    }
    // After the last member the running offset must equal the file's size, so there are neither
    // gaps nor trailing bytes.
    EXPECT_EQ(nextOffset, ReadHostFile(archive).size());

    CArchiveManager manager(archive, lzss, 1);
    for (const File& file : files) {
      ASSERT_EQ(manager.OpenFile(file.memberName), 1);
      Bytes bytes(manager.GetSize());
      EXPECT_EQ(manager.Read(bytes.data()), 1);
      manager.CloseFile();
      EXPECT_EQ(bytes, file.data) << file.diskName;
    }

    // Each pass extracts to its own folder, so files of the first cannot satisfy the second.
    const std::string out = temp_ / (lzss ? "out-lzss" : "out-plain");
    const Result extract = Arcpack(temp_, "extract " + option + archive + " " + out);
    ASSERT_EQ(extract.status, 0) << extract.err;
    for (const File& file : files) {
      const std::string upper = file.diskName == "画像.txt" ? "画像.TXT" : file.memberName;
      EXPECT_EQ(ReadBytes(out + "/" + upper), file.data) << upper;
    }
  }
}

TEST_F(ArcpackTest, ExtractReportsAMemberItCannotWriteAndGoesOnWithTheRest) {
  // Three members of 5-byte names; the middle one's index entry starts at 4 + 18.
  constexpr size_t kMiddleName = 4 + 18 + 1;
  // One byte of the entry precedes the name, which starts at 23; its 5 bytes and 4 more put the
  // expanded size at 32 to 35.
  constexpr size_t kMiddleExpandedSize = kMiddleName + 5 + 4;
  const Bytes first = TextLike(300, 10), middle = TextLike(200, 11), last = TextLike(400, 12);
  struct Case {
    const char* what;
    bool lzss;
    std::string middleName;
    // Changes the finished archive in place, at offsets that hold only while the first two names
    // are 5 bytes long.
    void (*damage)(Bytes& archive);
    bool folderInTheWay;  // a folder where the middle member's file would go
    std::string message;
  };
  const Case cases[] = {
      {"not in the engine's index under its name (lower case)", false, "B.TXT",
       [](Bytes& archive) { archive[kMiddleName] += 'b' - 'B'; }, false, "b.TXT: cannot be opened"},
      {"expands to fewer bytes than its index says", true, "B.TXT",
       [](Bytes& archive) { archive[kMiddleExpandedSize + 3] += 1; }, false, "B.TXT: ファイルの読み込みに失敗しました"},
      {"not a file name", false, "../BT", [](Bytes&) {}, false, "../BT: not a file name"},
      {"its file cannot be written", false, "B.TXT", [](Bytes&) {}, true, "B.TXT: cannot write"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.middleName.size(), 5u);
    Bytes archive = BuildArchive({{"A.TXT", first}, {c.middleName, middle}, {"C.TXT", last}}, c.lzss);
    c.damage(archive);
    const std::string path = temp_ / ("case" + std::to_string(number) + ".arc");
    const std::string out = temp_ / ("out" + std::to_string(number++));
    WriteBytes(path, archive);
    if (c.folderInTheWay) {
      ASSERT_TRUE(platform::MakeFolders(out + "/B.TXT"));
    }

    const Result run = Arcpack(temp_, std::string("extract ") + (c.lzss ? "--lzss " : "") + path + " " + out);
    // One failed member makes the whole run exit with 1, though the others are still written.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(out + "/A.TXT"), first);
    EXPECT_EQ(ReadBytes(out + "/C.TXT"), last) << "the member after the failed one";
  }
}

TEST_F(ArcpackTest, FailuresExitWithAMessage) {
  WriteHostFile(temp_ / "in/a.txt", "a");
  // The header bytes are 0x40 and three zeros, a value of at least 64 in either byte order, while
  // only 5 bytes follow. The explicit length keeps the zeros in the string.
  WriteHostFile(temp_ / "damaged.arc", std::string("\x40\x00\x00\x00", 4) + "short");
  const std::string truncated = temp_ / "truncated.arc";
  ASSERT_EQ(Arcpack(temp_, "pack --lzss " + truncated + " " + (temp_ / "in")).status, 0);
  const std::string whole = ReadHostFile(truncated);
  // Members lie behind the index, so dropping the last byte cuts into the data of the only member
  // and leaves the index whole.
  WriteHostFile(truncated, whole.substr(0, whole.size() - 1));

  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  // Status 2 stands for a command line the tool does not accept, 1 for a well-formed one whose
  // files cannot be used.
  const Case cases[] = {
      {"", 2, "usage: arcpack"},
      {"unpack a b", 2, "usage: arcpack"},
      {"pack " + (temp_ / "x.arc"), 2, "usage: arcpack"},
      {"list --lzss " + (temp_ / "damaged.arc"), 2, "unknown option --lzss"},
      {"pack --fast a b", 2, "unknown option --fast"},
      {"pack " + (temp_ / "x.arc") + " " + (temp_ / "missing"), 1, "not a folder"},
      {"list " + (temp_ / "missing.arc"), 1, "cannot open"},
      {"list " + (temp_ / "damaged.arc"), 1, "exceeds the file"},
      {"extract " + (temp_ / "damaged.arc") + " " + (temp_ / "out"), 1, "exceeds the file"},
      {"extract --lzss " + truncated + " " + (temp_ / "out"), 1, "アーカイブのヘッダー情報が読み込めません"},
  };
  for (const Case& c : cases) {
    const Result run = Arcpack(temp_, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
  }
  // Two of the cases name x.arc as the archive to pack; neither may leave one behind.
  EXPECT_FALSE(HostFileExists(temp_ / "x.arc"));
}

}  // namespace
