// The arrow keys of the confirmation boxes: the item each key moves the pointer to, from each
// item, in the box with the do-not-ask mark and in the extras' box without it.
#include "screens/dialog_arrows.h"

#include <gtest/gtest.h>

namespace {

using namespace dialog_arrows;

TEST(DialogArrowsTest, EachKeyMovesByTheTable) {
  constexpr int32_t kFrom[] = {kNothing, kYes, kNo, kMark};
  struct Row {
    Arrow arrow;
    bool withMark;
    int32_t to[4];  // from nothing, yes, no, the mark
  };
  const Row rows[] = {
      {Arrow::kLeft, true, {kYes, kYes, kYes, kYes}},  {Arrow::kRight, true, {kYes, kNo, kNo, kStay}},
      {Arrow::kUp, true, {kYes, kStay, kStay, kNo}},   {Arrow::kDown, true, {kYes, kMark, kMark, kStay}},
      {Arrow::kLeft, false, {kYes, kYes, kYes, kYes}}, {Arrow::kRight, false, {kYes, kNo, kNo, kStay}},
      {Arrow::kUp, false, {kYes, kStay, kStay, kYes}}, {Arrow::kDown, false, {kYes, kStay, kStay, kStay}},
  };
  for (const Row& row : rows) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Target(row.arrow, kFrom[i], row.withMark), row.to[i])
          << "arrow " << static_cast<int>(row.arrow) << (row.withMark ? " with" : " without") << " the mark, from "
          << kFrom[i];
    }
  }
}

}  // namespace
