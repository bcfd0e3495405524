/*
 * Holds the geometry of the save and load screens and does the arithmetic between slots, rows,
 * pixels and sheet cuts. The list has two cards to a row, so a top row stands for two slots, and
 * the scroll bar converts rows to pixels and back with the same ThumbUnit. The glyph functions
 * only list which sheet pieces go where; drawing is left to the caller. No function here keeps
 * state, so they may be called in any order.
 */
#include "screens/system/save_load_layout.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "frame/text_util.h"
#include "platform/text_codec.h"

namespace save_load {

namespace {

constexpr int32_t kLastTopRowSave = (kPlayerSlots - kShownCards) / 2;  // 46: slots 92-99
constexpr int32_t kLastTopRowLoad = (kSlotCount - kShownCards) / 2;    // 56: slots 112-119
// The scroll bar: the thumb's column, its top at row 0, the rows' start for a pointer, and how
// far the offset counts before the last row.
constexpr int32_t kThumbX = 1216;
constexpr int32_t kThumbTop = 115;
constexpr int32_t kThumbHitLeft = 1214;
constexpr int32_t kThumbHitRight = 1268;
constexpr int32_t kThumbHitTop = 114;
constexpr int32_t kThumbHitHeight = 63;
constexpr int32_t kBarRowsStart = 146;
// The ranges are the last top row times the thumb's step: 46 * 10 = 460 for saving and 56 * 8 =
// 448 for loading. A change to the slot counts or to ThumbUnit has to be carried over here.
constexpr int32_t kSaveBarRange = 460;
constexpr int32_t kLoadBarRange = 448;

// The sheet's digits, labels and separators.
constexpr int32_t kLargeDigitX = 910;
constexpr int32_t kLargeDigitY = 710;
constexpr int32_t kLargeDigitSize = 33;
constexpr platform::Rect kQuickLabel = {871, 710, 871 + 39, 710 + 40};
constexpr platform::Rect kAutoLabel = {832, 710, 832 + 39, 710 + 40};
constexpr platform::Point kLabelAt = {438, 4};
// The digits stand 35 apart. A quick or auto label takes the first digit's place: from 438 and 39
// wide, it ends at 477, just before the second digit at 479.
constexpr platform::Point kDigitsAt[3] = {{444, 7}, {479, 7}, {514, 7}};
constexpr int32_t kSmallDigitX = 833;
constexpr int32_t kSmallDigitY = 699;
constexpr int32_t kSmallDigitWidth = 10;
constexpr int32_t kSmallDigitHeight = 11;
constexpr int32_t kSeparatorWidth = 5;
// The advance is the separator's width plus one pixel on either side; SmallDigitGlyphs draws it at
// x + 1.
constexpr int32_t kSeparatorAdvance = 7;
constexpr int32_t kSlashX = 933;
constexpr int32_t kColonX = 938;

// Expects 0 to 9: the digits lie side by side on the sheet, so digit 4 starts at 910 + 4 * 33 =
// 1042.
platform::Rect LargeDigit(int32_t digit) {
  const int32_t x = kLargeDigitX + kLargeDigitSize * digit;
  return {x, kLargeDigitY, x + kLargeDigitSize, kLargeDigitY + kLargeDigitSize};
}

// The cuts both screens share: the cards, the newest buttons, the page buttons (pages 10 and 11
// are the quick and auto pages), the scroll buttons and the delete buttons.
constexpr SheetCut kCommonCuts[] = {
    {kUsedCard, 0, 0, kCardWidth, kCardHeight, 0, 0, 0, kCardHeight},
    {kSelectedCard, 0, 0, kCardWidth, kCardHeight, 566, 0, 0, kCardHeight},
    {kEmptyCard, 0, 0, kCardWidth, kCardHeight, 1132, 0, 0, kCardHeight},
    {Id(kNewest, kNewestQuick), 360, 17, 416, 129, 0, 387, 0, 129},
    {Id(kNewest, kNewestAuto), 779, 17, 416, 129, 416, 387, 0, 129},
    {Id(kPages, 0), 1152, 153, 43, 40, 832, 387, 0, 40},
    {Id(kPages, 1), 1152, 195, 43, 40, 875, 387, 0, 40},
    {Id(kPages, 2), 1152, 237, 43, 40, 918, 387, 0, 40},
    {Id(kPages, 3), 1152, 279, 43, 40, 961, 387, 0, 40},
    {Id(kPages, 4), 1152, 321, 43, 40, 1004, 387, 0, 40},
    {Id(kPages, 5), 1152, 363, 43, 40, 1047, 387, 0, 40},
    {Id(kPages, 6), 1152, 405, 43, 40, 1090, 387, 0, 40},
    {Id(kPages, 7), 1152, 447, 43, 40, 1133, 387, 0, 40},
    {Id(kPages, 8), 1152, 489, 43, 40, 1176, 387, 0, 40},
    {Id(kPages, 9), 1152, 531, 43, 40, 1219, 387, 0, 40},
    {Id(kPages, 10), 1152, 581, 43, 40, 1262, 387, 0, 40},
    {Id(kPages, 11), 1152, 623, 43, 40, 1305, 387, 0, 40},
    {Id(kScroll, kScrollUp), 1216, 71, 49, 44, 1456, 547, 0, 44},
    {Id(kScroll, kScrollDown), 1216, 626, 49, 44, 1505, 547, 0, 44},
    {Id(kDeleteButtons, kDeleteMode), 0, 0, 52, 38, 1352, 547, 0, 38},
    {Id(kDeleteButtons, kDeleteAll), 0, 0, 52, 38, 1404, 547, 0, 38},
};
constexpr size_t kCommonCutCount = std::size(kCommonCuts);

// A screen's cuts: the common ones and its own scroll thumb.
constexpr std::array<SheetCut, kCommonCutCount + 1> WithThumb(const SheetCut& thumb) {
  // The thumb needs an entry for each screen because its height differs, 51 for saving and 63 for
  // loading; the remaining cuts are copied unchanged while compiling.
  std::array<SheetCut, kCommonCutCount + 1> cuts{};
  std::copy(std::begin(kCommonCuts), std::end(kCommonCuts), cuts.begin());
  cuts.back() = thumb;
  return cuts;
}
constexpr auto kSaveCuts = WithThumb({Id(kScroll, kScrollBar), kThumbX, kThumbTop, 49, 51, 1554, 547, 0, 51});
constexpr auto kLoadCuts = WithThumb({Id(kScroll, kScrollBar), kThumbX, kThumbTop, 49, 63, 1603, 547, 0, 63});

}  // namespace

int32_t LastTopRow(ScreenKind kind) { return kind == ScreenKind::kSave ? kLastTopRowSave : kLastTopRowLoad; }

// Opens the list with the selected slot in the third of the four shown rows where possible. Slot
// 50 is in row 25, so the top row is 23; slot 3 would give -1 and is raised to 0; slot 99 on the
// save screen would give 47 and is held at 46. Without a used selection the list opens at the top.
int32_t StartingTopRow(ScreenKind kind, int32_t selectedSlot, bool selectedUsed) {
  if (!selectedUsed || selectedSlot < 0) return 0;
  return std::min(LastTopRow(kind), std::max(0, selectedSlot / 2 - 2));
}

// Places run left to right, then down: place 5 is the right column of the third row.
platform::Point CardPlace(int32_t place) { return {(place % 2) * kCardColumnStep, (place / 2) * kCardRowStep}; }

platform::Point ShownCardOrigin(int32_t index) {
  return {(index % 2) * kCardColumnStep + kListOrigin.x, (index / 2) * kCardRowStep + kListOrigin.y};
}

int32_t ThumbUnit(ScreenKind kind) { return kind == ScreenKind::kSave ? 10 : 8; }

platform::Point ThumbOrigin(ScreenKind kind, int32_t topRow) { return {kThumbX, kThumbTop + ThumbUnit(kind) * topRow}; }

// Moves in step with ThumbOrigin but starts one pixel higher and has the same height on both
// screens.
platform::Rect ThumbHitRect(ScreenKind kind, int32_t topRow) {
  const int32_t top = kThumbHitTop + ThumbUnit(kind) * topRow;
  return {kThumbHitLeft, top, kThumbHitRight, top + kThumbHitHeight};
}

int32_t RowFromDragOffset(ScreenKind kind, int32_t offset) {
  const int32_t range = kind == ScreenKind::kSave ? kSaveBarRange : kLoadBarRange;
  // Limiting the offset before dividing keeps the result between 0 and LastTopRow. On the save
  // screen 237 gives row 23, 500 is cut to 460 and gives 46, and a negative offset gives 0.
  return std::min(std::max(offset, 0), range) / ThumbUnit(kind);
}

int32_t RowFromPointer(ScreenKind kind, int32_t pointerY) { return RowFromDragOffset(kind, pointerY - kBarRowsStart); }

SlotKind KindOfSlot(int32_t slot) {
  // The auto slots follow the quick slots, which follow the player's, so the highest bound must be
  // tested first. There is no range check: a negative slot comes out as kPlayer.
  if (slot >= kFirstAutoSlot) return SlotKind::kAuto;
  if (slot >= kFirstQuickSlot) return SlotKind::kQuick;
  return SlotKind::kPlayer;
}

std::vector<SheetGlyph> SlotNumberGlyphs(int32_t slot) {
  std::vector<SheetGlyph> glyphs;
  if (slot < 0 || slot >= kSlotCount) return glyphs;
  const auto digit = [&glyphs](int32_t value, int32_t place) {
    // The remainder lets callers pass the number divided down without stripping higher digits: for
    // 100 the tens call passes 10 and draws 0.
    glyphs.push_back({LargeDigit(value % 10), kDigitsAt[place]});
  };
  switch (KindOfSlot(slot)) {
    case SlotKind::kPlayer: {
      const int32_t number = slot + 1;  // 001 to 100
      digit(number / 100, 0);
      digit(number / 10, 1);
      digit(number, 2);
      break;
    }
    case SlotKind::kQuick:
    case SlotKind::kAuto: {
      const bool quick = KindOfSlot(slot) == SlotKind::kQuick;
      glyphs.push_back({quick ? kQuickLabel : kAutoLabel, kLabelAt});
      const int32_t number = slot - (quick ? kFirstQuickSlot : kFirstAutoSlot) + 1;  // 01 to 10
      digit(number / 10, 1);
      digit(number, 2);
      break;
    }
  }
  return glyphs;
}

// Steps x along as it goes: in "12/05" the digits start at x and x + 10, the slash is drawn at x +
// 21 and the next digit at x + 27. Other characters are skipped and take no room.
std::vector<SheetGlyph> SmallDigitGlyphs(const std::string& text, int32_t x, int32_t y) {
  std::vector<SheetGlyph> glyphs;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      const int32_t left = kSmallDigitX + kSmallDigitWidth * (c - '0');
      glyphs.push_back({{left, kSmallDigitY, left + kSmallDigitWidth, kSmallDigitY + kSmallDigitHeight}, {x, y}});
      x += kSmallDigitWidth;
    } else if (c == '/' || c == ':') {
      const int32_t left = c == '/' ? kSlashX : kColonX;
      glyphs.push_back({{left, kSmallDigitY, left + kSeparatorWidth, kSmallDigitY + kSmallDigitHeight}, {x + 1, y}});
      x += kSeparatorAdvance;
    }
  }
  return glyphs;
}

