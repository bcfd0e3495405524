/*
 * Finds the item an arrow key leads to in a yes/no dialog whose optional mark lies below both
 * buttons. With nothing highlighted a key leads to kYes, and kStay means the highlight does not
 * move.
 */
#include "screens/dialog_arrows.h"

namespace dialog_arrows {

namespace {

bool IsButton(int32_t item) { return item == kYes || item == kNo; }

}  // namespace

int32_t Target(Arrow arrow, int32_t highlighted, bool withMark) {
  switch (arrow) {
    case Arrow::kLeft:
      return kYes;
    case Arrow::kRight:
      if (IsButton(highlighted)) return kNo;
      return highlighted == kMark ? kStay : kYes;
    case Arrow::kUp:
      if (IsButton(highlighted)) return kStay;
      return withMark && highlighted == kMark ? kNo : kYes;
    case Arrow::kDown:
      if (!withMark) return highlighted == kNothing ? kYes : kStay;
      if (IsButton(highlighted)) return kMark;
      return highlighted == kMark ? kStay : kYes;
  }
  return kStay;
}

}  // namespace dialog_arrows
