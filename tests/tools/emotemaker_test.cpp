/*
 * Checks the emote description reader both in process and through the built command-line tool. The
 * in-process tests hand ReadEmoteDescription a text and a callback that makes pictures from file
 * names, so they need no image files, then examine the filled EmoteData or the error text. The
 * last test writes a real PNG and a description to a temporary folder, runs the tool in a shell,
 * and parses its output with the engine's own ParseEmoteData.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "emotemaker/emote_description.h"
#include "platform/emote_data.h"
#include "support/test_support.h"

namespace {

using platform::EmoteData;
using platform::EmotePicture;

// Pictures by file name: "WxH.png" gives a W x H picture of one colour.
EmotePicture Picture(const std::string& file) {
  unsigned width = 0, height = 0;
  // sscanf counts converted numbers, so a name needs two of them to pass. "nothing.png" gives none
  // and throws, and the reader is expected to turn that exception into an error carrying the line
  // number.
  if (std::sscanf(file.c_str(), "%ux%u.png", &width, &height) != 2) throw std::runtime_error(file + ": no such file");
  // Widening width to size_t first keeps the whole product out of 32-bit arithmetic. At four bytes
  // a pixel, 40x60 gives 9600 bytes.
  return EmotePicture{width, height, 0, 0, std::vector<uint8_t>(size_t{width} * height * 4, 0xFF)};
}

// The order of the picture lines matters, because timelines refer to pictures by index: body 0,
// smile 1, shut 2, open 3, blink 4. Inserting a picture shifts the numbers expected below.
constexpr const char* kCharacter =
    "# a small character\n"
    "canvas 40 60\n"
    "anchor 20 60\n"
    "picture body 40x60.png 0 0\n"
    "picture smile 10x4.png 15 10   # the face band\n"
    "picture shut 4x2.png 18 20\n"
    "picture open 4x3.png 18 20\n"
    "picture blink 10x2.png 15 12\n"
    "pose pose_stand 48 body\n"
    "face face_smile 30 smile mouth=shut,open eyes=blink\n"
    "sub sub_drop 10 loop smile\n";

TEST(Emotemaker, ReadsPosesFacesAndLayers) {
  EmoteData data;
  std::string error;
  ASSERT_TRUE(emotemaker::ReadEmoteDescription(kCharacter, Picture, &data, &error)) << error;
  EXPECT_EQ(data.canvasWidth, 40u);
  EXPECT_EQ(data.anchorY, 60);
  // The sizes are asserted, not just expected, because the lines after them index into the
  // vectors.
  ASSERT_EQ(data.pictures.size(), 5u);
  EXPECT_EQ(data.pictures[1].x, 15);
  EXPECT_EQ(data.pictures[3].height, 3u);
  ASSERT_EQ(data.timelines.size(), 3u);
  EXPECT_EQ(data.timelines[0].kind, platform::EmoteTimelineKind::kPose);
  EXPECT_EQ(data.timelines[0].lengthFrames, 48u);
  EXPECT_EQ(data.timelines[1].label, "face_smile");
  // The layer is the index of smile, the second picture. The mouth pair is read closed first, so
  // mouth=shut,open gives 2 and then 3.
  EXPECT_EQ(data.timelines[1].layers, std::vector<uint32_t>{1});
  EXPECT_EQ(data.timelines[1].mouthClosed, 2u);
  EXPECT_EQ(data.timelines[1].mouthOpen, 3u);
  EXPECT_EQ(data.timelines[1].eyesClosed, 4u);
  EXPECT_TRUE(data.timelines[2].loop);
  EXPECT_FALSE(data.timelines[1].loop);
}

TEST(Emotemaker, RefusesWhatTheEngineWouldRefuseNamingTheLine) {
  // Each text has one fault and is paired with the complete message. Line numbers count from 1.
  // The missing canvas and the canvas size are reported without a line number. In the last case
  // the parts start at 0 and 5000, so they span 5004 pixels, over the limit of 4096.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"canvas 40 60\npicture a 4x4.png 0 0\npose p 10 b\n", "line 3: no picture named b"},
      {"canvas 40 x\n", "line 1: the height is not a number: x"},
      {"canvas 40 60\npicture a nothing.png 0 0\n", "line 2: nothing.png: no such file"},
      {"canvas 40 60\npicture a 4x4.png 0 0\npicture a 4x4.png 0 0\n", "line 3: picture a named twice"},
      {"canvas 40 60\npose p 1\nface p 1\n", "line 3: label p used twice"},
      {"canvas 40 60\nface f 1 mouth=a\n", "line 2: mouth=CLOSED,OPEN expected: mouth=a"},
      {"canvas 40 60\nwhatever\n", "line 2: not understood: whatever"},
      {"anchor 1 2\n", "no canvas line"},
      {"canvas 0 60\n", "canvas size out of range"},
      {"canvas 40 60\n+ 4x4.png 0 0\n", "line 2: a + line follows a picture line or another + line"},
      {"canvas 40 60\npicture a 4x4.png 0 0\npose p 1 a\n+ 4x4.png 0 0\n",
       "line 4: a + line follows a picture line or another + line"},
      {"canvas 40 60\npicture a 4x4.png 0 0\n+ 4x4.png 0\n", "line 3: + FILE X Y expected: + 4x4.png 0"},
      {"canvas 40 60\npicture a 4x4.png 0 0\n+ 4x4.png 5000 0\n",
       "line 3: the picture's parts span more than 4096 pixels either way"},
  };
  for (const auto& c : cases) {
    // Fresh results for each case keep one case's message from satisfying the next.
    EmoteData data;
    std::string error;
    EXPECT_FALSE(emotemaker::ReadEmoteDescription(c.text, Picture, &data, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

TEST(Emotemaker, LaysPartsOverOneAnotherIntoOnePicture) {
  // An opaque red 2x2 square, and over it, a pixel down and right, a half-transparent blue 2x2.
  const auto parts = [](const std::string& file) {
    // Any name but red.png gives the blue, whose alpha 0x80 is 128 of 255.
    const uint32_t colour = file == "red.png" ? 0xFFFF0000 : 0x800000FF;  // 0xAARRGGBB
    EmotePicture picture{2, 2, 0, 0, {}};
    for (int i = 0; i < 4; ++i) {
      // Taking the lowest byte first stores each pixel as B, G, R, A, so the red becomes 00 00 FF
      // FF.
      for (int shift : {0, 8, 16, 24}) picture.pixels.push_back(static_cast<uint8_t>(colour >> shift));
    }
    return picture;
  };
  EmoteData data;
  std::string error;
  // The comment line between the picture and its + line must not break the link between them, and
  // the indentation before + must be accepted.
  ASSERT_TRUE(emotemaker::ReadEmoteDescription("canvas 40 60\n"
                                               "picture body red.png 10 20\n"
                                               "  # the glass over it\n"
                                               "  + glass.png 11 21\n"
                                               "pose pose_stand 48 body\n",
                                               parts, &data, &error))
      << error;
  ASSERT_EQ(data.pictures.size(), 1u);
  const EmotePicture& body = data.pictures[0];
  // The joined picture starts at the top left corner of the parts' union. Red covers columns 10
  // and 11 and the glass 11 and 12, which makes three columns from 10; the rows work out likewise
  // from 20.
  EXPECT_EQ(body.x, 10);
  EXPECT_EQ(body.y, 20);
  ASSERT_EQ(body.width, 3u);
  ASSERT_EQ(body.height, 3u);
  // The row length 3 is fixed here, so this holds only after the width and height assertions
  // above.
  const auto at = [&](int x, int y) {
    const uint8_t* p = &body.pixels[static_cast<size_t>(y * 3 + x) * 4];
    return std::vector<int>{p[2], p[1], p[0], p[3]};  // R, G, B, A
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{255, 0, 0, 255}));  // the red alone
  // Blue contributes 128 and leaves 255 - 128 = 127 of the red; over an opaque pixel the alpha
  // stays 255.
  EXPECT_EQ(at(1, 1), (std::vector<int>{127, 0, 128, 255}));  // the blue over the red, half and half
  // Where the blue lies over nothing it keeps its colour and its alpha, not a darkened blue.
  EXPECT_EQ(at(2, 2), (std::vector<int>{0, 0, 255, 128}));
  EXPECT_EQ(at(2, 0), (std::vector<int>{0, 0, 0, 0}));  // neither covers it
}

TEST(Emotemaker, ToolWritesAFileTheEngineLoads) {
  TempFolder temp;
  std::vector<uint32_t> pixels(6 * 4, 0xFF336699);
  png_image png;
  // libpng's simplified API expects the structure cleared and its version set before use.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = 6;
  png.height = 4;
  // On a little-endian host 0xFF336699 lies in memory as 99 66 33 FF, which is this format's byte
  // order.
  png.format = PNG_FORMAT_BGRA;
  ASSERT_TRUE(png_image_write_to_file(&png, (temp / "body.png").c_str(), 0, pixels.data(), 0, nullptr));
  WriteHostFile(temp / "character.txt", "canvas 6 4\nanchor 3 4\npicture body body.png 0 0\npose pose_stand 24 body\n");

  const std::string out = temp / "ta00_h0007.psb";
  const std::string command =
      std::string(VORLENT_BIN_DIR) + "/emotemaker " + (temp / "character.txt") + " " + out + " 2>" + (temp / "stderr");
  const int status = std::system(command.c_str());
  // The value from std::system is a wait status, and WEXITSTATUS means something only once
  // WIFEXITED holds. The captured stderr explains a failure.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadHostFile(temp / "stderr");
  // The string carries binary data, so its size is passed along explicitly and NUL bytes do not
  // cut it short.
  const std::string image = ReadHostFile(out);
  EmoteData data;
  std::string error;
  ASSERT_TRUE(platform::ParseEmoteData(reinterpret_cast<const uint8_t*>(image.data()), image.size(), &data, &error))
      << error;
  ASSERT_EQ(data.pictures.size(), 1u);
  EXPECT_EQ(data.pictures[0].pixels[0], 0x99);  // blue, the first byte of B, G, R, A
  EXPECT_EQ(data.pictures[0].pixels[2], 0x33);
  EXPECT_EQ(data.timelines.at(0).label, "pose_stand");

  WriteHostFile(temp / "broken.txt", "canvas 6 4\npicture body missing.png 0 0\n");
  const int failed = std::system((std::string(VORLENT_BIN_DIR) + "/emotemaker " + (temp / "broken.txt") + " " +
                                  (temp / "x.psb") + " 2>" + (temp / "stderr"))
                                     .c_str());
  EXPECT_TRUE(WIFEXITED(failed) && WEXITSTATUS(failed) == 1);
  EXPECT_NE(ReadHostFile(temp / "stderr").find("line 2: "), std::string::npos);
}

}  // namespace
