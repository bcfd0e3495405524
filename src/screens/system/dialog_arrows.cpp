#include "screens/system/dialog_arrows.h"

namespace dialog_arrows {

namespace {

// Left always goes to yes, right from a button to no; from nothing every key goes to yes.
constexpr ArrowMoves kWithMark[] = {
    {kNothing, {kYes, kYes, kYes, kYes}},
    {kYes, {kArrowStays, kMark, kYes, kNo}},
    {kNo, {kArrowStays, kMark, kYes, kNo}},
    {kMark, {kNo, kArrowStays, kYes, kArrowStays}},
};
constexpr ArrowMoves kWithoutMark[] = {
    {kNothing, {kYes, kYes, kYes, kYes}},
    {kYes, {kArrowStays, kArrowStays, kYes, kNo}},
    {kNo, {kArrowStays, kArrowStays, kYes, kNo}},
    {kMark, {kYes, kArrowStays, kYes, kArrowStays}},
};

}  // namespace

std::span<const ArrowMoves> Moves(bool withMark) {
  if (withMark) return kWithMark;
  return kWithoutMark;
}

std::optional<int32_t> Target(Arrow arrow, int32_t highlighted, bool withMark) {
  return LookUpArrow(Moves(withMark), highlighted, arrow);
}

}  // namespace dialog_arrows
