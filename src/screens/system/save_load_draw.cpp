// The save and load screens' drawing: the cards into the card layer and from there onto the
// list, the newest quick and auto buttons, the scroll column, the delete buttons, the tabs and
// the help line.
#include <cstring>

#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "screens/system/save_load_help.h"
#include "screens/system/save_load_screen.h"
#include "ui/hit_id.h"

using namespace save_load;

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kCaptionColour = 0xFFFFFF;
constexpr uint32_t kSelectedCaptionColour = 0xFF8400;
constexpr int32_t kCaptionSize = 30;
// The box the caption is laid out in on the caption layer.
constexpr int32_t kCaptionBoxWidth = 244;
constexpr int32_t kCaptionBoxHeight = 60;

// The list area and scroll column of the upper work layer, cleared when the list is redrawn.
constexpr platform::Rect kListArea = {6, 149, 6 + 1134, 149 + 519};
// This is exactly the thumb's travel. On the save screen the last row puts its top at 115 + 46 *
// 10 = 575 and its end at 575 + 51 = 626; on the load screen 115 + 56 * 8 + 63 gives 626 too. The
// scroll buttons end at 115 and begin at 626, so clearing the column leaves them alone.
constexpr platform::Rect kScrollColumn = {1214, 115, 1214 + 54, 115 + 511};

// The tab numbers the screen draws (those without a tab draw nothing).
constexpr uint32_t kLastTabNumber = 10;

int32_t Width(const platform::Rect& r) { return r.right - r.left; }
int32_t Height(const platform::Rect& r) { return r.bottom - r.top; }

}  // namespace

// The text depends on the delete mode and the top row as well as on the id, so both must be up to
// date before the call. The result is what tells DrawItem whether a redraw is needed.
bool ISaveLoad::DrawHelpLine(int32_t id) {
  return helpLine_.Show(*this, Frame().font.get(), parts_.Get().help.get(), UpperWork(),
                        HelpText(kind_, id, deleteMode_ != 0, topRow_));
}

void ISaveLoad::DrawDigits(ILayer* target, int32_t x, int32_t y, const std::string& text) {
  CSpriteLayer* sheet = parts_.Get().sheet.get();
  if (!target || !sheet) return;
  for (const SheetGlyph& glyph : SmallDigitGlyphs(text, x, y)) {
    target->Over(glyph.at.x, glyph.at.y, Width(glyph.source), Height(glyph.source), sheet, glyph.source.left,
                 glyph.source.top);
  }
}

