// The notebook's page stages: which rows of an entry's page picture show for a progress value, where
// a dropped band closes up and where the unseen-content mark goes; and that unlocking everything
// brings each page to its last stage.
#include "screens/system/notebook_stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>

namespace {

using namespace notebook_stages;

struct Case {
  int32_t entry;
  int32_t height;
  uint8_t progress;
  bool bandKept;
  std::optional<BandMove> bandMove;
  std::optional<int32_t> cutFrom;
  int32_t resultHeight;
  std::optional<int32_t> markRow;
};

TEST(NotebookStagesTest, PlansEachPageByItsStage) {
  constexpr auto kNone = std::nullopt;
  const Case cases[] = {
      // Value 0 hides every later stage and marks nothing.
      {0, 1000, 0, true, kNone, 276, 276, kNone},
      // A middle stage: cut at its line, the mark at the top of what it added.
      {0, 1000, 1, true, kNone, 638, 638, 292},
      {0, 1000, 2, true, kNone, kNone, 1000, 654},
      {0, 1000, 9, true, kNone, kNone, 1000, 654},
      {1, 900, 5, true, kNone, kNone, 900, 656},
      // A cut line beyond a short picture hides nothing.
      {0, 500, 1, true, kNone, kNone, 500, 292},
      // The band kept: the cut lines stand where the table puts them.
      {6, 2200, 4, true, kNone, 1864, 1864, 1412},
      // The band dropped: what follows it closes up, and so do the cut lines below it.
      {6, 2200, 4, false, BandMove{1396, 1292}, 1760, 1760, 1308},
      {6, 2200, 9, false, BandMove{1396, 1292}, kNone, 2096, kNone},
      {20, 600, 2, false, BandMove{352, 170}, kNone, 418, 186},
      // The band's own stage adds nothing, and its mark lies below the shown part.
      {5, 900, 1, false, BandMove{506, 221}, 221, 221, 237},
      {7, 2500, 6, true, kNone, kNone, 2500, 2121},
      {7, 2500, 7, true, kNone, kNone, 2500, kNone},
      {14, 900, 3, true, kNone, kNone, 900, kNone},
      {2, 900, 3, true, kNone, kNone, 900, kNone},
  };
  for (const Case& c : cases) {
    const PagePlan plan = PlanPage(c.entry, c.height, c.progress, c.bandKept);
    SCOPED_TRACE(testing::Message() << "entry " << c.entry << " height " << c.height << " value "
                                    << static_cast<int>(c.progress) << (c.bandKept ? " band kept" : " band dropped"));
    ASSERT_EQ(plan.bandMove.has_value(), c.bandMove.has_value());
    if (c.bandMove) {
      EXPECT_EQ(plan.bandMove->from, c.bandMove->from);
      EXPECT_EQ(plan.bandMove->to, c.bandMove->to);
    }
    EXPECT_EQ(plan.cutFrom, c.cutFrom);
    EXPECT_EQ(plan.height, c.resultHeight);
    EXPECT_EQ(plan.markRow, c.markRow);
  }
}

TEST(NotebookStagesTest, EntriesWithoutStagesShowTheWholePictureUnmarked) {
  for (int32_t entry : {2, 11, 13, 15, 16, 18, 19, 21, 28, 35}) {
    for (uint8_t progress : {0, 1, 3, 255}) {
      const PagePlan plan = PlanPage(entry, 1200, progress, false);
      EXPECT_FALSE(plan.bandMove || plan.cutFrom || plan.markRow)
          << "entry " << entry << " value " << static_cast<int>(progress);
      EXPECT_EQ(plan.height, 1200);
    }
  }
}

// Unlocking everything must leave each page at its last stage with its band in, and mark unread the
// entry whose page those flags belong to (entry n's flag is 900 + n for every staged entry).
TEST(NotebookStagesTest, UnlockAllAgreesWithTheStageTable) {
  auto stepFor = [](int32_t flag) { return std::ranges::find(kUnlockSteps, flag, &UnlockStep::flag); };
  size_t flagsCovered = 0;
  for (const StagedEntry& staged : kStagedEntries) {
    SCOPED_TRACE(testing::Message() << "entry " << staged.entry);
    // The k cut lines rise strictly, and a band is exactly one stage: it starts and ends on cut lines.
    const auto used = std::span(staged.cuts.data(), static_cast<size_t>(staged.k));
    EXPECT_TRUE(std::ranges::adjacent_find(used, std::greater_equal{}) == used.end());
    EXPECT_NE(used.back(), 0);
    if (staged.band) {
      EXPECT_TRUE(std::ranges::adjacent_find(used, [&](int32_t a, int32_t b) {
                    return a == staged.band->start && b == staged.band->end;
                  }) != used.end());
    }
    const auto progress = stepFor(staged.progressFlag);
    ASSERT_NE(progress, std::end(kUnlockSteps));
    EXPECT_EQ(progress->finalValue, staged.k);
    EXPECT_EQ(progress->entryFlagMarkedUnread, 900 + staged.entry);
    ++flagsCovered;
    if (staged.band) {
      const auto band = stepFor(staged.band->flag);
      ASSERT_NE(band, std::end(kUnlockSteps));
      EXPECT_EQ(band->finalValue, 1);
      EXPECT_EQ(band->entryFlagMarkedUnread, 900 + staged.entry);
      ++flagsCovered;
    }
  }
  EXPECT_EQ(flagsCovered, std::size(kUnlockSteps));
}

}  // namespace
