// The main window's place on the desktop when the game sizes it: whole on the work area with the
// desktop's frame around it, and its middle kept from one size to the next.
#include "frame/window_fit.h"

#include <gtest/gtest.h>

#include "frame/screen_sizes.h"

namespace {

// A 1600 x 1000 display with a 30-pixel panel at the top, a frame of 1 pixel with a 20-pixel
// title bar, and a 22-pixel menu band.
const DesktopRoom kRoom{{0, 30, 1600, 1000}, {1, 21, 1, 1}, 22};

TEST(WindowFitTest, TheLargestClientLeavesRoomForFrameAndBand) {
  EXPECT_EQ(LargestClient(kRoom).width, 1600 - 2);
  EXPECT_EQ(LargestClient(kRoom).height, 970 - 22 - 22);
  const DesktopRoom bare{{0, 0, 2800, 1700}, {}, 0};
  EXPECT_EQ(LargestClient(bare).width, 2800);
  EXPECT_EQ(LargestClient(bare).height, 1700);
}

TEST(WindowFitTest, TheWindowIsCentredWithItsFrameOnTheWorkArea) {
  const struct {
    const char* what;
    ScreenSize client;
    platform::Rect window;  // the band included, the frame outside
  } cases[] = {
      {"the game's size", {1280, 720}, {160, 30 + 21 + 103, 1440, 30 + 21 + 103 + 742}},
      {"the largest that fits: the frame's top edge on the work area's", {1598, 926}, {1, 51, 1599, 51 + 948}},
      {"an odd width", {1587, 892}, {7, 51 + 17, 7 + 1587, 51 + 17 + 914}},
      {"too large: at the work area's corner, its title bar shown", {2560, 1440}, {1, 51, 2561, 51 + 1462}},
  };
  for (const auto& c : cases) {
    const platform::Rect window = CentredWindow(kRoom, c.client);
    EXPECT_EQ(window.left, c.window.left) << c.what;
    EXPECT_EQ(window.top, c.window.top) << c.what;
    EXPECT_EQ(window.right, c.window.right) << c.what;
    EXPECT_EQ(window.bottom, c.window.bottom) << c.what;
  }
}

TEST(WindowFitTest, TheMiddleStaysOnOnePixelWhateverTheWidth) {
  // A dialog drawn at the window's middle (half its width, rounded down) stays where it is while
  // the window-size slider changes the width under the pointer.
  const platform::Rect first = CentredWindow(kRoom, {640, 360});
  for (int32_t width = 641; width <= 1598; ++width) {
    const platform::Rect window = CentredWindow(kRoom, {width, width * 9 / 16});
    ASSERT_EQ(window.left + width / 2, first.left + 640 / 2) << width;
  }
}

}  // namespace