// Draws a slot into a place of the card layer, not onto the screen; DrawItem and DrawRows copy it
// to the lower work layer afterwards. Slots outside the screen's list draw nothing, which DrawRows
// relies on at both ends of the list.
void ISaveLoad::DrawCard(int32_t slot, int32_t place, ItemState state) {
  SharedSaveLoadParts& parts = parts_.Get();
  const int32_t listed = kind_ == ScreenKind::kSave ? kPlayerSlots : kSlotCount;
  if (slot < 0 || slot >= listed || !parts.cards || !parts.sheet) return;
  const bool autoSlot = slot >= kFirstAutoSlot;
  // Auto saves cannot be deleted, so in delete mode their cards do not react to the pointer; the
  // shade at the end of this method dims them.
  if (autoSlot && deleteMode_) state = ItemState::kNormal;
  const SaveSlotEntry entry = Slot(slot);
  // An empty slot never counts as selected, even when selectedSlot_ points at it.
  const bool selected = entry.used && slot == selectedSlot_;
  const int32_t picture = !entry.used ? kEmptyCard : selected ? kSelectedCard : kUsedCard;
  const SheetCut* cut = FindSheetCut(SheetCuts(kind_), picture);
  const platform::Point at = CardPlace(place);
  CSpriteLayer* cards = parts.cards.get();
  ScreenRenderLock lock(*this);
  // The table's cuts for cards carry no position of their own, so a copy is given the place's
  // origin and the shared table stays untouched.
  if (cut) {
    SheetCut placed = *cut;
    placed.x = at.x;
    placed.y = at.y;
    DrawSheetCut(*cards, *parts.sheet, placed, ColumnOf(state), CutBlend::kCopy);
  }
  for (const SheetGlyph& glyph : SlotNumberGlyphs(slot)) {
    cards->Over(at.x + glyph.at.x, at.y + glyph.at.y, Width(glyph.source), Height(glyph.source), parts.sheet.get(),
                glyph.source.left, glyph.source.top);
  }
  // An empty card ends here, with its picture and slot number but no date, caption or thumbnail.
  if (!entry.used) return;
  DrawDigits(cards, at.x + kCardDate.x, at.y + kCardDate.y, DateText(entry.year, entry.month, entry.day));
  DrawDigits(cards, at.x + kCardTime.x, at.y + kCardTime.y, TimeText(entry.hour, entry.minute, entry.second));
  const int32_t captionWidth = Width(kCardCaption);
  const int32_t captionHeight = Height(kCardCaption);
  // One caption layer serves card after card, so the last caption must be wiped before the next is
  // written. The card's caption area is filled as well, to give the blend a plain black ground.
  parts.caption->FillRect(0, 0, kCaptionWidth, kCaptionHeight, kBlack, 1);
  cards->FillRect(at.x + kCardCaption.left, at.y + kCardCaption.top, captionWidth, captionHeight, kBlack, 1);
  DrawHelpText(SlotCaption(slot, entry.note), parts.caption.get(), selected ? kSelectedCaptionColour : kCaptionColour,
               kCaptionSize, 0, 0, kCaptionBoxWidth, kCaptionBoxHeight);
  cards->AlphaBlend(at.x + kCardCaption.left, at.y + kCardCaption.top, captionWidth, captionHeight, parts.caption.get(),
                    0, 0);
  // The thumbnail layer is shared too: its pixels have to be copied out before the next
  // ReadThumbnail call replaces them. If reading fails, the card keeps its picture without a
  // thumbnail.
  if (ReadThumbnail(slot)) {
    cards->Copy(at.x + kCardThumbnail.x, at.y + kCardThumbnail.y, kThumbWidth, kThumbHeight, parts.thumbnail.get(), 0,
                0, 1);
  }
  // The shade comes last so that it covers the number, the texts and the thumbnail along with the
  // card.
  if (autoSlot && deleteMode_) cards->Over(at.x, at.y, kCardWidth, kCardHeight, parts.shade.get(), 0, 0);
}

// Loads a slot's thumbnail into the shared thumbnail layer and returns whether that layer now
// holds it. On false the layer may still hold another slot's picture, so callers must not copy
// from it.
bool ISaveLoad::ReadThumbnail(int32_t slot) {
  CSpriteLayer* thumbnail = parts_.Get().thumbnail.get();
  std::vector<uint8_t> pixels;
  const size_t rowBytes = static_cast<size_t>(kThumbWidth) * 4;
  // Lock is tried last, so a failure in an earlier test returns with nothing to unlock. The size
  // test keeps the row copies below from reading past the end of the data; a larger buffer is
  // accepted and its tail ignored.
  if (!thumbnail || !Slots() || !Slots()->ReadThumbnail(static_cast<uint32_t>(slot), &pixels) ||
      pixels.size() < rowBytes * kThumbHeight || thumbnail->Lock() != 0) {
    return false;
  }
  // Copying row by row asks the layer for the start of each row, so its rows need not lie directly
  // behind one another in memory.
  for (int32_t row = 0; row < kThumbHeight; ++row) {
    std::memcpy(thumbnail->GetPixelAddress(0, row), pixels.data() + static_cast<size_t>(row) * rowBytes, rowBytes);
  }
  thumbnail->Unlock();
  // The alpha that came with the stored pixels is overwritten, making the whole thumbnail opaque.
  thumbnail->SetAlphaRect(0, 0, kThumbWidth, kThumbHeight, 255);
  return true;
}

