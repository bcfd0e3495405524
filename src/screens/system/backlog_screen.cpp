/*
 * Builds the backlog's pictures, sets up each run and draws the page of three entries. DrawPage is
 * the full redraw: it lays the cover on the lower layer, has DrawEntry put each row's text over
 * it, then draws the buttons, thumb and tabs on the upper layer. DrawElement decides from the
 * scroll position, the ticks and the entries' voices whether an element is shown, off or in the
 * state asked for, so callers change those values first and draw afterwards. Drawing changes only
 * the layers; the result is brought to the screen by a Redraw.
 */
#include "screens/system/backlog_screen.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "script/history.h"
#include "ui/hit_id.h"

using namespace backlog;

namespace {

void Clear(ILayer& layer, const SheetCut& cut) { layer.SetAlphaRect(cut.x, cut.y, cut.width, cut.height, 0); }

}  // namespace

CBacklogScreen::CBacklogScreen(const ScreenContext& context)
    : IBackLogBase(context), helpLine_(system_frame::kHelpLineLook) {
  ownTab_ = system_frame::kTabBacklog;
}

// The base's destructor can no longer reach this class's ReleaseParts, so it is called here. After
// an earlier release partsMade_ is false and the call does nothing.
CBacklogScreen::~CBacklogScreen() { CBacklogScreen::ReleaseParts(); }

// --- Parts ----------------------------------------------------------------------------------------

