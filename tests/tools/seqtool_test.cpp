// seqtool writes the sequence its text describes, as the engine reads it back; patterntool's
// shapes rank the pixels in the order they name.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "meswnd/face_voice_file.h"
#include "platform/text_codec.h"
#include "seqtool/sequence_text.h"
#include "support/test_support.h"

namespace {

struct Result {
  // The tool's exit code, or -1 when it did not exit normally, for example when a signal ended it.
  int status;
  std::string err;
};

// Runs a built tool through the shell and waits for it. The arguments are pasted in as they are,
// so a caller must quote what the shell would treat as special. Every run in the same folder
// overwrites the same two output files, which is why the error text is read before returning.
Result RunTool(const TempFolder& temp, const std::string& tool, const std::string& arguments) {
  const std::string command = std::string(VORLENT_BIN_DIR) + "/" + tool + " " + arguments + " >" + (temp / "stdout") +
                              " 2>" + (temp / "stderr");
  const int status = std::system(command.c_str());
  // std::system gives a wait status, not an exit code, so it has to be unpacked before it can be
  // compared with 0, 1 or 2.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(temp / "stderr")};
}

}  // namespace

TEST(Seqtool, WritesTheRecordsOfItsTextAsTheEngineReadsThem) {
  TempFolder temp;
  // Five records, with the indented lines adding to the record above them. One line ends in CR LF
  // and the last has no line end at all; both must still be read.
  WriteHostFile(temp / "scene.txt",
                "# a scene\n"
                "screen image=bg01.akb time=0 next=evening\n"
                "  layer entry=0 mode=0 image=tree.akb\n"
                "  layer entry=2 mode=1 image=\xE5\xA4\x95\xE6\x97\xA5.akb\n"  // 夕日.akb
                "character position=1 scale=90 picture=ch.akb expression=smile.akb time=400 next=2\n"
                "screen image=bg02.akb disabled label=evening time=1200\r\n"
                "emote id=3 face=2 chain=4\n"
                "  file name=girl.emo\n"
                "face hide disabled");
  const Result result = RunTool(temp, "seqtool", temp / "scene.txt" + " " + temp / "scene.seq");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string bytes = ReadHostFile(temp / "scene.seq");
  // The bytes go through the engine's own parser, so a field the tool puts in the wrong place
  // shows up here.
  const auto records = face_voice::ParseSequence(std::vector<uint8_t>(bytes.begin(), bytes.end()), nullptr);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 5u);
  const auto& r = *records;
  EXPECT_EQ(r[0].kind, face_voice::kScreenLayers);
  // next=evening is resolved to the index of the record with that label, the third, so 2. The
  // character record reaches the same one by writing next=2.
  EXPECT_EQ(r[0].next, 2) << "the label's record";
  ASSERT_EQ(r[0].items.size(), 2u);
  EXPECT_EQ(r[0].items[1].entry, 2);
  EXPECT_EQ(r[0].items[1].mode, 1);
  // The text file is UTF-8 while the sequence holds Shift-JIS, so the expected name is converted
  // first.
  EXPECT_EQ(r[0].items[1].image, platform::Sjis("夕日.akb"));
  EXPECT_EQ(r[1].kind, face_voice::kStandingCharacter);
  EXPECT_EQ((std::vector<uint32_t>{r[1].position, r[1].scale, r[1].time}), (std::vector<uint32_t>{1, 90, 400}));
  EXPECT_EQ(r[1].expression, "smile.akb");
  EXPECT_EQ(r[1].next, 2);
  EXPECT_EQ(r[2].enabled, 0u);
  EXPECT_EQ(r[2].time, 1200u);
  EXPECT_EQ(r[3].files, (std::vector<std::string>{"girl.emo"}));
  EXPECT_EQ((std::vector<int32_t>{r[3].emote.id, r[3].emote.face, r[3].emote.chainMode}),
            (std::vector<int32_t>{3, 2, 4}));
  EXPECT_EQ(r[4].kind, face_voice::kWindowFace);
  EXPECT_EQ(r[4].emote.count, face_voice::kHide);
}

