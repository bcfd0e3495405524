#include "platform/menu_bar.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

std::vector<HostMenuItem> SampleBar() {
  HostMenuItem file{"File", 0, 0, {{"Quit", 10, 0, {}}, {"Title", 11, MF_GRAYED, {}}}};
  HostMenuItem window{"Window", 0, 0, {{"Small", 20, 0, {}}, {"", 0, 0, {}}, {"Settings", 21, 0, {}}}};
  HostMenuItem config{"Config", 30, 0, {}};
  return {file, window, config};
}

// Titles are 8 px a character plus padding: File 0-60, Window 60-128, Config 128-196.
class MenuBar : public ::testing::Test {
 protected:
  MenuBarController menu{22, [](const std::string& text) { return static_cast<int32_t>(text.size()) * 8; }};
  std::vector<HostMenuItem> bar = SampleBar();
  std::optional<uint32_t> command;

  bool Key(uint32_t key, bool alt = false) { return menu.OnKeyDown(bar, key, alt, &command); }
  bool Click(int32_t x, int32_t y) {
    const bool down = menu.OnMouseDown(bar, Point{x, y});
    return menu.OnMouseUp(bar, Point{x, y}, &command) || down;
  }
};

}  // namespace

TEST_F(MenuBar, KeyboardWalksToAnItemAndChoosesIt) {
  EXPECT_FALSE(Key(VK_DOWN)) << "inactive: keys belong to the game";
  EXPECT_TRUE(Key(VK_F10));
  EXPECT_TRUE(Key(VK_RIGHT));
  EXPECT_TRUE(Key(VK_DOWN));  // opens Window with its first item
  EXPECT_EQ(menu.GetOpenTitle(), 1);
  EXPECT_EQ(menu.GetHotItem(), 0);
  EXPECT_TRUE(Key(VK_DOWN));  // the separator is passed over
  EXPECT_EQ(menu.GetHotItem(), 2);
  EXPECT_TRUE(Key(VK_RETURN));
  EXPECT_EQ(command, 21u);
  EXPECT_FALSE(menu.IsActive());
}

TEST_F(MenuBar, GreyedItemsAreSkippedAndNeverChosen) {
  Key(VK_F10);
  Key(VK_DOWN);  // File: Quit
  Key(VK_DOWN);  // Title is grey: back to Quit
  EXPECT_EQ(menu.GetHotItem(), 0);
  Click(5, 22 + 22 + 5);  // pointer on Title
  EXPECT_FALSE(command.has_value());
  EXPECT_TRUE(menu.IsOpen());
}

TEST_F(MenuBar, AltAloneTogglesTheBarButAltWithAKeyDoesNot) {
  EXPECT_FALSE(Key(VK_MENU));
  EXPECT_FALSE(Key(VK_RETURN, true)) << "Alt+Enter goes on to the window's accelerators";
  EXPECT_FALSE(menu.OnKeyUp(bar, VK_MENU));
  EXPECT_FALSE(menu.IsActive());
  Key(VK_MENU);
  EXPECT_TRUE(menu.OnKeyUp(bar, VK_MENU));
  EXPECT_TRUE(menu.IsActive());
  EXPECT_TRUE(Key(VK_ESCAPE));
  EXPECT_FALSE(menu.IsActive());
}

TEST_F(MenuBar, PointerOpensChoosesAndClosesOutside) {
  EXPECT_FALSE(menu.OnMouseDown(bar, Point{300, 300})) << "a click on the picture is the game's";
  EXPECT_TRUE(Click(70, 5));  // Window
  EXPECT_EQ(menu.GetOpenTitle(), 1);
  EXPECT_TRUE(menu.OnMouseMove(bar, Point{10, 5}));  // moving onto File while open switches lists
  EXPECT_EQ(menu.GetOpenTitle(), 0);
  EXPECT_TRUE(Click(10, 22 + 5));  // Quit
  EXPECT_EQ(command, 10u);
  command.reset();
  EXPECT_TRUE(Click(130, 5));  // a title without a list is a command of its own
  EXPECT_EQ(command, 30u);
  Click(70, 5);
  EXPECT_TRUE(menu.OnMouseDown(bar, Point{500, 400})) << "the click that closes the list is not passed on";
  EXPECT_FALSE(menu.IsActive());
}

TEST_F(MenuBar, KeysWithAltGoToTheWindowWhileTheBarIsHighlighted) {
  // However the bar came to have the keyboard, Alt+F4 and Alt+Enter are the window's, as when the
  // bar is idle: the bar lets go and does not take them.
  struct Case {
    const char* what;
    std::function<void()> highlight;
    uint32_t key;
  };
  const Case cases[] = {
      {"F10, Alt+F4", [this] { Key(VK_F10); }, VK_F4},
      {"F10, Alt+Enter", [this] { Key(VK_F10); }, VK_RETURN},
      {"Alt alone, Alt+F4",
       [this] {
         Key(VK_MENU);
         menu.OnKeyUp(bar, VK_MENU);
       },
       VK_F4},
      {"a title clicked and Escape, Alt+F4",
       [this] {
         Click(10, 5);
         Key(VK_ESCAPE);
       },
       VK_F4},
      {"a list open from the keyboard, Alt+F4",
       [this] {
         Key(VK_F10);
         Key(VK_DOWN);
       },
       VK_F4},
  };
  for (const Case& c : cases) {
    menu.Close();
    command.reset();
    c.highlight();
    ASSERT_TRUE(menu.IsActive()) << c.what;
    Key(VK_MENU);
    EXPECT_FALSE(Key(c.key, true)) << c.what;
    EXPECT_FALSE(menu.IsActive()) << c.what;
    EXPECT_FALSE(command.has_value()) << c.what;
    EXPECT_FALSE(menu.OnKeyUp(bar, VK_MENU)) << c.what << ": releasing Alt does not enter the bar again";
    EXPECT_FALSE(menu.IsActive()) << c.what;
  }
}

TEST_F(MenuBar, AnAltWhoseKeyTheDesktopTookEntersNothing) {
  // Alt+F4 under a window manager: the window sees Alt go down and up, never the F4, and the
  // desktop's close request comes before the release or after it.
  struct Case {
    const char* what;
    std::function<void()> between;  // from Alt's press to the request and the release
  };
  const Case cases[] = {
      {"request, then release",
       [this] {
         EXPECT_FALSE(menu.ForgetAltTap());
         menu.OnKeyUp(bar, VK_MENU);
       }},
      {"release, then request",
       [this] {
         menu.OnKeyUp(bar, VK_MENU);
         EXPECT_TRUE(menu.ForgetAltTap()) << "the bar the release entered goes";
       }},
  };
  for (const Case& c : cases) {
    menu.Close();
    Key(VK_MENU);
    c.between();
    EXPECT_FALSE(menu.IsActive()) << c.what;
  }
  // A bar entered by Alt and then used is the player's: a later request leaves it.
  Key(VK_MENU);
  menu.OnKeyUp(bar, VK_MENU);
  Key(VK_RIGHT);
  EXPECT_FALSE(menu.ForgetAltTap());
  EXPECT_TRUE(menu.IsActive());
  EXPECT_EQ(menu.GetHotTitle(), 1);
}
