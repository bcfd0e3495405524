#include "meswnd/choice_layout.h"

#include <algorithm>

namespace choice_layout {

namespace {

// A page alone is centred with room for the message window under it; pages of a longer menu
// all start at one height, with room for both page plates around four choices.
constexpr int32_t kSinglePageMargin = 225;
constexpr int32_t kPagedStackHeight = 657;

}  // namespace

int32_t LastPage(int32_t count) { return (count + kChoicesPerPage - 1) / kChoicesPerPage - 1; }

int32_t ChoicesOnPage(int32_t count, int32_t page) {
  return std::clamp(count - page * kChoicesPerPage, 0, kChoicesPerPage);
}

PageLayout LayoutPage(int32_t count, int32_t page, int32_t screenWidth, int32_t screenHeight) {
  PageLayout layout;
  const int32_t items = ChoicesOnPage(count, page);
  const int32_t lastPage = LastPage(count);
  layout.left = (screenWidth - kPlateWidth) / 2;
  layout.stackTop = lastPage == 0 ? (screenHeight - kSinglePageMargin - items * kPlateStep) / 2
                                  : (screenHeight - kPagedStackHeight) / 2;
  const auto plateAt = [&layout](int32_t top) {
    return platform::Rect{layout.left, top, layout.left + kPlateWidth, top + kPlateHeight};
  };
  // The previous-page plate's room is kept on every page of a longer menu.
  int32_t y = layout.stackTop + (lastPage > 0 ? kPlateStep : 0);
  for (int32_t i = 0; i < items; ++i, y += kPlateStep) layout.choices.push_back(plateAt(y));
  if (page > 0) layout.previous = plateAt(layout.stackTop);
  if (page < lastPage) layout.next = plateAt(y);
  return layout;
}

int32_t TextX(uint32_t bytes) {
  const int64_t x = (int64_t{kPlateWidth} - int64_t{bytes / 2} * kCentringCell) / 2;
  return static_cast<int16_t>(x);
}

int32_t TextBand(int32_t id) {
  switch (id) {
    case kPreviousPage:
      return kPreviousTextBand;
    case kNextPage:
      return kNextTextBand;
    default:
      return id * kPlateHeight;
  }
}

int32_t TextY(int32_t id) { return TextBand(id) + kTextBelowBandTop; }

}  // namespace choice_layout