int CBacklogScreen::CreateParts() {
  if (ISystemParts::CreateParts() == 0) return 0;
  try {
    // If the first picture is missing, the second is not loaded either and both pointers stay
    // null, so the drawing code tests sheet_ and cover_ before use.
    sheet_.reset(LoadPictureSprite(kSheetName, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
    cover_.reset(LoadPictureSprite(kCoverName, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
  } catch (const CString& missing) {
    // The screen still runs; what the missing picture would show is not drawn.
    Host().ShowError(missing.GetText(), 0);
  }
  help_.reset(CreateSprite(0, 0, system_frame::kHelpSpriteWidth, system_frame::kHelpSpriteHeight, CSprite::kNoPriority,
                           ILayer::kDib));
  partsMade_ = true;
  return 1;
}

void CBacklogScreen::ReleaseParts() {
  if (!partsMade_) return;
  partsMade_ = false;
  ISystemParts::ReleaseParts();
  ScreenRenderLock lock(*this);
  // The frame holds a bare pointer to the sheet this screen owns; it must be cleared before sheet_
  // is reset, or it would dangle.
  if (Frame().sheet == sheet_.get()) Frame().sheet = nullptr;
  help_.reset();
  cover_.reset();
  sheet_.reset();
}

// --- Run ------------------------------------------------------------------------------------------

void CBacklogScreen::Begin() {
  IBackLogBase::Begin();
  try {
    LoadHitAreas(kAreaName, kKnownAreas);
  } catch (const CString& missing) {
    Host().ShowError(missing.GetText(), 0);
  }
  system_frame::Parts& frame = Frame();
  {
    ScreenRenderLock lock(*this);
    if (frame.upperWork)
      frame.upperWork->SetAlphaRect(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, 0);
  }
  // The help line went with the upper layer: the next one is drawn whatever it says.
  helpLine_.Forget();
  // One tick for each entry, by display index; ticks do not last from one run to the next.
  checks_.assign(static_cast<size_t>(entryCount_), 0);
  SetRegister(CScriptFlags::kTextLeft, kTextLeft);
  SetRegister(CScriptFlags::kTextTop, kTextTop);
  SetRegister(CScriptFlags::kTextRight, kTextRight);
  SetRegister(CScriptFlags::kTextBottom, kTextBottom);
  if (frame.upperWork) frame.upperWork->SetPosition(0, 0);
  if (frame.lowerWork) frame.lowerWork->SetPosition(0, 0);
  AttachSheet(sheet_.get(), kTabSheetX, kTabSheetY, 0, 0, kHelpBarSheetX, kHelpBarSheetY);
  // The page is drawn in full before Show plays the opening, and without a Redraw of its own.
  DrawPage(ItemState::kNormal, false);
  Show();
  Settings().SetBackLogMode(kBackLogMode);
}

void CBacklogScreen::Show() {
  // Keeps the opening from playing again while the screen is up; CloseAnimation sets the flag back
  // to 0 for the next run.
  if (shown_ != 0) return;
  PlayOpen();
  shown_ = 1;
}

void CBacklogScreen::CloseAnimation(bool animated) {
  if (animated) PlayClose();
  PutAway();
  shown_ = 0;
  Host().Redraw();
}

// --- Drawing --------------------------------------------------------------------------------------

int32_t CBacklogScreen::EntryOfRow(int32_t row) const { return EntryFromDisplay(DisplayOfRow(row, position_)); }

bool CBacklogScreen::RowHasVoice(int32_t row) {
  // With fewer entries than rows the upper rows have none: two entries at position 0 leave row 0
  // with display index 2, which gives entry -1.
  const int32_t entry = EntryOfRow(row);
  return entry >= 0 && EntryHasVoice(entry);
}

bool CBacklogScreen::AnyChecked() const {
  return std::any_of(checks_.begin(), checks_.end(), [](int32_t flag) { return flag == 1; });
}

void CBacklogScreen::DrawPage(ItemState thumbState, bool redraw) {
  // Everything below is drawn in its normal state, so the old hover no longer matches the picture;
  // the next Update highlights the element under the pointer again.
  hover_.Forget();
  SetRegister(CScriptFlags::kTextColour, static_cast<int32_t>(kTextColour));
  SetRegister(CScriptFlags::kEdgeColour, 0);
  system_frame::Parts& frame = Frame();
  if (frame.lowerWork) {
    ScreenRenderLock lock(*this);
    if (cover_) {
      frame.lowerWork->Copy(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, cover_.get(), 0, 0, 1);
    } else {
      frame.lowerWork->SetAlphaRect(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, 0);
    }
  }
  // The entries must come before the row buttons, since DrawEntry clears a strip 868 wide on the
  // upper layer where those buttons lie. The resume buttons, at x 1008, are outside it.
  for (int32_t row = 0; row < kPageSize; ++row) DrawEntry(row, ItemState::kNormal);
  for (int32_t row = 0; row < kPageSize; ++row) DrawElement(RowId(row), ItemState::kNormal);
  for (int32_t row = 0; row < kPageSize; ++row) DrawElement(ResumeId(row), ItemState::kNormal);
  for (int32_t id : {kPageOlder, kPageNewer, kPlayCheckedId, TabId(0), kOneOlder, kOneNewer})
    DrawElement(id, ItemState::kNormal);
  if (frame.upperWork) {
    ScreenRenderLock lock(*this);
    // DrawThumb does not erase the thumb's former place, so the track is emptied first. It spans y
    // 68 to 628, exactly between the two one-step buttons, and leaves them untouched.
    frame.upperWork->SetAlphaRect(kTrackX, kTrackY, kTrackWidth, kTrackHeight, 0);
  }
  DrawThumb(thumbState);
  for (int32_t tab = 0; tab <= kLastTabNumber; ++tab) DrawElement(TabId(tab), ItemState::kNormal);
  if (redraw) Host().Redraw();
}

void CBacklogScreen::DrawEntry(int32_t row, ItemState state) {
  system_frame::Parts& frame = Frame();
  const int32_t top = kRowTop + kRowPitch * row;
  if (frame.upperWork) {
    ScreenRenderLock lock(*this);
    // Done before the test for an entry, so that a row left without one loses its old buttons as
    // well.
    frame.upperWork->SetAlphaRect(0, kRowTop + kButtonStripPitch * row, kButtonStripWidth, kStripHeight, 0);
  }
  const int32_t entryIndex = EntryOfRow(row);
  CHistoryBuffer* history = History();
  const CHistoryEntry* entry = history && entryIndex >= 0 ? history->GetEntry(entryIndex) : nullptr;
  if (!entry) return;
  CSpriteLayer* text = FindSpriteLayer(kTextLayer);
  if (text) {
    ScreenRenderLock lock(*this);
    text->SetAlphaRect(0, top, kTextStripWidth, kStripHeight, 0);
  }
  if (context_.voice) {
    // The list is emptied before the script runs, so afterwards it holds the voices of this entry
    // alone, and PlayVoice counts from its first.
    context_.voice->ForgetName(0);
    context_.voice->ClearListedNames();
  }
  SetRegister(CScriptFlags::kTextColour,
              static_cast<int32_t>(state == ItemState::kPressed ? kReplayColour : kTextColour));
  int32_t y = top;
  // Moves the left and top of the text area along with the pen, so the area starts where the next
  // text does. For row 1 the name starts at 34 + 208 = 242, and with a line height of 30 the
  // message follows at 272.
  const auto placePen = [this, &y] {
    SetRegister(CScriptFlags::kPenX, kTextLeft);
    SetRegister(CScriptFlags::kPenY, y);
    SetRegister(CScriptFlags::kTextLeft, kTextLeft);
    SetRegister(CScriptFlags::kTextTop, y);
  };
  placePen();
  if (!entry->name.empty()) {
    DrawEntryText(entry->name);
    y += GetRegister(CScriptFlags::kLineHeight);
  }
  placePen();
  // A copy: the block runs as a script of its own while the history stays as it is.
  const std::vector<uint8_t> code = entry->code;
  if (!code.empty()) RunScriptToEnd(code);
  if (text && frame.lowerWork) {
    // The strip is laid on the bare cover: over the row's earlier text, that text's colour would
    // show through the smoothed edges of the new letters.
    ScreenRenderLock lock(*this);
    const int32_t width = kTextStripWidth - kComposeLeft;
    if (cover_) {
      frame.lowerWork->Copy(kComposeLeft, top, width, kStripHeight, cover_.get(), kComposeLeft, top, 1);
    } else {
      frame.lowerWork->SetAlphaRect(kComposeLeft, top, width, kStripHeight, 0);
    }
    frame.lowerWork->Over(kComposeLeft, top, width, kStripHeight, text, kComposeLeft, top);
  }
  // The strip cleared above held the check box too, so it is drawn again here. The row's own
  // button is left to the caller, which knows the state it should have.
  DrawElement(CheckId(row), ItemState::kNormal);
}

void CBacklogScreen::DrawThumb(ItemState state) {
  CSpriteLayer* upper = UpperWork();
  const SheetCut* cut = FindSheetCut(SheetCuts(), kThumb);
  if (maximumScroll_ == 0 || !upper || !sheet_ || !cut) return;
  // The table's cut is constant, so the thumb's height on the track is set in a copy.
  SheetCut placed = *cut;
  placed.y = ThumbY(position_, maximumScroll_);
  ScreenRenderLock lock(*this);
  DrawSheetCut(*upper, *sheet_, placed, ColumnOf(state));
}

void CBacklogScreen::DrawElement(int32_t id, ItemState state) {
  if (HitId::IsNone(id)) return;
  const HitId hit = HitId::Of(id);
  const auto row = static_cast<int32_t>(hit.index);
  if (hit.group == kTabs) {
    DrawTabItem(id, state);
    return;
  }
  if (hit.group == kScroll && hit.index == kScrollBar) {
    DrawThumb(state);
    return;
  }
  CSpriteLayer* upper = UpperWork();
  const SheetCut* cut = FindSheetCut(SheetCuts(), id);
  if (!upper || !cut) return;
  ScreenRenderLock lock(*this);
  bool shown = true;
  switch (hit.group) {
    case kRows:
      shown = RowHasVoice(row);
      break;
    case kCheckBoxes:
      shown = RowHasVoice(row);
      // A ticked box has a single image from the sheet, the same in whatever state was asked for.
      if (shown && checks_.size() > static_cast<size_t>(DisplayOfRow(row, position_)) &&
          checks_[static_cast<size_t>(DisplayOfRow(row, position_))] == 1) {
        Clear(*upper, *cut);
        if (sheet_)
          upper->Copy(cut->x, cut->y, cut->width, cut->height, sheet_.get(), kCheckedSheetX, kCheckedSheetY, 1);
        return;
      }
      break;
    case kResume:
      shown = EntryOfRow(row) >= 0;
      break;
    case kScroll:
    case kPages:
      // Overrides the state asked for, so a button that can do nothing stays off even under the
      // pointer. With a maximum of 0 both directions are off.
      if (hit.index == kOlder ? position_ >= maximumScroll_ : position_ <= 0) state = ItemState::kOff;
      break;
    case kPlayChecked:
      if (!AnyChecked()) state = ItemState::kOff;
      break;
    default:
      break;
  }
  // A hidden element is wiped rather than skipped, since its place may still hold the picture from
  // the former scroll position.
  if (!shown || !sheet_) {
    Clear(*upper, *cut);
    return;
  }
  DrawSheetCut(*upper, *sheet_, *cut, ColumnOf(state));
}

void CBacklogScreen::SetHighlight(int32_t id, ItemState state, bool redraw) {
  if (HitId::IsNone(id)) return;
  DrawElement(id, state);
  if (!redraw) return;
  DrawHelpLine(HelpText(id));
  Host().Redraw();
}

void CBacklogScreen::DrawHelpLine(const std::string& text) {
  helpLine_.Show(*this, Frame().font.get(), help_.get(), UpperWork(), text);
}