// Shared by the quick and auto buttons, which differ in cut, positions and slot. A negative slot
// means there is no save to show, and just the button's picture is drawn; any other slot is taken
// as used without a check.
void ISaveLoad::DrawNewestButton(uint32_t index, ItemState state, int32_t slot, platform::Point date,
                                 platform::Point time, platform::Point thumbnail) {
  SharedSaveLoadParts& parts = parts_.Get();
  CSpriteLayer* lower = LowerWork();
  const SheetCut* cut = FindSheetCut(SheetCuts(kind_), Id(kNewest, index));
  if (!lower || !parts.sheet || !cut) return;
  ScreenRenderLock lock(*this);
  // NewestButtonState turns kOff into kNormal, so a button that is off looks the same as one at
  // rest.
  DrawSheetCut(*lower, *parts.sheet, *cut, ColumnOf(NewestButtonState(state)), CutBlend::kCopy);
  if (slot < 0) return;
  const SaveSlotEntry entry = Slot(slot);
  DrawDigits(lower, date.x, date.y, DateText(entry.year, entry.month, entry.day));
  DrawDigits(lower, time.x, time.y, TimeText(entry.hour, entry.minute, entry.second));
  if (ReadThumbnail(slot))
    lower->Copy(thumbnail.x, thumbnail.y, kThumbWidth, kThumbHeight, parts.thumbnail.get(), 0, 0, 1);
}

void ISaveLoad::DrawQuickButton(ItemState state) {
  int32_t newest = -1;
  // The search runs upwards and stops at the first used quick slot; with none used, newest stays
  // -1 and the button is drawn bare.
  for (int32_t slot = kFirstQuickSlot; slot < kFirstAutoSlot && newest < 0; ++slot) {
    if (IsUsed(slot)) newest = slot;
  }
  DrawNewestButton(kNewestQuick, state, newest, kQuickDate, kQuickTime, kQuickThumbnail);
}

void ISaveLoad::DrawAutoButton(ItemState state) {
  DrawNewestButton(kNewestAuto, state, IsUsed(kFirstAutoSlot) ? kFirstAutoSlot : -1, kAutoDate, kAutoTime,
                   kAutoThumbnail);
}

// Places the thumb by topRow_, so that must be set first. The thumb's former position is not
// erased here; DrawScreen and DrawList clear the column beforehand.
void ISaveLoad::DrawScrollThumb(ItemState state, bool redraw) {
  CSpriteLayer* upper = UpperWork();
  CSpriteLayer* sheet = parts_.Get().sheet.get();
  const SheetCut* cut = FindSheetCut(SheetCuts(kind_), Id(kScroll, kScrollBar));
  if (!upper || !sheet || !cut) return;
  SheetCut placed = *cut;
  const platform::Point at = ThumbOrigin(kind_, topRow_);
  placed.x = at.x;
  placed.y = at.y;
  {
    ScreenRenderLock lock(*this);
    DrawSheetCut(*upper, *sheet, placed, ColumnOf(state), CutBlend::kCopy);
  }
  // The lock's block has already ended here, so the redraw is not asked for while this method
  // holds the render lock.
  if (redraw) Host().Redraw();
}