std::string DateText(uint32_t year, uint32_t month, uint32_t day) {
  // Two digits of the year are kept, so 2005 becomes 05.
  return Format("%02u/%02u/%02u", year % 100, month, day);
}

std::string TimeText(uint32_t hour, uint32_t minute, uint32_t second) {
  return Format("%02u:%02u:%02u", hour, minute, second);
}

// Quick and auto slots get a caption made from their number and ignore the comment; a player
// slot's comment is returned without any conversion.
std::string SlotCaption(int32_t slot, const std::string& comment) {
  switch (KindOfSlot(slot)) {
    case SlotKind::kQuick:
      return platform::Sjis(Format("クイックセーブ%02d番", slot - kFirstQuickSlot + 1));
    case SlotKind::kAuto:
      return platform::Sjis(Format("オートセーブ%02d番", slot - kFirstAutoSlot + 1));
    case SlotKind::kPlayer:
      break;
  }
  return comment;
}

std::span<const SheetCut> SheetCuts(ScreenKind kind) {
  // The span refers to a table that lives as long as the program, so callers may keep it and
  // pointers into it.
  if (kind == ScreenKind::kSave) return kSaveCuts;
  return kLoadCuts;
}

ItemState NewestButtonState(ItemState state) { return state == ItemState::kOff ? ItemState::kNormal : state; }

}  // namespace save_load
