// floatdef, the tool that writes floating-sprite definitions: the bytes it writes, and the
// arguments it refuses without writing anything.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/test_support.h"

namespace {

// The exit code, or -1 if the tool did not exit normally, with what it wrote to stderr.
struct Result {
  int status;
  std::string err;
};

// The arguments go through the shell unquoted, so a caller can write '' for an empty argument.
// Each call overwrites the previous call's stdout and stderr files.
Result Floatdef(const TempFolder& temp, const std::string& arguments) {
  const std::string command =
      std::string(VORLENT_BIN_DIR) + "/floatdef " + arguments + " >" + (temp / "stdout") + " 2>" + (temp / "stderr");
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(temp / "stderr")};
}

// Shifting gives the same bytes on any host: -20, as 0xFFFFFFEC, becomes EC FF FF FF. The braces
// build the string from four characters, so zero bytes are kept.
std::string LittleEndian(uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(Floatdef, WritesThePlaceTheCentreAndTheShiftJisNamePaddedWithNuls) {
  TempFolder temp;
  const Result result = Floatdef(temp, temp / "star.def" + " 100 -20 32 16 星.akb");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string name = "\x90\xaf.akb";  // 星 in Shift-JIS
  std::string expected =
      LittleEndian(100) + LittleEndian(static_cast<uint32_t>(-20)) + LittleEndian(32) + LittleEndian(16) + name;
  // Four 4-byte numbers take 16 bytes and the name field 260. This name has 6 bytes, so 254 NULs
  // follow it.
  expected.resize(276, '\0');
  EXPECT_EQ(ReadHostFile(temp / "star.def"), expected);
}

TEST(Floatdef, RefusesWhatADefinitionCannotHold) {
  TempFolder temp;
  const std::string longest(259, 'a');
  ASSERT_EQ(Floatdef(temp, temp / "ok.def" + " 0 0 0 0 " + longest).status, 0) << "259 bytes and the NUL fit";
  // The name is measured in Shift-JIS, where a kanji takes two bytes.
  ASSERT_EQ(Floatdef(temp, temp / "ok.def" + " 0 0 0 0 " + Repeat("星", 129)).status, 0);
  struct Case {
    std::string arguments;
    const char* told;
  };
  // Each case pairs arguments with a fragment the message must contain, such as the measured
  // length or the argument's name. 4294967296 is 2^32, one more than 32 bits can hold.
  const Case cases[] = {
      {"0 0 0 0 " + std::string(260, 'a'), "260"},
      {"0 0 0 0 " + Repeat("星", 130), "260"},  // 390 bytes in UTF-8, 260 in Shift-JIS
      {"0 x 0 0 a.akb", "y 'x'"},
      {"0 0 4294967296 0 a.akb", "cx"},
      {"0 0 0 0 ''", "1 to 259"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.substr(0, 40));
    const Result result = Floatdef(temp, temp / "bad.def" + " " + c.arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
    // All cases share this path, so a file left by one refusal would also fail the cases after it.
    EXPECT_FALSE(HostFileExists(temp / "bad.def"));
  }
  // A wrong number of arguments exits with 2, distinct from the 1 for a refused value.
  EXPECT_EQ(Floatdef(temp, "too few").status, 2);
}

}  // namespace
