#include "meswnd/arrow_keys.h"

#include "meswnd/mes_button_table.h"

namespace arrow_keys {

namespace {

using namespace mes_button;

// The cell values besides button ids and the two targets: relative to the hovered button.
constexpr int32_t kPrevious = -102;  // the button to the left, while the bar is open
constexpr int32_t kNext = -103;      // the button to the right (after the notebook: the menu)

// What the pointer is on, as the table's columns.
enum Column { kFromNothing, kFromWindowBody, kFromHide, kFromMenu, kFromRowButton, kBarClosed, kColumns };

constexpr int32_t kMoves[][kColumns] = {
    // nothing, window body, hide,    menu,         button i,     bar closed
    {kMenu, kHideWindow, kWindowPoint, kWindowPoint, kWindowPoint, kWindowPoint},  // up
    {kMenu, kMenu, kWindowPoint, kStay, kStay, kStay},                             // down
    {kMenu, kMenu, kWindowPoint, kPrevious, kPrevious, kMenu},                     // left
    {kMenu, kHideWindow, kWindowPoint, kWindowPoint, kNext, kMenu},                // right
};

bool IsRowButton(int32_t id) { return id >= 0 && id < kMenu; }

// The column of the hovered id; false for an id the table has no moves from.
bool ColumnOf(int32_t hovered, bool barOpen, Column* column) {
  switch (hovered) {
    case kNoButton:
      *column = kFromNothing;
      return true;
    case kWindowBody:
      *column = kFromWindowBody;
      return true;
    case kHideWindow:
      *column = kFromHide;
      return true;
    case kMenu:
      *column = kFromMenu;
      return true;
    default:
      if (!barOpen) {
        *column = kBarClosed;
        return true;
      }
      if (IsRowButton(hovered)) {
        *column = kFromRowButton;
        return true;
      }
      return false;
  }
}

}  // namespace

int32_t Target(Arrow arrow, int32_t hovered, bool barOpen) {
  Column column = kFromNothing;
  if (!ColumnOf(hovered, barOpen, &column)) return kStay;
  const int32_t move = kMoves[static_cast<int>(arrow)][column];
  switch (move) {
    case kPrevious:
      // From the menu the notebook button is to the left only while the row is there.
      return barOpen && hovered > 0 ? hovered - 1 : kStay;
    case kNext:
      return hovered + 1;
    default:
      return move;
  }
}

}  // namespace arrow_keys