TEST(Seqtool, ALineItCannotReadIsNamedAndNothingIsWritten) {
  struct Case {
    const char* text;
    size_t line;
    const char* mentions;
  };
  const Case cases[] = {
      {"slide image=a.akb\n", 1, "'slide' is no record"},
      {"character position=4\n", 1, "position '4'"},
      {"screen image=a.akb\nfile name=b.emo\n", 2, "belongs under an 'emote' or 'face'"},
      {"layer entry=0 image=a.akb\n", 1, "before any record"},
      {"pictures background=a.akb colour=red\n", 1, "'colour' is not a word"},
      {"pictures next=nowhere\n", 1, "nor a label"},
      {"pictures next=1\n", 1, "next '1'"},
      {"face hide\n  file name=a.emo\n", 2, "hides takes no files"},
      {"pictures label=a\npictures label=a\n", 2, "label 'a'"},
  };
  for (const Case& c : cases) {
    try {
      seqtool::ParseSequenceText(c.text);
      ADD_FAILURE() << c.text << " was read";
    } catch (const seqtool::TextError& error) {
      EXPECT_EQ(error.line, c.line) << c.text;
      EXPECT_NE(error.message.find(c.mentions), std::string::npos) << c.text << ": " << error.message;
    }
  }
  // A chain that comes back is the engine's refusal: the tool says so and writes nothing.
  TempFolder temp;
  // Both labels exist, so no single line is wrong; the loop a, b, a shows only when the chain is
  // followed.
  WriteHostFile(temp / "loop.txt", "pictures label=a next=b\npictures label=b next=a\n");
  const Result result = RunTool(temp, "seqtool", temp / "loop.txt" + " " + temp / "loop.seq");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("comes back"), std::string::npos) << result.err;
  EXPECT_FALSE(HostFileExists(temp / "loop.seq"));
}

TEST(Patterntool, ShapesRankThePixelsInTheirOrder) {
  TempFolder temp;
  struct Case {
    const char* shape;
    int first[2];  // a pixel of rank 0
    int last[2];   // a pixel of rank 255
    int between[2];
  };
  // Pixels are x, y in a 100x50 pattern. With blinds:5 each band is 50 / 5 = 10 rows high, so the
  // second band runs from row 10, rank 0, to row 19, rank 255.
  const Case cases[] = {
      {"left", {0, 5}, {99, 5}, {50, 9}},     {"right", {99, 0}, {0, 0}, {50, 0}},
      {"down", {3, 0}, {3, 49}, {3, 25}},     {"up", {3, 49}, {3, 0}, {3, 25}},
      {"circle", {50, 25}, {0, 0}, {25, 12}}, {"blinds:5", {7, 10}, {7, 19}, {7, 15}},
  };
  for (const Case& c : cases) {
    // The case's index names the file, p0.bin to p5.bin.
    const std::string out = temp / (std::string("p") + std::to_string(&c - cases) + ".bin");
    const Result result = RunTool(temp, "patterntool", std::string("'") + c.shape + "' " + out + " --size 100x50");
    ASSERT_EQ(result.status, 0) << c.shape << ": " << result.err;
    const std::string bytes = ReadHostFile(out);
    // One byte for each pixel: 100 x 50 = 5000.
    ASSERT_EQ(bytes.size(), 5000u) << c.shape;
    // Rows follow one another from the top: pixel {7, 19} is byte 19 * 100 + 7 = 1907. The cast
    // matters where char is signed, since rank 255 would otherwise read as -1.
    auto rank = [&](const int p[2]) { return static_cast<uint8_t>(bytes[static_cast<size_t>(p[1]) * 100 + p[0]]); };
    EXPECT_EQ(rank(c.first), 0) << c.shape;
    EXPECT_EQ(rank(c.last), 255) << c.shape;
    EXPECT_GT(rank(c.between), 0) << c.shape;
    EXPECT_LT(rank(c.between), 255) << c.shape;
  }
  // An unknown shape is a misuse of the command line and exits with 2, unlike the 1 for a text
  // that is refused.
  EXPECT_EQ(RunTool(temp, "patterntool", "spiral " + temp / "x.bin").status, 2);
}
