/*
 * Checks the parser that turns a movie's segment script into a list, and the writer that lays the
 * list out as bytes. The first test parses a valid script, writes it and reads names, offsets and
 * command records back at their exact positions. The second gives the parser texts it must refuse,
 * each with a message.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "moviemaker/segment_list.h"

namespace {

// Joins four bytes, lowest first. The top byte is widened to unsigned before its shift, since a
// value of 128 or more would reach an int's sign bit.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST(SegmentListWriter, WritesTheNameTheTableAndTheCommands) {
  moviemaker::SegmentList list;
  std::string error;
  ASSERT_TRUE(moviemaker::ParseSegmentList("# two segments\nmovie OPENING.MPG\nsegment\nplay 0 60\n"
                                           "effect \"fade 30\"\nend\n\nsegment\nplay 60 90\nrepeat\n",
                                           &list, &error))
      << error;
  const std::vector<uint8_t> bytes = moviemaker::WriteSegmentList(list);
  ASSERT_EQ(bytes.size(), 530u + 2 * 4 + 5 * 276u);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 4), "OPENING.MPG");
  // The offset table follows the 530-byte head, so the first segment starts at 530 + 2 * 4 = 538.
  // Its play, effect and end take 3 * 276 = 828 bytes, which puts the second at 1366.
  const uint32_t first = U32(bytes, 530), second = U32(bytes, 534);
  EXPECT_EQ(first, 538u);
  EXPECT_EQ(second, 538u + 3 * 276);
  const struct {
    size_t at;
    uint32_t kind, start, stop;
    const char* text;
  } commands[] = {
      {first, 0, 0, 60, ""}, {first + 276, 5, 0, 0, "fade 30"}, {first + 552, 3, 0, 0, ""},
      {second, 0, 60, 90, ""}, {second + 276, 4, 0, 0, ""},
  };
  for (const auto& c : commands) {
    EXPECT_EQ(U32(bytes, c.at), c.kind) << c.at;
    EXPECT_EQ(U32(bytes, c.at + 4), c.start) << c.at;
    EXPECT_EQ(U32(bytes, c.at + 8), c.stop) << c.at;
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + c.at + 12), c.text) << c.at;
  }
}

TEST(SegmentListWriter, RefusesWhatItCannotWrite) {
  // In order: no movie line, a play before a segment, a play without its second number, a jump
  // command, and effect text without quotes.
  for (const char* text : {"segment\nplay 0 1\n", "movie A.MPG\nplay 0 1\n", "movie A.MPG\nsegment\nplay 0\n",
                           "movie A.MPG\nsegment\njump 3\n", "movie A.MPG\nsegment\neffect unquoted\n"}) {
    moviemaker::SegmentList list;
    std::string error;
    EXPECT_FALSE(moviemaker::ParseSegmentList(text, &list, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
