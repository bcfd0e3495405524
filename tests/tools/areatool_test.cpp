/*
 * Runs the areatool program on texts of hit areas, one per line, and checks the binary list it
 * writes, both byte by byte and by loading it into the engine's CHitAreaList. Lines that cannot be
 * used have to be reported by number and leave no output file, and the exit status tells a wrong
 * command line from a file that cannot be used. Each run goes through the shell and leaves its
 * streams in the test's temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "frame/hit_area.h"
#include "support/test_support.h"

namespace {

struct Result {
  int status;
  std::string err;
};

Result Areatool(const TempFolder& temp, const std::string& arguments) {
  const std::string command =
      std::string(VORLENT_BIN_DIR) + "/areatool " + arguments + " >" + (temp / "stdout") + " 2>" + (temp / "stderr");
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(temp / "stderr")};
}

// Builds the word by shifts, low byte first, so the expected bytes do not depend on the host's
// byte order. A negative coordinate is passed as its two's complement: -20 becomes EC FF FF FF.
std::string LittleEndian(uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

TEST(Areatool, WritesTheAreasInTextOrderAndTheEngineReadsThemBack) {
  TempFolder temp;
  WriteHostFile(temp / "menu.txt",
                "# the title menu\n"
                "\n"
                "1 0   100 200 300 240\n"
                "  # indented comment\n"
                "\t1 1\t100 240 300 280\r\n"
                "255 255 -20 -10 0 0\n"
                "2 44 10 10 21 21");  // no line feed at the end
  // The / binds tighter than the +, so both paths are complete before the space joins them.
  const Result result = Areatool(temp, temp / "menu.txt" + " " + temp / "menu.area");
  ASSERT_EQ(result.status, 0) << result.err;

  // A count comes first, then five words for each area: id, left, top, right and bottom, 4 + 4 *
  // 20 = 84 bytes here. The id is group * 256 + index, so group 2 with index 44 gives 556.
  const std::string expected = LittleEndian(4) +                                                               //
                               LittleEndian(0x0100) + LittleEndian(100) + LittleEndian(200) +                  //
                               LittleEndian(300) + LittleEndian(240) +                                         //
                               LittleEndian(0x0101) + LittleEndian(100) + LittleEndian(240) +                  //
                               LittleEndian(300) + LittleEndian(280) +                                         //
                               LittleEndian(0xFFFF) + LittleEndian(static_cast<uint32_t>(-20)) +               //
                               LittleEndian(static_cast<uint32_t>(-10)) + LittleEndian(0) + LittleEndian(0) +  //
                               LittleEndian(556) + LittleEndian(10) + LittleEndian(10) + LittleEndian(21) +
                               LittleEndian(21);
  const std::string written = ReadHostFile(temp / "menu.area");
  EXPECT_EQ(written, expected);

  CHitAreaList list;
  list.Parse(written.data(), written.size());
  // Row 240 is the bottom of the first area and the top of the second; the hit has to go to the
  // second.
  ASSERT_NE(list.HitTest(150, 240), nullptr);
  EXPECT_EQ(list.HitTest(150, 240)->id, 0x0101u);
  ASSERT_NE(list.Find(0xFFFF), nullptr);
  EXPECT_EQ(list.Find(0xFFFF)->left, -20);
}

TEST(Areatool, EmptyTextGivesAnEmptyList) {
  TempFolder temp;
  WriteHostFile(temp / "none.txt", "# nothing here\n\n");
  ASSERT_EQ(Areatool(temp, temp / "none.txt" + " " + temp / "none.area").status, 0);
  // A text without areas still gives a file, holding just the zero count.
  EXPECT_EQ(ReadHostFile(temp / "none.area"), LittleEndian(0));
}

TEST(Areatool, BadLineIsReportedWithItsNumberAndNothingIsWritten) {
  struct Case {
    const char* line;
    const char* mentions;
  };
  // Group and index go from 0 to 255, and the coordinates must fit a signed 32-bit number: the two
  // long values lie one step beyond its ends.
  const Case cases[] = {
      {"1 2 3 4 5", "found 5"},
      {"1 2 3 4 5 6 7", "found 7"},
      {"256 0 0 0 1 1", "group"},
      {"-1 0 0 0 1 1", "group"},
      {"1 256 0 0 1 1", "index"},
      {"1 x 0 0 1 1", "index 'x'"},
      {"1 1 0 0 2147483648 1", "right"},
      {"1 1 0 -2147483649 1 1", "top"},
      {"1 1 0 0 1.5 1", "right"},
      {"1 1 0x10 0 1 1", "left"},
      {"1 1 10 0 5 1", "right lies left of left"},
      {"1 1 0 10 5 9", "bottom lies above top"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so that a file left by one cannot affect the check for the next.
    TempFolder temp;
    WriteHostFile(temp / "bad.txt", std::string("# areas\n0 0 0 0 10 10\n") + c.line + "\n0 1 0 0 10 10\n");
    const Result result = Areatool(temp, temp / "bad.txt" + " " + temp / "bad.area");
    EXPECT_EQ(result.status, 1) << c.line;
    EXPECT_NE(result.err.find("bad.txt:3:"), std::string::npos) << c.line << ": " << result.err;
    EXPECT_NE(result.err.find(c.mentions), std::string::npos) << c.line << ": " << result.err;
    EXPECT_FALSE(HostFileExists(temp / "bad.area")) << c.line;
  }
}

TEST(Areatool, ArgumentsAndFilesThatCannotBeUsed) {
  TempFolder temp;
  EXPECT_EQ(Areatool(temp, "").status, 2);
  EXPECT_NE(Areatool(temp, "").err.find("usage"), std::string::npos);
  EXPECT_EQ(Areatool(temp, "only-one").status, 2);
  const Result missing = Areatool(temp, temp / "missing.txt" + " " + temp / "out.area");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
  EXPECT_FALSE(HostFileExists(temp / "out.area"));
}

}  // namespace
