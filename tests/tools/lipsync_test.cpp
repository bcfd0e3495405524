/*
 * Turns generated and hand-built sound bytes into mouth values, one number from 0 (shut) to 1
 * (wide open) for each 1/60 s, and checks their count, range and shape. The in-process tests
 * decode bytes to a Sound and compute the values from it, while the last test runs the built
 * command-line tool on files in a temporary folder and checks its output text, exit status and
 * error message.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "lipsync/mouth_values.h"
#include "soundmaker/sound_maker.h"
#include "support/test_support.h"

namespace {

// A failed decode is recorded without stopping the test, so the values are then computed from
// whatever the sound holds.
std::vector<double> ValuesOf(const std::vector<uint8_t>& file) {
  lipsync::Sound sound;
  std::string error;
  EXPECT_TRUE(lipsync::DecodeSound(file, &sound, &error)) << error;
  return lipsync::MouthValues(sound);
}

// A WAVE file of 8-bit PCM in two channels at 600 frames a second (10 frames a 1/60 s).
std::vector<uint8_t> EightBitWave(const std::vector<uint8_t>& frames) {
  // WAVE numbers are little-endian: 600 (0x258) goes out as 58 02 00 00.
  const auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36, plus the samples.
  put32(out, static_cast<uint32_t>(36 + frames.size()));
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  put32(out, 16);
  out.insert(out.end(), {1, 0, 2, 0});  // PCM, two channels
  put32(out, 600);
  // Bytes a second: 600 frames of 2 bytes.
  put32(out, 1200);
  out.insert(out.end(), {2, 0, 8, 0});  // two bytes a frame, 8 bits
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  put32(out, static_cast<uint32_t>(frames.size()));
  out.insert(out.end(), frames.begin(), frames.end());
  return out;
}

TEST(Lipsync, OneValueEachSixtiethOfASecondFollowingTheLoudness) {
  soundmaker::Recipe steady;
  steady.seconds = 1.0;
  steady.toneHz = 300;
  soundmaker::Recipe syllables = steady;
  syllables.syllablesPerSecond = 2;  // loud at 0.25 s and 0.75 s, quiet at 0, 0.5 and 1 s
  soundmaker::Recipe silent = steady;
  // Silence has no loudest part to measure against; a NaN from dividing by zero would fail the
  // checks below.
  silent.amplitude = 0;
  soundmaker::Recipe shortOgg = steady;
  shortOgg.seconds = 0.5;

  const struct {
    const char* name;
    std::vector<uint8_t> file;
    size_t count;
    std::vector<std::pair<size_t, double>> expected;  // index, value (within 0.03)
  } cases[] = {
      {"steady WAVE", soundmaker::MakeWav(steady), 60, {{0, 1}, {30, 1}, {59, 1}}},
      {"steady Ogg", soundmaker::MakeOgg(shortOgg), 30, {{1, 1}, {15, 1}, {28, 1}}},
      {"syllables", soundmaker::MakeWav(syllables), 60, {{0, 0}, {15, 1}, {30, 0}, {44, 1}, {59, 0}}},
      {"silence", soundmaker::MakeWav(silent), 60, {{0, 0}, {30, 0}}},
  };
  for (const auto& c : cases) {
    const std::vector<double> values = ValuesOf(c.file);
    // A wrong count must end the test here, since indexing the vector below is unchecked.
    ASSERT_EQ(values.size(), c.count) << c.name;
    for (const auto& [index, value] : c.expected) EXPECT_NEAR(values[index], value, 0.03) << c.name << " at " << index;
    for (double value : values) {
      EXPECT_GE(value, 0.0) << c.name;
      EXPECT_LE(value, 1.0) << c.name;
    }
  }
  // The syllables' rise is gradual, the quiet below 0.1 of the loudest shut.
  const std::vector<double> rising = ValuesOf(soundmaker::MakeWav(syllables));
  // Index 15 is 0.25 s, the first peak, so indexes 5 and 10 lie on the way up to it.
  EXPECT_GT(rising[5], 0.3);
  EXPECT_LT(rising[5], rising[10]);
  EXPECT_LT(rising[10], rising[15]);
}

TEST(Lipsync, EightBitStereoWaveWithAShortLastPart) {
  // 10 silent frames, then 5 at full swing in both channels: a closed and a wide-open mouth.
  std::vector<uint8_t> frames(20, 128);
  // Each pass adds one frame, the same byte for both channels. The 15 frames make one full part of
  // 10 and one of 5, which still gets its own value.
  for (int i = 0; i < 5; ++i) frames.insert(frames.end(), 2, i % 2 ? 255 : 0);
  EXPECT_EQ(ValuesOf(EightBitWave(frames)), (std::vector<double>{0, 1}));
}

TEST(Lipsync, RefusesWhatIsNotASound) {
  const struct {
    const char* name;
    // A std::string, because two of the inputs contain zero bytes and need an explicit length.
    std::string bytes;
    const char* error;
  } cases[] = {
      {"text", "0,0.5,1", "neither a WAVE file nor an Ogg stream"},
      {"no format chunk", std::string("RIFF\x04\0\0\0WAVEdata\0\0\0\0", 20), "not a WAVE file of 8- or 16-bit PCM"},
      {"Ogg page header only", std::string("OggS\0\x02", 6) + std::string(40, '\0'), "not an Ogg Vorbis stream"},
  };
  for (const auto& c : cases) {
    lipsync::Sound sound;
    std::string error;
    EXPECT_FALSE(lipsync::DecodeSound(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), &sound, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  // A WAVE file cut in its samples keeps what is there.
  std::vector<uint8_t> cut = soundmaker::MakeWav(soundmaker::Recipe{});
  // The header still announces the full data size, so decoding must accept fewer samples than
  // promised.
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(ValuesOf(cut).empty());
}

TEST(Lipsync, ToolWritesTheTextTheEngineReads) {
  // Two decimals at most, rounded and without trailing zeros: 0.126 becomes 0.13 and 0.999 becomes
  // 1.
  EXPECT_EQ(lipsync::FormatMouthValues({0, 0.5, 1, 0.126, 0.999, 0.3}), "0,0.5,1,0.13,1,0.3");

  TempFolder temp;
  std::vector<uint8_t> frames(20, 128);
  for (int i = 0; i < 10; ++i) frames.insert(frames.end(), 2, i % 2 ? 255 : 0);
  const std::vector<uint8_t> wave = EightBitWave(frames);
  WriteHostFile(temp / "voice.wav", std::string(wave.begin(), wave.end()));
  const std::string tool = std::string(VORLENT_BIN_DIR) + "/lipsync ";
  const int status =
      std::system((tool + (temp / "voice.wav") + " " + (temp / "voice.txt") + " 2>" + (temp / "stderr")).c_str());
  // The exit status is meaningful only if the process ended normally, so that is tested first.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadHostFile(temp / "stderr");
  EXPECT_EQ(ReadHostFile(temp / "voice.txt"), "0,1");

  WriteHostFile(temp / "text.wav", "not a sound");
  const int refused =
      std::system((tool + (temp / "text.wav") + " " + (temp / "x.txt") + " 2>" + (temp / "stderr")).c_str());
  EXPECT_TRUE(WIFEXITED(refused) && WEXITSTATUS(refused) == 1);
  EXPECT_NE(ReadHostFile(temp / "stderr").find("neither a WAVE file nor an Ogg stream"), std::string::npos);
}

}  // namespace
