// The comparison behind the end-to-end tests' check that a frame drawn in part is the frame drawn
// whole: what it notes for frames alike, for frames that differ in colour, and for a difference
// the window cannot show (alpha).
#include "platform/whole_frame_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/noted_states.h"

namespace {

constexpr int32_t kWidth = 8;
constexpr int32_t kHeight = 4;

TEST(WholeFrameCheck, NotesWhetherTheFrameDrawnInPartIsTheFrameDrawnWhole) {
  const std::vector<uint32_t> whole(kWidth * kHeight, 0xFF336699u);
  platform::DamageRegion drawn;
  drawn.Add(platform::Rect{2, 1, 5, 3});

  struct Case {
    const char* what;
    std::vector<uint32_t> partial;
    const char* state;
    const char* detail;
  };
  std::vector<uint32_t> twoPixels = whole;
  twoPixels[2 * kWidth + 3] = 0xFF336698u;  // (3, 2), first in row order
  twoPixels[3 * kWidth + 1] = 0xFF000000u;
  std::vector<uint32_t> alphaOnly = whole;
  alphaOnly[5] = 0x00336699u;
  const Case cases[] = {
      {"alike", whole, "partial-frame-same", "6 of 32"},
      {"two pixels differ", twoPixels, "partial-frame-differs", "3,2 2"},
      {"only alpha differs", alphaOnly, "partial-frame-same", "6 of 32"},
      {"another size", std::vector<uint32_t>(kWidth), "partial-frame-differs", "size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NotedStates noted;
    platform::NoteWholeFrameComparison(c.partial, whole, kWidth, drawn);
    EXPECT_EQ(noted.Details(c.state), std::vector<std::string>{c.detail});
  }
}

}  // namespace
