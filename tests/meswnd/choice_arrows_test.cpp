// The arrow keys of the choice menu as a table: from what the pointer is on, on the first, a
// middle or the last page, with the bar's row open or closed, where each key puts it.
#include "meswnd/choice_arrows.h"

#include <gtest/gtest.h>

#include "meswnd/mes_button_table.h"

namespace {

using namespace choice_arrows;
using namespace mes_button;

constexpr Target kNowhere{};
constexpr Target Item(int32_t id) { return {Target::kItem, id}; }
constexpr Target Button(int32_t id) { return {Target::kButton, id}; }

// Three choices on this page.
constexpr MenuState kOnlyPage{3, 0, 0, true};
constexpr MenuState kFirstPage{4, 0, 2, true};
constexpr MenuState kMiddlePage{4, 1, 2, true};
constexpr MenuState kLastPage{2, 2, 2, true};
constexpr MenuState kBarClosed{3, 0, 0, false};
constexpr MenuState kOneChoice{1, 0, 0, true};

constexpr Focus OnItem(int32_t item) { return {item, -1}; }
constexpr Focus OnButton(int32_t button) { return {-1, button}; }

TEST(ChoiceArrows, UpAndDownWalkThePlatesAndGoOnToTheBar) {
  const struct {
    Arrow arrow;
    Focus focus;
    MenuState menu;
    Target expected;
  } cases[] = {
      // From nothing: the first choice.
      {Arrow::kUp, {}, kOnlyPage, Item(0)},
      {Arrow::kDown, {}, kMiddlePage, Item(0)},
      // Up: the plate above; above the first choice the previous-page plate after the first page.
      {Arrow::kUp, OnItem(2), kOnlyPage, Item(1)},
      {Arrow::kUp, OnItem(0), kOnlyPage, kNowhere},
      {Arrow::kUp, OnItem(0), kMiddlePage, Item(4)},
      {Arrow::kUp, OnItem(4), kMiddlePage, kNowhere},
      {Arrow::kUp, OnItem(5), kMiddlePage, Item(3)},
      // Down: the plate below; under the last choice the next-page plate, or the bar's hide button
      // on the last page; a single choice is the last one.
      {Arrow::kDown, OnItem(0), kOnlyPage, Item(1)},
      {Arrow::kDown, OnItem(2), kOnlyPage, Button(kHideWindow)},
      {Arrow::kDown, OnItem(3), kFirstPage, Item(5)},
      {Arrow::kDown, OnItem(1), kLastPage, Button(kHideWindow)},
      {Arrow::kDown, OnItem(0), kOneChoice, Button(kHideWindow)},
      {Arrow::kDown, OnItem(4), kMiddlePage, Item(0)},
      {Arrow::kDown, OnItem(5), kMiddlePage, Button(kHideWindow)},
      // From the bar: the hide button leads back up to the last choice or the next-page plate and
      // down to the menu button; any other button up to the hide button.
      {Arrow::kUp, OnButton(kHideWindow), kLastPage, Item(1)},
      {Arrow::kUp, OnButton(kHideWindow), kFirstPage, Item(5)},
      {Arrow::kDown, OnButton(kHideWindow), kOnlyPage, Button(kMenu)},
      {Arrow::kUp, OnButton(kSave), kOnlyPage, Button(kHideWindow)},
      {Arrow::kUp, OnButton(kWindowBody), kOnlyPage, Button(kHideWindow)},
      {Arrow::kDown, OnButton(kSave), kOnlyPage, kNowhere},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Move(c.arrow, c.focus, c.menu), c.expected)
        << "arrow " << static_cast<int>(c.arrow) << " from item " << c.focus.item << " button " << c.focus.button
        << " on page " << c.menu.page << " of " << c.menu.lastPage;
  }
}

TEST(ChoiceArrows, LeftAndRightWalkTheBarOnly) {
  const struct {
    Arrow arrow;
    Focus focus;
    MenuState menu;
    Target expected;
  } cases[] = {
      {Arrow::kLeft, {}, kOnlyPage, Item(0)},
      {Arrow::kRight, {}, kOnlyPage, Item(0)},
      {Arrow::kLeft, OnItem(1), kOnlyPage, kNowhere},
      {Arrow::kRight, OnItem(1), kOnlyPage, kNowhere},
      // A plate over the window body: the bar's move.
      {Arrow::kLeft, {5, kWindowBody}, kFirstPage, Button(kMenu)},
      // Left along the open row; the save button is its end.
      {Arrow::kLeft, OnButton(kHideWindow), kOnlyPage, Button(kMenu)},
      {Arrow::kLeft, OnButton(kWindowBody), kOnlyPage, Button(kMenu)},
      {Arrow::kLeft, OnButton(kMenu), kOnlyPage, Button(kNotebook)},
      {Arrow::kLeft, OnButton(kBacklog), kOnlyPage, Button(kBacklog - 1)},
      {Arrow::kLeft, OnButton(kSave), kOnlyPage, kNowhere},
      // Right along it, past the notebook to the menu button and on to the hide button.
      {Arrow::kRight, OnButton(kWindowBody), kOnlyPage, Button(kMenu)},
      {Arrow::kRight, OnButton(kSave), kOnlyPage, Button(kLoad)},
      {Arrow::kRight, OnButton(kNotebook), kOnlyPage, Button(kMenu)},
      {Arrow::kRight, OnButton(kMenu), kOnlyPage, Button(kHideWindow)},
      {Arrow::kRight, OnButton(kHideWindow), kOnlyPage, kNowhere},
      // With the row closed only the menu button is there to go to.
      {Arrow::kLeft, OnButton(kMenu), kBarClosed, kNowhere},
      {Arrow::kLeft, OnButton(kBacklog), kBarClosed, Button(kMenu)},
      {Arrow::kRight, OnButton(kHideWindow), kBarClosed, Button(kMenu)},
      {Arrow::kRight, OnButton(kMenu), kBarClosed, Button(kHideWindow)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Move(c.arrow, c.focus, c.menu), c.expected)
        << "arrow " << static_cast<int>(c.arrow) << " from item " << c.focus.item << " button " << c.focus.button
        << (c.menu.barOpen ? " (row open)" : " (row closed)");
  }
}

}  // namespace
