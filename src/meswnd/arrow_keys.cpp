#include "meswnd/arrow_keys.h"

#include <algorithm>
#include <iterator>

#include "meswnd/mes_button_table.h"

namespace arrow_keys {

namespace {

using namespace mes_button;

// From nothing, the window body, the hide button and the menu button (up, down, left, right).
constexpr ArrowMoves kMoves[] = {
    {kNoButton, {kMenu, kMenu, kMenu, kMenu}},
    {kWindowBody, {kHideWindow, kMenu, kMenu, kHideWindow}},
    {kHideWindow, {kWindowPoint, kWindowPoint, kWindowPoint, kWindowPoint}},
    {kMenu, {kWindowPoint, kArrowStays, kNotebook, kWindowPoint}},
};

bool IsRowButton(int32_t id) { return id >= 0 && id < kMenu; }

bool HasRow(int32_t id) {
  return std::any_of(std::begin(kMoves), std::end(kMoves), [id](const ArrowMoves& row) { return row.from == id; });
}

// From a button of the row. With the bar open, left and right step along it (none before the
// first; after the notebook the menu); with it closed (a button left over from before it closed)
// both lead to the menu.
std::optional<int32_t> FromRowButton(Arrow arrow, int32_t button, bool barOpen) {
  switch (arrow) {
    case Arrow::kUp:
      return kWindowPoint;
    case Arrow::kDown:
      return std::nullopt;
    case Arrow::kLeft:
      if (!barOpen) return kMenu;
      return button > 0 ? std::optional<int32_t>(button - 1) : std::nullopt;
    case Arrow::kRight:
      return barOpen ? button + 1 : kMenu;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int32_t> Target(Arrow arrow, int32_t hovered, bool barOpen) {
  if (HasRow(hovered)) {
    // The notebook button is not there while the bar is closed.
    if (hovered == kMenu && arrow == Arrow::kLeft && !barOpen) return std::nullopt;
    return LookUpArrow(kMoves, hovered, arrow);
  }
  if (!barOpen || IsRowButton(hovered)) return FromRowButton(arrow, hovered, barOpen);
  return std::nullopt;
}

}  // namespace arrow_keys
