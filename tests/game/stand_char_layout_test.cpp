// Where standing characters stand and which of them is drawn over which.
#include "game/stand_char_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using stand_char::PriorityRecord;

// Only a lower-case first letter from 'a' to 'e' gives a kind, 0 to 4, and the rest of the name
// plays no part: "c" alone is 2. An upper-case letter, a later letter or an empty name gives -1.
TEST(StandCharLayout, KindComesFromTheFirstLetterOfThePicturesName) {
  const struct {
    const char* name;
    int32_t kind;
  } cases[] = {{"a_girl01", 0}, {"b01", 1}, {"c", 2}, {"d_x", 3}, {"e99", 4}, {"f01", -1}, {"A01", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(stand_char::KindOf(c.name), c.kind) << '"' << c.name << '"';
}

// Each kind's rows lie on a straight line in the scale. Kind 0 fits 100 - 280 * scale, so 50%
// gives -40; kind 2 fits 230 - 480 * scale, so 80% gives -154.
TEST(StandCharLayout, BaseLineFollowsKindAndScale) {
  const struct {
    int32_t kind;
    int32_t percent;
    int32_t y;
  } cases[] = {
      {0, 100, -180}, {1, 100, -180}, {2, 100, -250}, {3, 100, -250}, {4, 100, -250},
      {0, 0, 100},    {2, 0, 230},    {0, 50, -40},   {1, 120, -252}, {2, 80, -154},
      {-1, 100, -120},  // no kind: the position's own y
      {-1, 50, -120},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stand_char::BaseLine(c.kind, stand_char::ScaleFactor(c.percent), -120), c.y)
        << "kind " << c.kind << " at " << c.percent << "%";
  }
}

// The picture is 2048 pixels wide, so half the difference to the screen's width is added to the
// position's x: (1280 - 2048) / 2 = -384, and on a 1920-pixel screen 400 - 64 = 336.
TEST(StandCharLayout, TheWidePictureIsCentredOnTheScreen) {
  EXPECT_EQ(stand_char::SpriteX(0, 1280), -384);
  EXPECT_EQ(stand_char::SpriteX(-400, 1280), -784);
  EXPECT_EQ(stand_char::SpriteX(400, 1920), 336);
}

TEST(StandCharLayout, ALargerCharacterIsDrawnOverASmallerOne) {
  const PriorityRecord none;
  const struct {
    const char* what;
    std::array<PriorityRecord, 4> records;  // by position
    std::array<int32_t, 4> given;
  } cases[] = {
      {"nobody", {none, none, none, none}, {-1, -1, -1, -1}},
      {"one alone keeps its priority", {none, PriorityRecord{1, 100, 7}, none, none}, {-1, 7, -1, -1}},
      {"the larger at position 1 goes over position 0",
       {PriorityRecord{0, 100, 8}, PriorityRecord{1, 120, 7}, none, none},
       {8, 9, -1, -1}},
      {"equal scales keep their priorities",
       {PriorityRecord{0, 100, 8}, PriorityRecord{1, 100, 7}, PriorityRecord{2, 100, 6}, none},
       {8, 7, 6, -1}},
      {"the smaller at the front gives way",
       {PriorityRecord{0, 80, 8}, PriorityRecord{1, 100, 7}, PriorityRecord{2, 120, 6}, none},
       {8, 9, 10, -1}},
      {"four sizes stack from small to large",
       {PriorityRecord{0, 140, 8}, PriorityRecord{1, 120, 7}, PriorityRecord{2, 100, 6}, PriorityRecord{3, 80, 5}},
       {8, 7, 6, 5}},
      {"two equals share a priority under a larger one",
       {PriorityRecord{0, 100, 8}, PriorityRecord{1, 100, 8}, PriorityRecord{2, 120, 6}, none},
       {8, 8, 9, -1}},
      {"the largest goes over its equal when it comes last",
       {PriorityRecord{0, 100, 8}, PriorityRecord{1, 120, 9}, PriorityRecord{2, 120, 9}, none},
       {8, 9, 10, -1}},
  };
  // The records go in by position, and an empty one comes back as -1. Sizes 80, 100 and 120 with
  // priorities 8, 7 and 6 become 8, 9 and 10: each larger one is lifted just above the one before
  // it.
  for (const auto& c : cases) EXPECT_EQ(stand_char::ReorderPriorities(c.records), c.given) << c.what;
}

}  // namespace
