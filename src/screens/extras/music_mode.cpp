/*
 * Runs a room where tracks are picked from a scrolling list, with a volume knob and a scroll thumb
 * to drag. Rows, buttons, knob and thumb are all drawn on the one list layer, which the list and
 * the slider borrow between CreateParts and ReleaseParts. The list's first row is the shared
 * state: the wheel, the scroll buttons and the thumb all change it and then redraw the rows.
 * Redrawing puts rows at rest, so the hover is forgotten and the next Update finds the item under
 * the pointer anew.
 */
#include "screens/extras/music_mode.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "graphics/sprite_layer.h"
#include "screens/extras/music_mode_titles.h"
#include "screens/extras/music_room_layout.h"

using namespace music_room;

// The title table takes its size from its entries, so a track added without a title stops the
// build here.
static_assert(std::size(kTrackTitles) == kTrackCount, "a title for every track");

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr uint32_t kListPriority = 2;
constexpr int32_t kBackgroundLayer = 0;

}  // namespace

CMusicMode::CMusicMode(const ScreenContext& context)
    : ExtrasFrame(context, omake_parts::kMusicRoom, kUnlockQuestion),
      list_(*this),
      player_(context_,
              [this] {
                DrawList();
                RequestFrame();
              }),
      volume_(*this) {}

// The members still live while this body runs, so ReleaseParts can take the canvases back from the
// list and the slider.
CMusicMode::~CMusicMode() { CMusicMode::ReleaseParts(); }

