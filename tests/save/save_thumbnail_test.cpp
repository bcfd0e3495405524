/*
 * Checks the shrink of a screen capture against an independent floating-point area mean, then the
 * thumbnail file through a real slot save. The shrink test samples corner, edge and middle pixels
 * of a synthetic capture, while the file tests rely on the fixture for the save folder, the pixels
 * to save and the collected messages.
 */
#include "save/save_thumbnail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/file_system.h"
#include "save/save_slots_fixture.h"

namespace {

using namespace save_thumbnail;

// The mean of channel c over the source rectangle [x0, x1) x [y0, y1) in real coordinates, each
// source pixel weighing by the area of it inside.
double AreaMean(const std::vector<uint8_t>& pixels, int32_t width, double x0, double x1, double y0, double y1, int c) {
  double sum = 0;
  // Truncation starts at the source pixel holding the edge, and the overlap gives its weight. For
  // x0 = 6.67 and x1 = 13.33, pixels 6 and 13 weigh 1/3 each and 7 to 12 weigh 1.
  for (int32_t y = static_cast<int32_t>(y0); y < y1; ++y) {
    const double h = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
    for (int32_t x = static_cast<int32_t>(x0); x < x1; ++x) {
      const double w = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
      sum += w * h * pixels[(static_cast<size_t>(y) * width + x) * 4 + c];
    }
  }
  return sum / ((x1 - x0) * (y1 - y0));
}

TEST(SaveThumbnail, EachPixelIsTheMeanOfTheCaptureAreaItCovers) {
  constexpr int32_t kCaptureWidth = 1280, kCaptureHeight = 720;
  std::vector<uint8_t> capture(static_cast<size_t>(kCaptureWidth) * kCaptureHeight * 4);
  // Stripes one pixel wide and patterns that do not repeat with the 20/3 step of the shrink.
  for (int32_t y = 0; y < kCaptureHeight; ++y) {
    for (int32_t x = 0; x < kCaptureWidth; ++x) {
      uint8_t* p = &capture[(static_cast<size_t>(y) * kCaptureWidth + x) * 4];
      p[0] = static_cast<uint8_t>(x % 2 ? 255 : 0);
      p[1] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
      p[2] = static_cast<uint8_t>(y % 7 * 40);
      p[3] = 255;
    }
  }
  const std::vector<uint8_t> thumbnail =
      ShrinkToThumbnail(capture.data(), kCaptureWidth, kCaptureHeight, kCaptureWidth * 4);
  ASSERT_EQ(thumbnail.size(), kBytes);
  const double step = 20.0 / 3.0;
  for (int32_t y : {0, 1, 2, 53, 107}) {
    for (int32_t x : {0, 1, 2, 95, 191}) {
      for (int c = 0; c < 4; ++c) {
        const double expected = AreaMean(capture, kCaptureWidth, x * step, (x + 1) * step, y * step, (y + 1) * step, c);
        // Rounding to a whole byte may move the exact mean by up to 0.5; the 1e-9 absorbs
        // floating-point error in the expected value.
        EXPECT_NEAR(thumbnail[(static_cast<size_t>(y) * kWidth + x) * 4 + c], expected, 0.5 + 1e-9)
            << x << "," << y << " channel " << c;
      }
    }
  }
}

class SaveThumbnailFile : public SaveSlotsFixture {};

TEST_F(SaveThumbnailFile, ASavedThumbnailReadsBackOpaqueAndAFileOfAnotherSizeIsMissing) {
  // Values stay within 0 to 250, so no alpha byte starts at 255 and the opaque result can't come
  // from the input.
  for (size_t i = 0; i < thumbnail_.size(); ++i) thumbnail_[i] = static_cast<uint8_t>(i * 31 % 251);
  std::vector<uint8_t> expected = thumbnail_;
  for (size_t alpha = 3; alpha < expected.size(); alpha += 4) expected[alpha] = 255;
  ASSERT_TRUE(Slots().SaveSlot(4, nullptr));
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(ReadSlotThumbnail(4, &pixels));
  EXPECT_EQ(pixels, expected);

  const std::vector<uint8_t> zeros(kBytes, 0);
  for (size_t size : {size_t{0}, kBytes - 1, kBytes + 1}) {
    // Slot 4 uses file number 5. The length is capped because expected holds only kBytes; the
    // oversized case is then written from its own buffer.
    ASSERT_TRUE(platform::WriteFileDurably(SaveFile("thm005"), expected.data(), std::min(size, kBytes)));
    if (size > kBytes) {
      const std::vector<uint8_t> longer(size, 7);
      ASSERT_TRUE(platform::WriteFileDurably(SaveFile("thm005"), longer.data(), longer.size()));
    }
    EXPECT_FALSE(ReadSlotThumbnail(4, &pixels)) << size;
    // A failed read must replace the earlier image with a full-size block of zeros.
    EXPECT_EQ(pixels, zeros) << size;
  }
  EXPECT_FALSE(ReadSlotThumbnail(7, &pixels));  // never saved
  EXPECT_EQ(pixels, zeros);
  EXPECT_FALSE(ReadSlotThumbnail(120, &pixels));  // past the slots
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