// Draws one item in the given state and then refreshes the help line. False means the id is none
// or unknown, or the item is not drawn in the present mode; an item that shows nothing returns
// whether the help line was drawn. The redraw flag lets DrawScreen draw many items without asking
// for a redraw after each.
bool ISaveLoad::DrawItem(int32_t id, ItemState state, bool redraw) {
  if (HitId::IsNone(id)) return false;
  const HitId hit = HitId::Of(id);
  const uint32_t index = hit.index;
  const bool load = kind_ == ScreenKind::kLoad;
  // An item that shows nothing (an empty slot where it cannot be chosen): the help line for none.
  const auto nothingShown = [this, redraw] {
    const bool drew = DrawHelpLine(HitId::kNone);
    if (drew && redraw) Host().Redraw();
    return drew;
  };
  CSpriteLayer* sheet = parts_.Get().sheet.get();
  const auto drawCut = [&](ILayer* target, ItemState cutState) {
    const SheetCut* cut = FindSheetCut(SheetCuts(kind_), id);
    if (!target || !sheet || !cut) return;
    ScreenRenderLock lock(*this);
    DrawSheetCut(*target, *sheet, *cut, ColumnOf(cutState), CutBlend::kCopy);
  };
  switch (hit.group) {
    case kCards: {
      if (index >= kShownCards) return false;
      const int32_t slot = SlotOfCard(static_cast<int32_t>(index), topRow_);
      // On the save screen an empty card is still a valid choice, so outside delete mode it is
      // drawn like the others.
      if (!IsUsed(slot) && (deleteMode_ || load)) return nothingShown();
      // The card layer holds one row of two cards above the shown ones: DrawRows puts slot 2 *
      // topRow_ - 2 at place 0, so the first shown card, slot 2 * topRow_, sits at place 2.
      DrawCard(slot, static_cast<int32_t>(index) + 2, state);
      CSpriteLayer* lower = LowerWork();
      if (!lower || !GetCardLayer()) break;
      const platform::Point from = CardPlace(static_cast<int32_t>(index) + 2);
      const platform::Point to = ShownCardOrigin(static_cast<int32_t>(index));
      ScreenRenderLock lock(*this);
      lower->Copy(to.x, to.y, kCardWidth, kCardHeight, GetCardLayer(), from.x, from.y, 1);
      break;
    }
    case kNewest:
      if (index == kNewestQuick) {
        if (!IsUsed(kFirstQuickSlot) && (deleteMode_ || load)) return nothingShown();
        DrawQuickButton(state);
      } else if (index == kNewestAuto) {
        if (deleteMode_) return false;
        if (load && !IsUsed(kFirstAutoSlot)) return nothingShown();
        // On the save screen the auto button's picture is left as it is, but the help line below
        // is still refreshed and the call returns true.
        if (load) DrawAutoButton(state);
      } else {
        return false;
      }
      break;
    case kPages: {
      // The save screen lists player slots alone, so the quick and auto pages have nothing to move
      // to and their buttons stay off whatever state was asked for.
      const bool noPage =
          !load && (static_cast<int32_t>(index) == kQuickPage || static_cast<int32_t>(index) == kAutoPage);
      drawCut(UpperWork(), noPage ? ItemState::kOff : state);
      break;
    }
    case kScroll:
      if (index == kScrollUp) {
        // A scroll button is off when its end of the list is reached, which is why both are drawn
        // again whenever topRow_ changes.
        drawCut(UpperWork(), topRow_ == 0 ? ItemState::kOff : state);
      } else if (index == kScrollDown) {
        drawCut(UpperWork(), topRow_ == LastTopRow(kind_) ? ItemState::kOff : state);
      } else if (index == kScrollBar) {
        DrawScrollThumb(state, false);
      } else {
        return false;
      }
      break;
    case kDeleteButtons: {
      CSpriteLayer* button = GetDeleteButton(index);
      if (!button) return false;
      ItemState shown = state;
      // The order matters: with nothing to delete both buttons are off, even in delete mode.
      // Otherwise delete mode keeps its own button pressed and switches the delete-all button off,
      // whatever state was passed in.
      if (!anythingToDelete_) {
        shown = ItemState::kOff;
      } else if (index == kDeleteMode && deleteMode_) {
        shown = ItemState::kPressed;
      } else if (index == kDeleteAll && deleteMode_) {
        shown = ItemState::kOff;
      }
      {
        ScreenRenderLock lock(*this);
        // These buttons have layers of their own, and their cuts lie at 0, 0 in them. The layer is
        // emptied first so that nothing of the former state remains.
        button->FillRect(0, 0, system_frame::kTabWidth, system_frame::kTabHeight, 0, 1);
      }
      drawCut(button, shown);
      break;
    }
    case kTabs:
      DrawTabItem(id, state);
      break;
    default:
      return false;
  }
  // The line follows the item under the pointer, not the one just drawn; the two differ when an
  // item is redrawn after the pointer has left it.
  DrawHelpLine(hover_.Current());
  if (redraw) Host().Redraw();
  return true;
}

