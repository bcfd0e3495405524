// The comparison behind the end-to-end tests' check that a frame drawn in part is the frame drawn
// whole: what it notes for frames alike, for frames that differ in colour, and for a difference
// the window cannot show (alpha).
#include "platform/whole_frame_check.h"

#include <gtest/gtest.h>

#include <string>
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

// The frame drawn in part is read only where it was drawn, over the frame last read whole: a pixel
// the drawing should have changed outside the drawn rectangles (a change the damage missed) keeps
// its old colour there and is still reported, as is a wrong pixel inside them.
TEST(WholeFrameCheck, FrameReadWhereDrawnStillShowsWrongPixelsAnywhere) {
  const std::vector<uint32_t> shownBefore(kWidth * kHeight, 0xFF000000u);
  platform::DamageRegion drawn;
  drawn.Add(platform::Rect{2, 1, 5, 3});
  std::vector<uint32_t> whole = shownBefore;
  for (int32_t y = 1; y < 3; ++y) {
    for (int32_t x = 2; x < 5; ++x) whole[y * kWidth + x] = 0xFF336699u;
  }

  struct Case {
    const char* what;
    int32_t changedX, changedY;  // a pixel the whole frame has anew, or -1
    int32_t wrongX, wrongY;      // a pixel the partial drawing got wrong, or -1
    const char* state;
    const char* detail;
  };
  const Case cases[] = {
      {"drawn right", -1, -1, -1, -1, "partial-frame-same", "6 of 32"},
      {"a change outside the drawn rectangles", 6, 3, -1, -1, "partial-frame-differs", "6,3 1"},
      {"a wrong pixel inside them", -1, -1, 4, 2, "partial-frame-differs", "4,2 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> truth = whole;
    if (c.changedX >= 0) truth[c.changedY * kWidth + c.changedX] = 0xFFFFFFFFu;
    // The back buffer: the frame shown before, drawn again within the rectangles only.
    std::vector<uint32_t> back = shownBefore;
    for (const platform::Rect& rect : drawn.Rects()) {
      for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) back[y * kWidth + x] = truth[y * kWidth + x];
      }
    }
    if (c.wrongX >= 0) back[c.wrongY * kWidth + c.wrongX] = 0xFF00FF00u;
    std::vector<platform::Rect> read;
    const auto readBack = [&](const platform::Rect& rect, std::vector<uint32_t>* pixels) {
      read.push_back(rect);
      pixels->clear();
      for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) pixels->push_back(back[y * kWidth + x]);
      }
      return true;
    };
    std::vector<uint32_t> partial = shownBefore;
    ASSERT_TRUE(platform::ReadDrawnOverShown(&partial, kWidth, drawn, readBack));
    EXPECT_EQ(read.size(), 1u);
    EXPECT_TRUE(partial == back);
    NotedStates noted;
    platform::NoteWholeFrameComparison(partial, truth, kWidth, drawn);
    EXPECT_EQ(noted.Details(c.state), std::vector<std::string>{c.detail});
  }
}

// A frame that is not of the width given, or a rectangle that could not be read, leaves the frame
// drawn in part unknown rather than taken as the frame shown before.
TEST(WholeFrameCheck, FrameReadWhereDrawnFailsWithoutItsPixels) {
  platform::DamageRegion drawn;
  drawn.Add(platform::Rect{0, 0, 2, 2});
  const auto failing = [](const platform::Rect&, std::vector<uint32_t>*) { return false; };
  const auto tooFew = [](const platform::Rect&, std::vector<uint32_t>* pixels) {
    pixels->assign(1, 0);
    return true;
  };
  std::vector<uint32_t> frame(kWidth * kHeight);
  EXPECT_FALSE(platform::ReadDrawnOverShown(&frame, kWidth, drawn, failing));
  EXPECT_FALSE(platform::ReadDrawnOverShown(&frame, kWidth, drawn, tooFew));
  const auto reading = [](const platform::Rect& rect, std::vector<uint32_t>* pixels) {
    pixels->assign(static_cast<size_t>(rect.Width()) * rect.Height(), 0);
    return true;
  };
  EXPECT_TRUE(platform::ReadDrawnOverShown(&frame, kWidth, drawn, reading));
  std::vector<uint32_t> ragged(kWidth * kHeight + 1);
  EXPECT_FALSE(platform::ReadDrawnOverShown(&ragged, kWidth, drawn, reading));
}

}  // namespace
