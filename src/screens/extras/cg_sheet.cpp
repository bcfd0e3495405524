/*
 * Draws a counter such as 3/12 onto a layer from digit strips on the parts sheet, with large
 * digits before the slash and small ones after. Just the last two digits of a number are shown,
 * and a zero in the tens place is left out.
 */
#include "screens/extras/cg_sheet.h"

#include "graphics/layer.h"

namespace cg_sheet {

namespace {

void DrawLargeDigit(ILayer& target, ILayer& sheet, platform::Point at, uint32_t digit) {
  // Digit d lies d widths from the left edge of the sheet; the small digits start at kSmallDigitsX
  // in the same row.
  target.Over(at.x, at.y, kLargeDigitWidth, kLargeDigitHeight, &sheet, kLargeDigitWidth * static_cast<int32_t>(digit),
              kCounterDigitsY);
}

void DrawSmallDigit(ILayer& target, ILayer& sheet, platform::Point at, uint32_t digit) {
  target.Over(at.x, at.y, kSmallDigitWidth, kSmallDigitHeight, &sheet,
              kSmallDigitsX + kSmallDigitWidth * static_cast<int32_t>(digit), kCounterDigitsY);
}

platform::Point Offset(platform::Point origin, platform::Point by) { return {origin.x + by.x, origin.y + by.y}; }

}  // namespace

void DrawCounter(ILayer& target, ILayer& sheet, platform::Point origin, const CounterPlaces& places, uint32_t numerator,
                 uint32_t denominator) {
  const uint32_t numeratorTens = numerator % 100 / 10;
  if (numeratorTens != 0) DrawLargeDigit(target, sheet, Offset(origin, places.numeratorTens), numeratorTens);
  DrawLargeDigit(target, sheet, Offset(origin, places.numeratorUnits), numerator % 10);
  const platform::Point slash = Offset(origin, places.slash);
  target.Over(slash.x, slash.y, kLargeDigitWidth, kLargeDigitHeight, &sheet, kSlashInSheet.x, kSlashInSheet.y);
  const uint32_t denominatorTens = denominator % 100 / 10;
  if (denominatorTens != 0) DrawSmallDigit(target, sheet, Offset(origin, places.denominatorTens), denominatorTens);
  // A one-digit denominator moves to the tens place if the layout asks for it, so 3/8 leaves no
  // gap behind the slash.
  const bool closeUp = denominatorTens == 0 && places.denominatorClosesUp;
  DrawSmallDigit(target, sheet, Offset(origin, closeUp ? places.denominatorTens : places.denominatorUnits),
                 denominator % 10);
}

}  // namespace cg_sheet