void ISaveLoad::DrawRows() {
  // At topRow_ 0, places 0 and 1 ask for slots -2 and -1, which DrawCard refuses; at topRow_ 3,
  // place 0 gets slot 4 and the first shown card, place 2, gets slot 6.
  for (int32_t place = 0; place < kCardPlaces; ++place) DrawCard(2 * topRow_ - 2 + place, place, ItemState::kNormal);
  CSpriteLayer* lower = LowerWork();
  CSpriteLayer* cards = GetCardLayer();
  if (!lower || !cards) return;
  ScreenRenderLock lock(*this);
  lower->Copy(kListOrigin.x, kListOrigin.y, Width(kShownRows), Height(kShownRows), cards, kShownRows.left,
              kShownRows.top, 1);
}

void ISaveLoad::DrawNewestButtons() {
  DrawQuickButton(ItemState::kNormal);
  DrawAutoButton(kind_ == ScreenKind::kSave || deleteMode_ ? ItemState::kOff : ItemState::kNormal);
}

// Draws the whole screen from nothing. topRow_ must be set before the items, since the thumb, the
// scroll buttons, the cards and the help line read it. The sum is not limited here, so the caller
// has to keep it between 0 and LastTopRow.
void ISaveLoad::DrawScreen(int32_t page, int32_t rowInPage) {
  CSpriteLayer* upper = UpperWork();
  CSpriteLayer* lower = LowerWork();
  {
    ScreenRenderLock lock(*this);
    // Both work layers are the frame's: the page shown before this one left its own picture on
    // them, which would show through wherever this screen draws nothing.
    for (CSpriteLayer* work : {upper, lower}) {
      if (work) work->SetAlphaRect(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, 0);
    }
    // Places whose slot is out of range are skipped by DrawCard, so without this they would keep
    // cards from the former position.
    if (GetCardLayer()) GetCardLayer()->SetAlphaRect(0, 0, kCardLayerWidth, kCardLayerHeight, 0);
  }
  // The help line went with the upper layer: the next one is drawn whatever it says.
  helpLine_.Forget();
  topRow_ = kRowsPerPage * page + rowInPage;
  DrawScrollThumb(ItemState::kNormal, false);
  for (uint32_t tab = 0; tab <= kLastTabNumber; ++tab) DrawItem(Id(kTabs, tab), ItemState::kNormal, false);
  DrawItem(Id(kDeleteButtons, kDeleteMode), ItemState::kNormal, false);
  DrawItem(Id(kDeleteButtons, kDeleteAll), ItemState::kNormal, false);
  for (uint32_t pageButton = 0; pageButton < kPageCount; ++pageButton)
    DrawItem(Id(kPages, pageButton), ItemState::kNormal, false);
  DrawItem(Id(kScroll, kScrollUp), ItemState::kNormal, false);
  DrawItem(Id(kScroll, kScrollDown), ItemState::kNormal, false);
  DrawRows();
  DrawNewestButtons();
}

// The lighter form of DrawScreen for a move within the list: tabs, page buttons and delete buttons
// keep their pictures.
void ISaveLoad::DrawList(int32_t page, int32_t rowInPage, bool withButtons) {
  CSpriteLayer* upper = UpperWork();
  {
    ScreenRenderLock lock(*this);
    if (upper) {
      upper->SetAlphaRect(kListArea.left, kListArea.top, Width(kListArea), Height(kListArea), 0);
      upper->SetAlphaRect(kScrollColumn.left, kScrollColumn.top, Width(kScrollColumn), Height(kScrollColumn), 0);
    }
    if (GetCardLayer()) GetCardLayer()->SetAlphaRect(0, 0, kCardLayerWidth, kCardLayerHeight, 0);
  }
  topRow_ = kRowsPerPage * page + rowInPage;
  DrawScrollThumb(ItemState::kNormal, false);
  DrawItem(Id(kScroll, kScrollUp), ItemState::kNormal, false);
  DrawItem(Id(kScroll, kScrollDown), ItemState::kNormal, false);
  DrawRows();
  // The newest buttons lie on the lower layer, which is not cleared here, so the caller may leave
  // them out when their contents have not changed.
  if (withButtons) DrawNewestButtons();
}
