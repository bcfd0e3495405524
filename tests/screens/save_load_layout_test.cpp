/*
 * Checks, without opening a screen, the functions that lay out and label the save and load
 * screens, pick the target of an arrow key and word the help line. Most tests run a table of
 * inputs through one function and compare plain numbers or text. Glyph lists are first turned back
 * into strings by Read, so a wrong digit, order or x position shows up as a text difference. The
 * two screens share the functions and differ by ScreenKind, which changes the number of slots and
 * with it the scroll range.
 */
#include "screens/system/save_load_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "screens/system/save_load_arrows.h"
#include "screens/system/save_load_help.h"

namespace {

using namespace save_load;

TEST(SaveLoadLayout, TheListStartsWithTheSelectedSlotInTheThirdRow) {
  struct Case {
    ScreenKind kind;
    int32_t slot;
    bool used;
    int32_t topRow;
  };
  // Two cards make a row, so slot 37 is in row 18 and the list starts two rows earlier, at 16. The
  // result is clamped at both ends: slot 3 would give -1 and becomes 0, slot 99 would give 47 and
  // becomes 46 on the save screen. An unused slot starts the list at 0.
  const Case cases[] = {
      {ScreenKind::kSave, 37, true, 16}, {ScreenKind::kLoad, 37, true, 16}, {ScreenKind::kSave, 99, true, 46},
      {ScreenKind::kSave, 3, true, 0},   {ScreenKind::kSave, 37, false, 0}, {ScreenKind::kLoad, 119, true, 56},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartingTopRow(c.kind, c.slot, c.used), c.topRow) << c.slot << (c.used ? " used" : " empty");
  }
  // With four rows shown, 100 slots in 50 rows leave 46 as the last top row, and 120 slots in 60
  // rows leave 56. Card 7 then shows the last slot: 7 + 2 * 46 = 99.
  EXPECT_EQ(LastTopRow(ScreenKind::kSave), 46);
  EXPECT_EQ(LastTopRow(ScreenKind::kLoad), 56);
  EXPECT_EQ(SlotOfCard(7, LastTopRow(ScreenKind::kSave)), 99);
  EXPECT_EQ(SlotOfCard(7, LastTopRow(ScreenKind::kLoad)), 119);
}

TEST(SaveLoadLayout, ScrollBarRowsFollowThePointerAndTheDrag) {
  // Choosing the bar away from the thumb jumps to the pointer's row.
  EXPECT_EQ(RowFromPointer(ScreenKind::kSave, 346), 20);
  // The load thumb moves 8 pixels a row against 10 on the save screen, so the same pointer height
  // gives a later row.
  EXPECT_EQ(RowFromPointer(ScreenKind::kLoad, 346), 25);
  EXPECT_EQ(RowFromPointer(ScreenKind::kSave, 100), 0);
  EXPECT_EQ(RowFromPointer(ScreenKind::kSave, 2000), 46);
  EXPECT_EQ(RowFromPointer(ScreenKind::kLoad, 2000), 56);

  // Dragging the thumb 25 pixels down from row 10 of the save screen gives row 12; the offset
  // runs on past the end of the bar, so the way back moves the thumb only once it returns.
  const int32_t start = ThumbUnit(ScreenKind::kSave) * 10;
  // At 10 pixels a row, offset 125 gives row 12, the remainder being dropped. Offsets 600 and 500
  // both stop at 46, and 450 is the first here to give a lower row.
  EXPECT_EQ(RowFromDragOffset(ScreenKind::kSave, start + 25), 12);
  EXPECT_EQ(RowFromDragOffset(ScreenKind::kSave, 600), 46);
  EXPECT_EQ(RowFromDragOffset(ScreenKind::kSave, 600 - 100), 46);
  EXPECT_EQ(RowFromDragOffset(ScreenKind::kSave, 600 - 150), 45);

  const platform::Rect thumb = ThumbHitRect(ScreenKind::kLoad, 10);
  EXPECT_EQ(thumb.top, 114 + 80);
  EXPECT_EQ(thumb.Height(), 63);
  EXPECT_EQ(ThumbOrigin(ScreenKind::kSave, 46).y, 115 + 460);
}

