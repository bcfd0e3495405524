// The arrow keys of the confirmation boxes: the item each key moves the pointer to, from each
// item, in the box with the do-not-ask mark and in the extras' box without it.
#include "screens/system/dialog_arrows.h"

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
      {Arrow::kLeft, true, {kYes, kYes, kYes, kYes}},
      {Arrow::kRight, true, {kYes, kNo, kNo, kArrowStays}},
      {Arrow::kUp, true, {kYes, kArrowStays, kArrowStays, kNo}},
      {Arrow::kDown, true, {kYes, kMark, kMark, kArrowStays}},
      {Arrow::kLeft, false, {kYes, kYes, kYes, kYes}},
      {Arrow::kRight, false, {kYes, kNo, kNo, kArrowStays}},
      {Arrow::kUp, false, {kYes, kArrowStays, kArrowStays, kYes}},
      {Arrow::kDown, false, {kYes, kArrowStays, kArrowStays, kArrowStays}},
  };
  for (const Row& row : rows) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Target(row.arrow, kFrom[i], row.withMark), ArrowMoveOrStay(row.to[i]))
          << "arrow " << static_cast<int>(row.arrow) << (row.withMark ? " with" : " without") << " the mark, from "
          << kFrom[i];
    }
  }
}

}  // namespace
