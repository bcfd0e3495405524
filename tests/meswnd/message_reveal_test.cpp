#include "meswnd/message_reveal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/dib.h"

namespace {

constexpr uint32_t kInk = 0xFF224466;
// The window's text area with a 40 by 50 cell: two lines fit (y 66 and 116).
constexpr RevealLayout kLayout = {40, 50, 280, 66, 1120, 202};

// Shift-JIS pieces.
const std::vector<uint8_t> kA = {0x82, 0xA0};      // "あ"
const std::vector<uint8_t> kStop = {0x81, 0x42};   // "。"
const std::vector<uint8_t> kComma = {0x81, 0x41};  // "、"
const std::vector<uint8_t> kBreak = {0x1C, 0x00};  // line break
const std::vector<uint8_t> kOther = {0x1C, 0x05};  // a control code the reveal passes over

std::vector<uint8_t> Text(std::initializer_list<std::vector<uint8_t>> pieces) {
  std::vector<uint8_t> bytes;
  for (const auto& piece : pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
  return bytes;
}

class MessageRevealTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_.Create(1280, 220);
    text_.Create(1280, 220);
    page_.Lock();
    for (int32_t y = 0; y < 220; ++y) {
      for (int32_t x = 0; x < 1280; ++x) std::memcpy(page_.GetPixelAddress(x, y), &kInk, 4);
    }
    page_.Unlock();
    text_.Clear();
  }

  bool Shown(int32_t x, int32_t y) {
    uint32_t pixel = 0;
    text_.Lock();
    std::memcpy(&pixel, text_.GetPixelAddress(x, y), 4);
    text_.Unlock();
    return pixel == kInk;
  }

  // Runs the reveal to its end, each step when it is due, noting how long after each cell the
  // next is due ("end" for the last, "stuck" when the reveal stops waiting below the area).
  std::string Run(const std::vector<uint8_t>& bytes, int32_t speed, bool punctuationWait, int32_t penX = 280,
                  int32_t penY = 66) {
    uint32_t now = 1000;
    reveal_.Start(bytes, -1, penX, penY, message_timing::CharacterDelay(speed), punctuationWait, now);
    std::string delays;
    for (int guard = 0; guard < 64; ++guard) {
      const auto result = reveal_.Step(kLayout, page_, text_, now);
      if (result == MessageReveal::StepResult::kFinished) return delays + "end";
      if (result == MessageReveal::StepResult::kWaiting) return delays + "stuck";
      delays += std::to_string(reveal_.NextTime() - now) + " ";
      // Not a moment early: one millisecond before the due time nothing happens.
      if (reveal_.Step(kLayout, page_, text_, reveal_.NextTime() - 1) != MessageReveal::StepResult::kWaiting) {
        return delays + "early";
      }
      now = reveal_.NextTime();
    }
    return delays + "endless";
  }

  CDIB page_;
  CDIB text_;
  MessageReveal reveal_;
};

TEST(MessageTiming, DelaysFromTheSettings) {
  const struct {
    int32_t speed;
    int32_t character;
    int32_t autoCharacter;
    int32_t readSkip;
  } cases[] = {
      {50, 75, 125, 250},
      {100, 0, 0, 0},
      {0, 150, 250, 500},
      {30, 105, 175, 350},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_timing::CharacterDelay(c.speed), c.character) << c.speed;
    EXPECT_EQ(message_timing::AutoCharacterDelay(c.speed), c.autoCharacter) << c.speed;
    EXPECT_EQ(message_timing::ReadSkipDelay(c.speed), c.readSkip) << c.speed;
  }
  // 20 bytes still to come at auto speed 50: 500 + 10 x 125.
  EXPECT_EQ(message_timing::AutoAdvanceDelay(20, 50), 1750);
  EXPECT_EQ(message_timing::AutoAdvanceDelay(21, 50), 1750);
}

TEST_F(MessageRevealTest, CharacterDelaysAndPunctuationWaits) {
  const struct {
    const char* what;
    std::vector<uint8_t> text;
    int32_t speed;
    bool punctuationWait;
    const char* delays;
  } cases[] = {
      {"speed 50", Text({kA, kA, kA}), 50, true, "75 75 end"},
      {"slowest", Text({kA, kA, kA}), 0, true, "150 150 end"},
      {"a full stop waits 300 more", Text({kA, kStop, kA, kA}), 50, true, "75 375 75 end"},
      {"a comma too", Text({kComma, kA}), 50, true, "375 end"},
      {"without punctuation waits", Text({kA, kStop, kA, kA}), 50, false, "75 75 75 end"},
      {"a control code costs one step", Text({kA, kOther, kA, kA}), 50, true, "75 75 75 end"},
      {"single-byte characters", Text({{'a', 'b', 'c'}}), 50, true, "75 end"},
      {"speed 100: nothing between cells", Text({kA, kA, kA}), 100, true, "0 0 end"},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(Run(c.text, c.speed, c.punctuationWait), c.delays) << c.what;
  }
}

TEST_F(MessageRevealTest, CellsLandWhereThePenIs) {
  // A line break, then a second line.
  Run(Text({kA, kBreak, kA, {'x'}, kA}), 50, true);
  EXPECT_TRUE(Shown(280, 66));
  EXPECT_TRUE(Shown(319, 115));
  EXPECT_FALSE(Shown(320, 66)) << "the break leaves the rest of the first line";
  EXPECT_TRUE(Shown(280, 116));
  EXPECT_TRUE(Shown(339, 116)) << "a single-byte cell is half as wide";
  EXPECT_TRUE(Shown(379, 116));
  EXPECT_FALSE(Shown(380, 116));
  EXPECT_FALSE(Shown(279, 66));
}

TEST_F(MessageRevealTest, LineStartRuleAtTheRightLimit) {
  // An ordinary character at the limit goes to the next line.
  SetUp();
  EXPECT_EQ(Run(Text({kA}), 50, true, 1120, 66), "end");
  EXPECT_TRUE(Shown(280, 116));
  EXPECT_FALSE(Shown(1120, 66));
  // A full stop at the limit stays on its line, past the limit.
  SetUp();
  EXPECT_EQ(Run(Text({kStop}), 50, true, 1120, 66), "end");
  EXPECT_TRUE(Shown(1120, 66));
  EXPECT_FALSE(Shown(280, 116));
  // A single-byte character is never wrapped.
  SetUp();
  EXPECT_EQ(Run(Text({{'a', 'b'}}), 50, true, 1110, 66), "end");
  EXPECT_TRUE(Shown(1129, 66));
  EXPECT_FALSE(Shown(280, 116));
}

TEST_F(MessageRevealTest, RevealStopsBelowTheArea) {
  // A wrap that would pass the bottom copies nothing and leaves the rest to a click.
  EXPECT_EQ(Run(Text({kA, kA, kA}), 50, true, 1120, 116), "stuck");
  EXPECT_FALSE(Shown(280, 166));
  EXPECT_FALSE(Shown(1120, 116));
  // A pen already below the area does nothing at all.
  SetUp();
  EXPECT_EQ(Run(Text({kA, kA}), 50, true, 280, 166), "stuck");
  EXPECT_FALSE(Shown(280, 166));
  EXPECT_EQ(reveal_.GetIndex(), 0);
}

}  // namespace