TEST(SaveLoadLayout, CardsLieInTwoColumnsUnderTheRowAbove) {
  // Odd cards go in the right column, 568 further on, and each pair lies 130 lower: card 11 is in
  // row 5, at 650. Shown cards use the same steps from (6, 149), so card 7 is at 149 + 3 * 130 =
  // 539.
  EXPECT_EQ(CardPlace(0).x, 0);
  EXPECT_EQ(CardPlace(3).x, 568);
  EXPECT_EQ(CardPlace(3).y, 130);
  EXPECT_EQ(CardPlace(11).y, 650);
  EXPECT_EQ(ShownCardOrigin(0).x, 6);
  EXPECT_EQ(ShownCardOrigin(0).y, 149);
  EXPECT_EQ(ShownCardOrigin(7).x, 574);
  EXPECT_EQ(ShownCardOrigin(7).y, 539);
  EXPECT_EQ(kShownRows.Width(), 1134);
  EXPECT_EQ(kShownRows.Height(), 520);
}

// The sheet's pictures read back as the characters they show.
std::string Read(const std::vector<SheetGlyph>& glyphs) {
  std::string text;
  for (const SheetGlyph& glyph : glyphs) {
    const platform::Rect& r = glyph.source;
    // The large pictures share top 710, so left tells digits from labels: 943 reads as (943 - 910)
    // / 33 = 1. Small digits are known by their width of 10, which leaves the two separators for
    // the last branch.
    if (r.top == 710 && r.left >= 910) {
      text += static_cast<char>('0' + (r.left - 910) / 33);
    } else if (r.top == 710) {
      text += r.left == 871 ? 'Q' : 'A';
    } else if (r.Width() == 10) {
      text += static_cast<char>('0' + (r.left - 833) / 10);
    } else {
      text += r.left == 933 ? '/' : ':';
    }
    text += "@" + std::to_string(glyph.at.x) + " ";
  }
  return text;
}

TEST(SaveLoadLayout, SlotNumbersDatesAndTimesAreDrawnFromTheSheetsDigits) {
  // The number drawn is the slot plus one, so slot 99 reads 100. From slot 100 a label replaces
  // the first digit and counting restarts at 01; the auto slots restart again at 110, so 119 reads
  // A10.
  EXPECT_EQ(Read(SlotNumberGlyphs(0)), "0@444 0@479 1@514 ");
  EXPECT_EQ(Read(SlotNumberGlyphs(99)), "1@444 0@479 0@514 ");
  EXPECT_EQ(Read(SlotNumberGlyphs(100)), "Q@438 0@479 1@514 ");
  EXPECT_EQ(Read(SlotNumberGlyphs(119)), "A@438 1@479 0@514 ");
  EXPECT_TRUE(SlotNumberGlyphs(120).empty());
  EXPECT_TRUE(SlotNumberGlyphs(-2).empty());

  EXPECT_EQ(DateText(2026, 12, 3), "26/12/03");
  EXPECT_EQ(TimeText(9, 5, 0), "09:05:00");
  // A digit advances 10 pixels; a separator sits one pixel further right and advances 6, hence
  // 287, 298, 304.
  EXPECT_EQ(Read(SmallDigitGlyphs("26/12", 277, 28)), "2@277 6@287 /@298 1@304 2@314 ");
  EXPECT_EQ(Read(SmallDigitGlyphs("1:2", 0, 0)), "1@0 :@11 2@17 ");
}

TEST(SaveLoadLayout, CaptionsNameQuickAndAutoSlots) {
  EXPECT_EQ(SlotCaption(4, platform::Sjis("港にて")), platform::Sjis("港にて"));
  // The note passed in is used for ordinary slots and ignored from slot 100 on.
  EXPECT_EQ(SlotCaption(100, "ignored"), platform::Sjis("クイックセーブ01番"));
  EXPECT_EQ(SlotCaption(119, "ignored"), platform::Sjis("オートセーブ10番"));
}

TEST(SaveLoadLayout, EveryCutLiesOnTheSheetInEachOfItsStates) {
  constexpr int32_t kSheetWidth = 1698;
  constexpr int32_t kSheetHeight = 860;
  for (ScreenKind kind : {ScreenKind::kSave, ScreenKind::kLoad}) {
    for (const SheetCut& cut : SheetCuts(kind)) {
      // Cards and the newest buttons have three pictures; the rest four.
      const bool three = cut.item < 0 || HitId::Of(cut.item).group == kNewest;
      // Pictures are counted from 0, so the last one lies this many steps from the cut's origin.
      const int32_t last = three ? 2 : 3;
      EXPECT_LE(cut.sheetX + last * cut.stepX + cut.width, kSheetWidth) << cut.item;
      EXPECT_LE(cut.sheetY + last * cut.stepY + cut.height, kSheetHeight) << cut.item;
    }
  }
  // The heights offset the different row steps: 46 * 10 + 51 and 56 * 8 + 63 both come to 511, so
  // either thumb ends at the same distance from its first position.
  EXPECT_EQ(FindSheetCut(SheetCuts(ScreenKind::kSave), Id(kScroll, kScrollBar))->height, 51);
  EXPECT_EQ(FindSheetCut(SheetCuts(ScreenKind::kLoad), Id(kScroll, kScrollBar))->height, 63);
  // The newest buttons have no fourth picture for the off state, so it falls back to normal.
  EXPECT_EQ(NewestButtonState(ItemState::kOff), ItemState::kNormal);
  EXPECT_EQ(NewestButtonState(ItemState::kPressed), ItemState::kPressed);
}

