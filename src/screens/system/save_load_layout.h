// Where the save and load screens put things: the cards of the slots in their scrolling list,
// the slot numbers, dates and times drawn from the parts sheet's digits, the scroll bar's rows,
// and the items cut from the sheet. The two screens differ only in how far the list scrolls
// (the save screen lists the 100 player slots, the load screen all 120) and in the scroll
// thumb's size.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "save/save_thumbnail.h"
#include "screens/system/system_frame.h"
#include "ui/hit_id.h"
#include "ui/item_state.h"
#include "ui/sheet_cut.h"

namespace save_load {

enum class ScreenKind { kSave, kLoad };

// Slots: the player's 0-99, the quick saves 100-109 and the auto saves 110-119.
constexpr int32_t kSlotCount = 120;
constexpr int32_t kFirstQuickSlot = 100;
constexpr int32_t kFirstAutoSlot = 110;
constexpr int32_t kPlayerSlots = kFirstQuickSlot;

// Hit groups of "saveload.area".
enum HitGroup : uint32_t {
  kCards = 0,          // the eight shown cards, index 0 top left to 7 bottom right
  kNewest = 1,         // 0 the newest quick save, 1 the newest auto save
  kPages = 2,          // 0-9 the pages of ten slots, 10 the quick-save page, 11 the auto-save page
  kScroll = 3,         // 0 up one row, 1 down one row, 2 the bar
  kDeleteButtons = 4,  // 0 the delete mode, 1 delete all
  kTabs = 15,          // the system tabs
};
// What "saveload.area" may hold.
constexpr HitAreaGroup kKnownAreas[] = {{kCards, 8},  {kNewest, 2},        {kPages, 12},
                                        {kScroll, 3}, {kDeleteButtons, 2}, system_frame::kTabAreas};
constexpr int32_t kShownCards = 8;
constexpr int32_t kPageCount = 12;
constexpr int32_t kQuickPage = 10;
constexpr int32_t kAutoPage = 11;
constexpr int32_t kRowsPerPage = 5;
constexpr uint32_t kScrollUp = 0;
constexpr uint32_t kScrollDown = 1;
constexpr uint32_t kScrollBar = 2;
constexpr uint32_t kNewestQuick = 0;
constexpr uint32_t kNewestAuto = 1;
constexpr uint32_t kDeleteMode = 0;
constexpr uint32_t kDeleteAll = 1;

constexpr int32_t Id(uint32_t group, uint32_t index) { return HitId{group, index}.Value(); }

// The drawing surfaces both screens share: the card layer holds the twelve card places, the
// caption layer one card's caption, the help canvas one help line, the thumbnail one slot's
// picture.
constexpr int32_t kCardLayerWidth = 1134;
constexpr int32_t kCardLayerHeight = 780;
constexpr int32_t kCaptionWidth = 304;
constexpr int32_t kCaptionHeight = 62;
constexpr int32_t kThumbWidth = save_thumbnail::kWidth;
constexpr int32_t kThumbHeight = save_thumbnail::kHeight;

// --- The list of cards -------------------------------------------------------------------------

// The last top row (the row of two slots shown first): slots 92-99 on the save screen, 112-119
// on the load screen.
int32_t LastTopRow(ScreenKind kind);
// The slot of shown card `index` (0-7) at the top row.
constexpr int32_t SlotOfCard(int32_t index, int32_t topRow) { return index + 2 * topRow; }
// The top row a screen begins at: the selected slot, when used, in the third shown row where the
// list lets it be; else the first row.
int32_t StartingTopRow(ScreenKind kind, int32_t selectedSlot, bool selectedUsed);

// The card layer holds twelve places, two to a row, the first row being the one above the shown
// rows: place p at ((p mod 2) x 568, (p / 2) x 130). Shown card i is place i + 2.
constexpr int32_t kCardWidth = 566;
constexpr int32_t kCardHeight = 129;
constexpr int32_t kCardColumnStep = 568;
constexpr int32_t kCardRowStep = 130;
constexpr int32_t kCardPlaces = 12;
platform::Point CardPlace(int32_t place);
// Where shown card i lies on the lower work layer.
platform::Point ShownCardOrigin(int32_t index);
// The four shown rows of the card layer and where they go on the lower work layer; a half-row
// step of a drag shows the rows from half a row higher or lower.
constexpr platform::Rect kShownRows = {0, kCardRowStep, 2 * kCardColumnStep - 2, kCardRowStep + 4 * kCardRowStep};
constexpr platform::Point kListOrigin = {6, 149};
constexpr int32_t kHalfRowUp = kCardRowStep / 2;
constexpr int32_t kHalfRowDown = kCardRowStep + kCardRowStep / 2;

// --- The scroll bar ----------------------------------------------------------------------------

// Pixels the thumb moves for one row: 10 on the save screen, 8 on the load screen.
int32_t ThumbUnit(ScreenKind kind);
// The thumb's picture and place: (1216, 115 + unit x top row).
platform::Point ThumbOrigin(ScreenKind kind, int32_t topRow);
// Where the pointer counts as on the thumb (right and bottom excluded).
platform::Rect ThumbHitRect(ScreenKind kind, int32_t topRow);
// The top row for a pointer at y on the bar: the bar's rows from y 146.
int32_t RowFromPointer(ScreenKind kind, int32_t pointerY);
// The top row for a drag's offset from the top of the bar (the offset has no upper limit).
int32_t RowFromDragOffset(ScreenKind kind, int32_t offset);

// --- Slot numbers, dates, times, captions ------------------------------------------------------

enum class SlotKind { kPlayer, kQuick, kAuto };
SlotKind KindOfSlot(int32_t slot);

// What a card draws of its slot number over the card: a label (quick and auto slots) and the
// large digits, each a sheet cut at its place on the card.
struct SheetGlyph {
  platform::Rect source;  // in the sheet
  platform::Point at;     // on the target
};
std::vector<SheetGlyph> SlotNumberGlyphs(int32_t slot);
// A date or time written in the sheet's small digits from (x, y): digits advance 10 pixels;
// "/" and ":" are drawn a pixel to the right and advance 7. Other characters are skipped.
std::vector<SheetGlyph> SmallDigitGlyphs(const std::string& text, int32_t x, int32_t y);

// "%02u/%02u/%02u" (year mod 100, month, day) and "%02u:%02u:%02u".
std::string DateText(uint32_t year, uint32_t month, uint32_t day);
std::string TimeText(uint32_t hour, uint32_t minute, uint32_t second);
// Where a card shows its date and time, and the newest quick and auto buttons theirs.
constexpr platform::Point kCardDate = {277, 28};
constexpr platform::Point kCardTime = {355, 28};
constexpr platform::Point kCardThumbnail = {20, 9};
constexpr platform::Rect kCardCaption = {302, 61, 302 + 240, 61 + 60};
constexpr platform::Point kQuickDate = {613, 100};
constexpr platform::Point kQuickTime = {691, 100};
constexpr platform::Point kQuickThumbnail = {380, 27};
constexpr platform::Point kAutoDate = {1032, 100};
constexpr platform::Point kAutoTime = {1110, 100};
constexpr platform::Point kAutoThumbnail = {799, 26};

// The caption of a slot in Shift-JIS: the comment of a player slot (given in Shift-JIS), the
// quick or auto slot's own name otherwise.
std::string SlotCaption(int32_t slot, const std::string& comment);

// --- Items cut from the sheet ------------------------------------------------------------------

// The cards' pictures (drawn at a card place) and the items of the work layers and tab sprites,
// by hit id; cuts for the card of a used, selected or empty slot use the card kinds below.
enum CardPicture : int32_t { kUsedCard = -10, kSelectedCard = -11, kEmptyCard = -12 };
std::span<const SheetCut> SheetCuts(ScreenKind kind);
// The newest quick and auto buttons have three pictures: off draws at rest.
ItemState NewestButtonState(ItemState state);

}  // namespace save_load
