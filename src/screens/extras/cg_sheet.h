// What the CG gallery and its viewer share: the parts sheet both draw from, the cell a CG is shown
// in (its frame, the cursor over it, the locked look), the page arrows and the return button, and
// the counters ("4/13") composited in the sheet's small digits.
#pragma once
#include <cstdint>

#include "platform/geometry.h"
#include "ui/sheet_cut.h"

class ILayer;

namespace cg_sheet {

constexpr const char* kPartsSheetName = "CGmode_p.akb";

// A cell: a frame with the thumbnail inside it, kThumbnailInset pixels in.
constexpr int32_t kCellWidth = 234;
constexpr int32_t kCellHeight = 134;
constexpr int32_t kThumbnailWidth = 228;
constexpr int32_t kThumbnailHeight = 128;
constexpr int32_t kThumbnailInset = 3;
// Cells stand this far apart, four to a row.
constexpr int32_t kCellStepX = 239;
constexpr int32_t kCellStepY = 139;
constexpr int32_t kCellsPerRow = 4;
constexpr int32_t kCellsPerPage = 12;

constexpr platform::Point kCellFrame = {630, 0};
constexpr platform::Point kCursorHover = {630, 134};
constexpr platform::Point kCursorPressed = {630, 268};
constexpr platform::Point kLockedCell = {630, 402};

// Thumbnail t of a picture of thumbnails (four to a row).
constexpr platform::Point ThumbnailInPicture(int32_t t) {
  return {kThumbnailWidth * (t % kCellsPerRow), kThumbnailHeight * (t / kCellsPerRow)};
}

// The items both screens cut from the sheet, a state (0 normal, 1 pointed, 2 pressed, 3
// unavailable) a step down: the page arrows and the return button.
constexpr int32_t kArrowWidth = 54;
constexpr int32_t kArrowHeight = 40;
constexpr platform::Point kPreviousArrowInSheet = {864, 0};
constexpr platform::Point kNextArrowInSheet = {918, 0};
constexpr int32_t kReturnWidth = 78;
constexpr int32_t kReturnHeight = 57;
constexpr platform::Point kReturnInSheet = {630, 536};

// A counter "seen/of" over a cell, or "page/pages" on the viewer's bar: the number before the
// slash in the large digits, right-aligned on the slash; the one after it in the small digits.
constexpr int32_t kLargeDigitWidth = 17;
constexpr int32_t kLargeDigitHeight = 26;
constexpr int32_t kSmallDigitWidth = 14;
constexpr int32_t kSmallDigitHeight = 20;
constexpr int32_t kCounterDigitsY = 734;
constexpr platform::Point kSlashInSheet = {170, 734};
constexpr int32_t kSmallDigitsX = 187;  // small digit d at kSmallDigitsX + kSmallDigitWidth * d

struct CounterPlaces {
  platform::Point numeratorTens;  // drawn only when not 0
  platform::Point numeratorUnits;
  platform::Point slash;
  platform::Point denominatorTens;  // drawn only when not 0
  platform::Point denominatorUnits;
  // Without a tens digit the units digit takes its place, right after the slash.
  bool denominatorClosesUp;
};
// Numbers are drawn modulo 100.
void DrawCounter(ILayer& target, ILayer& sheet, platform::Point origin, const CounterPlaces& places, uint32_t numerator,
                 uint32_t denominator);

}  // namespace cg_sheet

// The gallery under a viewer: the viewer, stepping through the CGs onto another gallery page, has
// the gallery turn to it, so that the gallery shows that page once the viewer closes.
class ICGGalleryPages {
 public:
  virtual void DrawPage(int32_t page, bool redraw) = 0;

 protected:
  ~ICGGalleryPages() = default;
};