TEST(SaveLoadArrows, KeysMoveThePointerByTheTable) {
  const int32_t nothing = -1;
  struct Case {
    int32_t from;
    Arrow key;
    // Empty when the key leads nowhere from that item.
    std::optional<int32_t> to;
  };
  const Case cases[] = {
      {nothing, Arrow::kLeft, Id(kCards, 0)},
      {Id(kCards, 0), Arrow::kUp, Id(kNewest, kNewestQuick)},
      {Id(kCards, 0), Arrow::kLeft, std::nullopt},
      {Id(kCards, 6), Arrow::kDown, Id(kTabs, 0)},
      {Id(kCards, 7), Arrow::kDown, Id(kDeleteButtons, kDeleteAll)},
      {Id(kCards, 3), Arrow::kRight, Id(kPages, 3)},
      {Id(kPages, 11), Arrow::kDown, Id(kTabs, 8)},
      {Id(kPages, 5), Arrow::kRight, Id(kScroll, kScrollDown)},
      {Id(kScroll, kScrollBar), Arrow::kLeft, Id(kPages, 0)},
      {Id(kTabs, 5), Arrow::kRight, Id(kDeleteButtons, kDeleteMode)},
      {Id(kTabs, 9), Arrow::kRight, std::nullopt},
      {Id(kTabs, 0), Arrow::kLeft, std::nullopt},
      {Id(kTabs, 6), Arrow::kUp, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArrowTarget(c.from, c.key), c.to) << std::hex << c.from << " key " << static_cast<int>(c.key);
  }
}

TEST(SaveLoadHelp, TheHelpLineNamesWhatThePointerIsOn) {
  struct Case {
    ScreenKind kind;
    int32_t id;
    bool deleteMode;
    int32_t topRow;
    const char* text;
  };
  // Card texts depend on the top row: card 3 at row 10 is slot 23, named 24. In the delete mode
  // the auto slots are refused while quick ones are accepted, and pointing at nothing gives a
  // prompt instead of an empty line.
  const Case cases[] = {
      {ScreenKind::kSave, -1, false, 0, ""},
      {ScreenKind::kSave, -1, true, 0, "削除するデータを選択してください"},
      {ScreenKind::kSave, Id(kCards, 3), false, 10, "24番のデータをセーブします"},
      {ScreenKind::kLoad, Id(kCards, 0), false, 50, "クイックセーブ01番のデータをロードします"},
      {ScreenKind::kLoad, Id(kCards, 7), false, 56, "オートセーブ10番のデータをロードします"},
      {ScreenKind::kLoad, Id(kCards, 7), true, 56, "オートセーブデータは削除できません"},
      {ScreenKind::kLoad, Id(kCards, 1), true, 50, "クイックセーブ02番のデータを削除します"},
      {ScreenKind::kSave, Id(kCards, 0), true, 0, "01番のデータを削除します"},
      {ScreenKind::kSave, Id(kNewest, kNewestAuto), false, 0, "オートセーブデータにはセーブできません"},
      {ScreenKind::kLoad, Id(kNewest, kNewestQuick), false, 0, "最新のクイックセーブデータをロードします"},
      {ScreenKind::kSave, Id(kPages, 3), false, 0, "セーブデータ31番目に移動します"},
      {ScreenKind::kSave, Id(kPages, kAutoPage), false, 0, "オートセーブページに移動します"},
      {ScreenKind::kSave, Id(kDeleteButtons, kDeleteMode), true, 0, "セーブデータ削除モードを終了します"},
      {ScreenKind::kLoad, Id(kTabs, 7), false, 0, "ロード画面から抜けます"},
      {ScreenKind::kSave, Id(kTabs, 7), false, 0, "セーブ画面から抜けます"},
      {ScreenKind::kSave, Id(kTabs, 6), false, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HelpText(c.kind, c.id, c.deleteMode, c.topRow), platform::Sjis(c.text)) << c.text;
  }
}

}  // namespace
