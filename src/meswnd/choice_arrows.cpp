/*
 * Picks where an arrow key moves the pointer while a page of choices is shown together with the
 * button bar. Move splits the work by direction: up and down walk the choices, the page plates and
 * the hide button, while left and right walk the bar. The result depends on the arguments alone,
 * and an empty target means the pointer stays.
 */
#include "meswnd/choice_arrows.h"

#include "meswnd/choice_layout.h"
#include "meswnd/mes_button_table.h"

namespace choice_arrows {

namespace {

using choice_layout::kNextPage;
using choice_layout::kPreviousPage;
using mes_button::kHideWindow;
using mes_button::kMenu;
using mes_button::kNotebook;
using mes_button::kWindowBody;

constexpr Target kNowhere{};

constexpr Target Item(int32_t id) { return {Target::kItem, id}; }
constexpr Target Button(int32_t id) { return {Target::kButton, id}; }

// Below the last choice of a page: the next-page plate, or on the last page the bar.
Target BelowLastChoice(const MenuState& menu) {
  return menu.page == menu.lastPage ? Button(kHideWindow) : Item(kNextPage);
}

Target FromItem(Arrow arrow, int32_t item, const MenuState& menu) {
  const int32_t last = menu.choices - 1;
  const bool up = arrow == Arrow::kUp;
  // The plates are tested before the comparisons below, which hold only for positions within the
  // page.
  if (item == kPreviousPage) return up ? kNowhere : Item(0);
  if (item == kNextPage) return up ? Item(last) : Button(kHideWindow);
  if (up) {
    if (item > 0) return Item(item - 1);
    return menu.page > 0 ? Item(kPreviousPage) : kNowhere;
  }
  // With 4 choices last is 3: item 2 moves to 3, and item 3 leaves the list.
  return item >= last ? BelowLastChoice(menu) : Item(item + 1);
}

Target FromButtonVertically(Arrow arrow, int32_t button, const MenuState& menu) {
  if (button == kHideWindow) {
    if (arrow == Arrow::kDown) return Button(kMenu);
    // The reverse of BelowLastChoice, so a change to one needs the other.
    return menu.page == menu.lastPage ? Item(menu.choices - 1) : Item(kNextPage);
  }
  return arrow == Arrow::kUp ? Button(kHideWindow) : kNowhere;
}

Target Left(int32_t button, bool barOpen) {
  if (button == kHideWindow || button == kWindowBody) return Button(kMenu);
  if (button == kMenu) return barOpen ? Button(kNotebook) : kNowhere;
  // Must follow the menu test, or with the bar closed the menu button would lead to itself.
  if (!barOpen) return Button(kMenu);
  return button >= 1 && button <= kNotebook ? Button(button - 1) : kNowhere;
}

Target Right(int32_t button, bool barOpen) {
  if (button == kWindowBody) return Button(kMenu);
  if (button == kMenu) return Button(kHideWindow);
  if (!barOpen) return Button(kMenu);
  if (button >= 0 && button < kNotebook) return Button(button + 1);
  return button == kNotebook ? Button(kMenu) : kNowhere;
}

}  // namespace

Target Move(Arrow arrow, const Focus& focus, const MenuState& menu) {
  const bool vertical = arrow == Arrow::kUp || arrow == Arrow::kDown;
  // With nothing under the pointer, any arrow enters at the first choice.
  if (focus.item < 0 && focus.button < 0) return Item(0);
  if (vertical) {
    if (focus.item >= 0) return FromItem(arrow, focus.item, menu);
    return FromButtonVertically(arrow, focus.button, menu);
  }
  // Sideways only the bar moves: a plate without a button under the pointer stays.
  if (focus.button < 0) return kNowhere;
  return arrow == Arrow::kLeft ? Left(focus.button, menu.barOpen) : Right(focus.button, menu.barOpen);
}

}  // namespace choice_arrows
