// Full screen made by the window itself (no window manager to ask): the window covers its
// display with no menu band, and comes back to the place and size it had, band included. Without
// video the window host keeps the same records, so the rules are pinned here without a display.
#include <gtest/gtest.h>

#include "platform/window_host.h"

using namespace platform;

namespace {

class CoveredFullScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    menu = CreateHostMenu({MenuItemSpec{"Window", 0, {MenuItemSpec{"Settings", 21, {}}}}});
    WindowDescription description;
    description.titleUtf8 = "full screen";
    description.x = 160;
    description.y = 129;
    description.width = 1280;
    description.height = 720 + GetMenuBarHeight();
    description.menu = menu;
    window = CreateHostWindow(description);
    ASSERT_NE(window, 0u);
  }
  void TearDown() override {
    DestroyHostWindow(window);
    DestroyHostMenu(menu);
  }

  MenuHandle menu = 0;
  WindowHandle window = 0;
};

void ExpectRect(const Rect& rect, int32_t left, int32_t top, int32_t width, int32_t height) {
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.Width(), width);
  EXPECT_EQ(rect.Height(), height);
}

}  // namespace

TEST_F(CoveredFullScreen, CoversTheDisplayAndComesBackWithItsBand) {
  ASSERT_TRUE(SetWindowFullScreen(window, true));
  // The display without video is 1280 x 720: all of it is client area.
  ExpectRect(GetWindowRect(window), 0, 0, 1280, 720);
  ExpectRect(GetClientRect(window), 0, 0, 1280, 720);
  EXPECT_EQ(ClientToScreen(window, Point{0, 0}).y, 0);

  ASSERT_TRUE(SetWindowFullScreen(window, false));
  ExpectRect(GetWindowRect(window), 160, 129, 1280, 720 + GetMenuBarHeight());
  ExpectRect(GetClientRect(window), 0, 0, 1280, 720);
  const Point origin = ClientToScreen(window, Point{0, 0});
  EXPECT_EQ(origin.x, 160);
  EXPECT_EQ(origin.y, 129 + GetMenuBarHeight());
}

// A second request while covered (a saved full-screen status and the player's Alt+Enter) must not
// take the display's rectangle for the place to come back to.
TEST_F(CoveredFullScreen, RepeatedRequestKeepsThePlaceToComeBackTo) {
  ASSERT_TRUE(SetWindowFullScreen(window, true));
  ASSERT_TRUE(SetWindowFullScreen(window, true));
  ASSERT_TRUE(SetWindowFullScreen(window, false));
  ExpectRect(GetWindowRect(window), 160, 129, 1280, 720 + GetMenuBarHeight());
  ASSERT_TRUE(SetWindowFullScreen(window, false));
  ExpectRect(GetWindowRect(window), 160, 129, 1280, 720 + GetMenuBarHeight());
}
