// Where the choice menu puts its plates: up to four choices a page, stacked in the middle of the
// screen, with a previous-page plate above them and a next-page plate below them when the
// choices take more than one page. The plates are 80 pixels high with 8 pixels between them.
// Each plate's text is drawn into its own 80-row band of a scratch layer first and laid over the
// plate from there; the bands of the two page plates lie below those of the four choices.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/geometry.h"

namespace choice_layout {

constexpr int32_t kChoicesPerPage = 4;
constexpr int32_t kPlateWidth = 682;
constexpr int32_t kPlateHeight = 80;
constexpr int32_t kPlateStep = 88;  // a plate and the gap under it
// The plate in its three states (normal, hover, pressed) in the parts sheet, one under another.
constexpr int32_t kSheetPlateY = 440;
constexpr int32_t kPlateStates = 3;
// The hit ids of the two page plates; the choices of a page are 0 to 3 from the top.
constexpr int32_t kPreviousPage = 4;
constexpr int32_t kNextPage = 5;
// Each plate's text in the scratch layer: the band of choice i starts at i x 80, those of the
// page plates at 320 and 400; the text sits 28 below the band's top.
constexpr int32_t kPreviousTextBand = 320;
constexpr int32_t kNextTextBand = 400;
constexpr int32_t kTextBelowBandTop = 28;
// The page plates' texts: "▲" and "▼" as code blocks (the text, its end, the block's end).
inline const std::vector<uint8_t> kPreviousMark = {0x81, 0xA3, 0x00, 0x00};
inline const std::vector<uint8_t> kNextMark = {0x81, 0xA5, 0x00, 0x00};
// The width one two-byte character is taken to have when a text is centred on its plate.
constexpr int32_t kCentringCell = 24;

// The last page's index for a number of choices: (count + 3) / 4 - 1.
int32_t LastPage(int32_t count);
// The choices on the page: at most four.
int32_t ChoicesOnPage(int32_t count, int32_t page);

struct PageLayout {
  int32_t left = 0;
  int32_t stackTop = 0;
  std::vector<platform::Rect> choices;     // the page's choices from the top
  std::optional<platform::Rect> previous;  // after the first page
  std::optional<platform::Rect> next;      // before the last page
};

// The plates of one page on a screen of the size given.
PageLayout LayoutPage(int32_t count, int32_t page, int32_t screenWidth, int32_t screenHeight);

// Where a text of the byte count starts across its plate: centred at 24 pixels a two-byte
// character, kept to 16 bits as the text register takes it.
int32_t TextX(uint32_t bytes);
// The top of a text in the band of plate id (choices 0-3, the page plates 4 and 5).
int32_t TextY(int32_t id);
// The first row of the band of plate id in the scratch layer.
int32_t TextBand(int32_t id);

}  // namespace choice_layout
