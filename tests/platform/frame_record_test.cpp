/*
 * Checks the text record of frames and states that a running program leaves for a test to poll.
 * ParseFrameProbes turns a list of named points into probes, OpenFrameRecord opens the file with
 * them, and NoteFrame and NoteState each append one line. The tests read the file back while the
 * record is still open, so they depend on each line reaching the disk at once. Frame times vary
 * from run to run and are cut out before lines are compared.
 */
#include "platform/frame_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

using namespace platform;

namespace {

// Opens the file anew at each call, so the result holds whatever has been written up to that
// moment.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fields of a frame line after its number and time, which tests read but cannot fix.
std::string WithoutTime(const std::string& frameLine) {
  std::istringstream in(frameLine);
  std::string kind, number, time, rest;
  in >> kind >> number >> time;
  // The rest begins with the space that followed the time, which is why no separator is added
  // before it below.
  std::getline(in, rest);
  return kind + " " + number + rest;
}

}  // namespace

TEST(FrameProbes, NamedPointsAreReadBetweenSpacesAndSemicolons) {
  // The leading, doubled and trailing spaces must not produce empty probes.
  const auto probes = ParseFrameProbes(" mouth=640,318;tag=566,480  corner=0,0 ");
  ASSERT_TRUE(probes);
  ASSERT_EQ(probes->size(), 3u);
  EXPECT_EQ((*probes)[0].name, "mouth");
  EXPECT_EQ((*probes)[0].x, 640);
  EXPECT_EQ((*probes)[0].y, 318);
  EXPECT_EQ((*probes)[1].name, "tag");
  EXPECT_EQ((*probes)[1].x, 566);
  EXPECT_EQ((*probes)[1].y, 480);
  EXPECT_EQ((*probes)[2].name, "corner");
  EXPECT_EQ((*probes)[2].y, 0);
  // An empty text is a valid list of no probes, distinct from the missing value that a malformed
  // text gives.
  const auto none = ParseFrameProbes("");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(FrameProbes, AMalformedPointIsRefusedRatherThanDropped) {
  // The last text starts with a good point, yet the whole list is refused. In "mouth=640;318" the
  // semicolon separates points, so neither half is complete.
  for (const char* text : {"mouth", "mouth=640", "=640,318", "mouth=640;318", "mouth=-1,3", "mouth=6x0,318",
                           "mouth=640,318x", "mouth=640,", "a=1,2 b"}) {
    EXPECT_FALSE(ParseFrameProbes(text)) << text;
  }
}

TEST(FrameRecord, EachFrameAndStateIsALineOnDiskAsSoonAsItIsNoted) {
  TempFolder folder;
  const std::string path = folder / "frames.txt";
  std::unique_ptr<FrameRecord> record = OpenFrameRecord(path.c_str(), "mouth=1,2 tag=3,4");
  ASSERT_TRUE(record);
  // Colours are matched to probes by position, mouth first and then tag. One without a value is
  // written as "none", and the others as six lowercase hex digits, padded with zeros.
  record->NoteFrame(1280, 720, {0x3A5CC8u, std::nullopt});
  // Read while the record is still open: a test polls the file as the program runs.
  ASSERT_EQ(Lines(path).size(), 1u);
  EXPECT_EQ(WithoutTime(Lines(path)[0]), "frame 1 1280x720 mouth=3a5cc8 tag=none");
  record->NoteState("dialog-shown", "Window settings");
  record->NoteState("message-whole");
  record->NoteFrame(2560, 1440, {0x000001u, 0xFFFFFFu});
  const std::vector<std::string> lines = Lines(path);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "state dialog-shown Window settings");
  EXPECT_EQ(lines[2], "state message-whole");
  EXPECT_EQ(WithoutTime(lines[3]), "frame 2 2560x1440 mouth=000001 tag=ffffff");
  // States take lines but no frame numbers: four lines hold two frames.
  EXPECT_EQ(record->FramesNoted(), 2u);
}

TEST(FrameRecord, AStateDetailIsOneLineThatReadsBackExactly) {
  TempFolder folder;
  const std::string path = folder / "frames.txt";
  std::unique_ptr<FrameRecord> record = OpenFrameRecord(path.c_str(), nullptr);
  ASSERT_TRUE(record);
  // What a player may type into a field: spaces anywhere, Japanese, a backslash that must not
  // pass for an escape, and control characters that would break the line.
  const struct {
    // The text as given to NoteState, before any escaping.
    const char* detail;
    // The line expected on disk. A backslash is doubled, so a typed \x0a stays distinct from a
    // real line feed, which is written as \x0a. An empty detail leaves no space after the state's
    // name, while a trailing space in "Hill " is kept.
    const char* written;
  } cases[] = {
      {"Hill ", "state note-text Hill "},
      {" two  spaces", "state note-text  two  spaces"},
      {"港の見える丘", "state note-text 港の見える丘"},
      {"a\\x0a", "state note-text a\\\\x0a"},
      {"a\nb\tc\x7f", "state note-text a\\x0ab\\x09c\\x7f"},
      {"", "state note-text"},
  };
  for (const auto& entry : cases) record->NoteState("note-text", entry.detail);
  const std::vector<std::string> lines = Lines(path);
  // Checked before the loop below indexes both lists; a line feed written raw would give one line
  // too many.
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].written) << i;
}

TEST(FrameRecord, TheTimeOfAFrameNeverGoesBack) {
  TempFolder folder;
  const std::string path = folder / "frames.txt";
  std::unique_ptr<FrameRecord> record = OpenFrameRecord(path.c_str(), nullptr);
  ASSERT_TRUE(record);
  for (int i = 0; i < 50; ++i) record->NoteFrame(10, 10, {});
  // Starts below zero, so the check after the loop also fails if the file held no lines at all.
  long long last = -1;
  for (const std::string& line : Lines(path)) {
    std::istringstream in(line);
    std::string kind, number;
    long long time = -1;
    in >> kind >> number >> time;
    ASSERT_EQ(kind, "frame");
    // Equal times are allowed, since several frames may be noted within one tick of the clock.
    EXPECT_GE(time, last);
    last = time;
  }
  EXPECT_GE(last, 0);
}

TEST(FrameRecord, NoPathNoRecord) {
  // The probes are well formed in both calls, so the null or empty path alone decides the result.
  EXPECT_FALSE(OpenFrameRecord(nullptr, "mouth=1,2"));
  EXPECT_FALSE(OpenFrameRecord("", "mouth=1,2"));
}

TEST(FrameRecord, MalformedProbesAreReportedInTheRecordAndNoFrameClaimsThem) {
  TempFolder folder;
  const std::string path = folder / "frames.txt";
  // The point lacks its y. The record still opens, without probes, and the error becomes its first
  // line, ahead of any frame.
  std::unique_ptr<FrameRecord> record = OpenFrameRecord(path.c_str(), "mouth=1");
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->Probes().empty());
  record->NoteFrame(1280, 720, {});
  const std::vector<std::string> lines = Lines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "state error malformed probes: mouth=1");
  EXPECT_EQ(WithoutTime(lines[1]), "frame 1 1280x720");
}

TEST(FrameRecord, AFileThatCannotBeWrittenGivesNoRecord) {
  TempFolder folder;
  // The parent folder is never made, and opening the record does not make it.
  const std::string path = folder / "missing/frames.txt";
  EXPECT_FALSE(OpenFrameRecord(path.c_str(), nullptr));
}