int CMusicMode::CreateParts() {
  volume_.Read();
  if (IOmakeParts::CreateParts() == 0) return 0;
  list_.SetFirstRow(0);
  try {
    ScreenRenderLock lock(*this);
    screenSheet_.reset(LoadPictureSprite(kScreenSheet, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    listSheet_.reset(LoadPictureSprite(kListSheet, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    listLayer_.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, kListPriority, ILayer::kTexture));
  } catch (const CExecException&) {
    return 0;
  } catch (const CString&) {
    // A sheet the archive has not: the extras command says that the room could not be made.
    return 0;
  }
  // A load that gives null fails like one that throws. Parts already made stay owned by their
  // members until ReleaseParts or the destructor.
  if (!screenSheet_ || !listSheet_ || !listLayer_) return 0;
  listLayer_->SetVisible(false);
  // The list and the slider get plain pointers; the layer and the sheets stay owned here and must
  // outlive that use.
  list_.SetCanvas(listLayer_.get(), listSheet_.get());
  volume_.SetCanvas(listLayer_.get(), screenSheet_.get());
  return 1;
}

void CMusicMode::ReleaseParts() {
  // Taken back before the layers go, so neither the list nor the slider is left with a pointer to
  // a destroyed one.
  list_.SetCanvas(nullptr, nullptr);
  volume_.SetCanvas(nullptr, nullptr);
  {
    ScreenRenderLock lock(*this);
    listLayer_.reset();
    listSheet_.reset();
    screenSheet_.reset();
  }
  IOmakeParts::ReleaseParts();
}

// --- Showing --------------------------------------------------------------------------------------

void CMusicMode::End() {
  ISelect::OnWheel(0);
  FadeOutScreen();
  // Hidden only after the fade; hidden earlier, the list would vanish at once instead of going
  // with the screen.
  if (listLayer_) listLayer_->SetVisible(false);
  RequestFrame();
}

void CMusicMode::Begin() {
  // What played before the room (the title's music) gives way to the tracks the player picks.
  player_.FadeOutOpening();
  // Without its areas the room runs all the same: cancel leaves it.
  BeginRun(kAreaName, kKnownAreas);
  player_.Forget();
  // The page is drawn whole before Show, so the fade in starts from a finished picture.
  DrawWholeScreen();
  Show();
}

void CMusicMode::DrawDecorations() {
  CSpriteLayer* background = FindSpriteLayer(kBackgroundLayer);
  if (!background || !screenSheet_) return;
  ScreenRenderLock lock(*this);
  for (const SheetCut& cut : kDecorations) DrawSheetCut(*background, *screenSheet_, cut, 0, CutBlend::kAlphaBlend);
}

void CMusicMode::DrawWholeScreen() {
  DrawDecorations();
  volume_.Draw(ItemState::kNormal);
  for (int32_t id : extras_frame::OtherSectionTabs(extras_mode::kMusicRoom)) DrawItem(id, ItemState::kNormal);
  for (int32_t id : {kReturn, kScrollUp, kScrollDown, kUnlockAll}) DrawItem(id, ItemState::kNormal);
  DrawItem(kScrollThumb, ItemState::kNormal);
  DrawList();
}

// --- The list -------------------------------------------------------------------------------------

void CMusicMode::DrawList() {
  if (!listLayer_) return;
  list_.Draw(player_.Playing());
  // The rows have just been drawn without regard to the pointer. With the old id kept, the tracker
  // would see no change and the item under a resting pointer would stay unlit.
  hover_.Forget();
}

void CMusicMode::DrawScrollParts() {
  DrawItem(kScrollUp, ItemState::kNormal);
  DrawItem(kScrollDown, ItemState::kNormal);
  DrawItem(kScrollThumb, ItemState::kNormal);
}

void CMusicMode::DrawItem(int32_t id, ItemState state) {
  if (HitId::IsNone(id) || !listLayer_ || !screenSheet_) return;
  const HitId hit = HitId::Of(id);
  const int32_t firstRow = list_.FirstRow();
  if (hit.group == kRowGroup) {
    list_.DrawRow(static_cast<int32_t>(hit.index), state, player_.Playing());
  } else if (id == kVolumeKnob) {
    volume_.Draw(state);
  } else if (id == kScrollThumb) {
    // Only the thumb stands in its column: cleared whole, no earlier place of it stays.
    ScreenRenderLock lock(*this);
    const SheetCut thumb = ThumbCut(firstRow);
    listLayer_->ClearRect(thumb.x, kThumbTop, thumb.width, kThumbTravel + kThumbHeight);
    DrawSheetCut(*listLayer_, *screenSheet_, thumb, ColumnOf(state));
  } else if (const SheetCut* cut = FindSheetCut(kItemCuts, id)) {
    ItemState shown = state;
    // The rule wins over the look asked for: with the first row at 0, the up button is drawn off
    // even when the pointer lights it or a press is shown.
    if ((id == kScrollUp && firstRow == 0) || (id == kScrollDown && firstRow == kLastFirstRow)) {
      shown = ItemState::kOff;
    }
    if (hit.group == kModeTabGroup && !IsSectionOpen(id)) shown = ItemState::kOff;
    ScreenRenderLock lock(*this);
    DrawSheetCut(*listLayer_, *screenSheet_, *cut, ColumnOf(shown));
  }
}

void CMusicMode::DrawHelp(int32_t id) {
  if (!listLayer_) return;
  std::string text;
  if (!HitId::IsNone(id)) {
    const HitId hit = HitId::Of(id);
    const auto row = static_cast<int32_t>(hit.index);
    std::optional<std::string_view> title;
    // A closed row passes no title, and HelpText then shows question marks instead of naming the
    // track.
    if (hit.group == kRowGroup && list_.IsOpen(row)) title = TrackTitle(list_.TrackOfRow(row));
    text = HelpText(id, title);
  }
  helpText_ = text;
  ShowHelpLine(text, listLayer_.get(), kHelpBox);
}

// --- Every frame ----------------------------------------------------------------------------------

void CMusicMode::Update() {
  // The volume may change elsewhere (the sound settings over the extras): the slider follows.
  if (volume_.Follow()) RequestFrame();
  if (TrackPointer()) RequestFrame();
  // A track that came to its end by itself gives its row back.
  if (player_.Ended()) player_.Stop();
}

// --- Input ----------------------------------------------------------------------------------------

std::optional<int32_t> CMusicMode::ArrowTarget(Arrow arrow, int32_t from) {
  return music_room::ArrowTarget(arrow, from);
}

void CMusicMode::MovePointerOnto(int32_t id) {
  MovePointerToArea(id);
  // The knob moves with the volume, so the middle of its area need not be where it stands; the
  // second move puts the pointer on it.
  if (id == kVolumeKnob) MovePointerTo(volume_.KnobPointer());
}

void CMusicMode::PageBy(int32_t step) {
  const int32_t firstRow = list_.FirstRow() + step;
  // A step past either end is dropped here, so turning the wheel at the end of the list redraws
  // nothing.
  if (firstRow >= 0 && firstRow <= kLastFirstRow) Scroll(firstRow);
}

void CMusicMode::OnMouseDrag() {
  const int32_t id = hover_.Current();
  if (id == kVolumeKnob) {
    DragVolume();
  } else if (id == kScrollThumb) {
    DragThumb();
  }
}

void CMusicMode::OnCancel() {
  ISelect::OnWheel(0);
  if (player_.Playing() != -1) {
    player_.Stop();
  } else {
    result_ = CScriptValue(kResultToTitle);
    running_ = 0;
    PlayCancelSound(omake_parts::kSoundChannel);
  }
  // Both branches wait, so the key press that stopped a track does not go on to leave the room as
  // well.
  WaitCancelRelease();
}

void CMusicMode::Decide(int32_t id) {
  const HitId hit = HitId::Of(id);
  const int32_t firstRow = list_.FirstRow();
  switch (hit.group) {
    case kRowGroup: {
      const auto row = static_cast<int32_t>(hit.index);
      if (!list_.IsOpen(row)) return;
      const int32_t track = list_.TrackOfRow(row);
      Press(id);
      WaitDecideRelease();
      if (track == player_.Playing()) {
        player_.Stop();
      } else {
        player_.Play(track);
      }
      return;
    }
    case kScrollGroup:
      if (id == kScrollThumb) {
        DragThumb();
      } else if (id == kScrollUp && firstRow > 0) {
        Press(id);
        // Scroll redraws the buttons after the press, which also takes the pressed look off this
        // one, or turns it off at the end of the list.
        Scroll(firstRow - 1);
      } else if (id == kScrollDown && firstRow < kLastFirstRow) {
        Press(id);
        Scroll(firstRow + 1);
      }
      return;
    case kVolumeGroup:
      DragVolume();
      return;
    default:
      return;
  }
}

void CMusicMode::Scroll(int32_t firstRow) {
  list_.SetFirstRow(std::clamp(firstRow, 0, kLastFirstRow));
  DrawList();
  DrawScrollParts();
  RequestFrame();
}

void CMusicMode::UnlockEverything() {
  // Flags are set for the whole list, not just the rows in view, and before the redraw that shows
  // them open.
  for (int32_t track = 0; track < kTrackCount; ++track) SetFlagByte(UnlockFlag(track), 1);
  DrawList();
  RequestFrame();
}

// --- Drags ----------------------------------------------------------------------------------------

void CMusicMode::DragVolume() {
  volume_.Drag([this] { RequestFrame(); });
}

void CMusicMode::DragThumb() {
  DragScrollBar(*this, *this);
  // During the drag only the rows and the pressed thumb are redrawn. This puts the thumb at rest
  // and brings the scroll buttons into line with the row reached.
  DrawScrollParts();
  RequestFrame();
  // Needed even when the drag changed no row and DrawList never ran: the thumb now rests, though
  // the pointer may still be on it.
  hover_.Forget();
}

platform::Rect CMusicMode::ThumbRect() {
  const SheetCut thumb = ThumbCut(list_.FirstRow());
  return {thumb.x, thumb.y, thumb.x + thumb.width, thumb.y + thumb.height};
}

void CMusicMode::JumpTo(int32_t y) {
  list_.SetFirstRow(FirstRowAt(y));
  DrawList();
  DrawItem(kScrollThumb, ItemState::kPressed);
  RequestFrame();
}

void CMusicMode::Grab(int32_t y) {
  grabY_ = y;
  grabThumbMiddle_ = ThumbY(list_.FirstRow()) + kThumbHeight / 2;
}

void CMusicMode::DragTo(int32_t y) {
  // Measured from where the drag took hold, not from the last step, so snapping to rows adds up no
  // error. A thumb with its middle at 200, grabbed at 210 and pulled to 230, is taken at 220.
  const int32_t along = std::max(0, grabThumbMiddle_ + (y - grabY_));
  const int32_t firstRow = FirstRowAt(along);
  // Many pointer positions round to the same row; those need no redraw.
  if (firstRow == list_.FirstRow()) return;
  list_.SetFirstRow(firstRow);
  DrawList();
  DrawItem(kScrollThumb, ItemState::kPressed);
  RequestFrame();
}
