/*
 * Draws the history screen page by page onto two shared work layers: the lower one takes the cover
 * picture with the entries' text over it, the upper one the buttons, check boxes, scroll thumb,
 * tabs and help line. CreateParts loads the pictures, Begin resets the state, draws the first page
 * and fades it in, and CloseAnimation hides it all again. DrawPage redraws everything for
 * position_, while SetHighlight changes a single element through DrawElement. Writes to the layers
 * are made under a ScreenRenderLock held just for the drawing at hand.
 */
#include "screens/backlog_screen.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/layer.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "script/history.h"
#include "script/screen_registry.h"
#include "ui/hit_id.h"

using namespace backlog;
using system_frame::SharedParts;

namespace {

constexpr uint32_t kAnimationFlags = 0x70;
constexpr uint32_t kAnimationParameter = 15;
constexpr uint32_t kWhite = 0xFFFFFF;

// The fade of both work layers as the screen opens or closes.
void QueueWorkLayers(CSpriteAnime& anime, bool in) {
  system_frame::Parts& frame = SharedParts();
  for (CSpriteLayer* work : {frame.upperWork.get(), frame.lowerWork.get()}) {
    // Either layer may be absent; the fade then runs with the one that is there.
    if (!work) continue;
    work->AddStep(CSpriteStep::Fade(system_frame::kSlideTicks, in));
    anime.AddSprite(work);
  }
}

void Clear(ILayer& layer, const SheetCut& cut) { layer.SetAlphaRect(cut.x, cut.y, cut.width, cut.height, 0); }

}  // namespace

CBacklogScreen::CBacklogScreen(const ScreenContext& context) : IBackLogBase(context) {
  ownTab_ = system_frame::kTabBacklog;
}

// The qualified call names this class's version, the one a destructor would reach in any case.
// After an earlier release it does nothing, since partsMade_ is already false.
CBacklogScreen::~CBacklogScreen() { CBacklogScreen::ReleaseParts(); }

// --- Parts ----------------------------------------------------------------------------------------

int CBacklogScreen::CreateParts() {
  if (ISystemParts::CreateParts() == 0) return 0;
  try {
    sheet_.reset(LoadPictureSprite(kSheetName, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
    cover_.reset(LoadPictureSprite(kCoverName, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
  } catch (const CString& missing) {
    // The screen still runs; what the missing picture would show is not drawn.
    ShowAppError(missing.GetText(), 0);
  }
  help_.reset(CreateSprite(0, 0, kHelpWidth, kHelpHeight, CSprite::kNoPriority, ILayer::kDib));
  // Set even when a picture failed to load, so that ReleaseParts still frees the base's parts and
  // the help sprite.
  partsMade_ = true;
  return 1;
}

void CBacklogScreen::ReleaseParts() {
  if (!partsMade_) return;
  partsMade_ = false;
  ISystemParts::ReleaseParts();
  ScreenRenderLock lock(*this);
  // The shared frame holds a bare pointer to the sheet. It is cleared before the sheet is freed,
  // and only if it is still this screen's, so that a sheet attached by another screen stays.
  if (SharedParts().sheet == sheet_.get()) SharedParts().sheet = nullptr;
  help_.reset();
  cover_.reset();
  sheet_.reset();
}

// --- Run ------------------------------------------------------------------------------------------

void CBacklogScreen::Begin() {
  IBackLogBase::Begin();
  try {
    std::vector<uint8_t> areas;
    ReadDataFile(kAreaName, areas);
    hitAreas_.Parse(areas.data(), areas.size());
  } catch (const CString& missing) {
    ShowAppError(missing.GetText(), 0);
  }
  system_frame::Parts& frame = SharedParts();
  {
    // DrawPage clears the upper layer only in places, so whatever was left on it has to go here.
    ScreenRenderLock lock(*this);
    if (frame.upperWork)
      frame.upperWork->SetAlphaRect(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, 0);
  }
  // One flag per entry, indexed by display order and not by row, so a check mark stays with its
  // entry when the page scrolls.
  checks_.assign(static_cast<size_t>(entryCount_), 0);
  SetRegister(CScriptFlags::kTextLeft, kTextLeft);
  SetRegister(CScriptFlags::kTextTop, kTextTop);
  SetRegister(CScriptFlags::kTextRight, kTextRight);
  SetRegister(CScriptFlags::kTextBottom, kTextBottom);
  if (frame.upperWork) frame.upperWork->SetPosition(0, 0);
  if (frame.lowerWork) frame.lowerWork->SetPosition(0, 0);
  AttachSheet(sheet_.get(), kTabSheetX, kTabSheetY, 0, 0, kHelpBarSheetX, kHelpBarSheetY);
  // Drawn without a redraw, because the fade in Show is what brings the finished page into view.
  DrawPage(kNormal, false);
  Show();
  SetConfigInt("/Config/BackLogMode", 100);
}

void CBacklogScreen::Show() {
  if (shown_ != 0) return;
  CSpriteAnime anime;
  anime.SetTaskList(animationTasks_);
  QueueWorkLayers(anime, true);
  AnimateOpen(anime);
  anime.Play(1, kAnimationFlags, kAnimationParameter, 0);
  shown_ = 1;
}

void CBacklogScreen::CloseAnimation(bool animated) {
  system_frame::Parts& frame = SharedParts();
  if (animated) {
    CSpriteAnime anime;
    anime.SetTaskList(animationTasks_);
    QueueWorkLayers(anime, false);
    AnimateClose(anime);
    anime.Play(1, kAnimationFlags, kAnimationParameter, 0);
    shown_ = 0;
  }
  // Reached with or without the animation, so the layers end up hidden either way.
  if (frame.upperWork) frame.upperWork->Hide();
  if (frame.lowerWork) frame.lowerWork->Hide();
  ISystemParts::Hide();
  shown_ = 0;
  Redraw();
}

// --- Drawing --------------------------------------------------------------------------------------

int32_t CBacklogScreen::EntryOfRow(int32_t row) const { return EntryFromDisplay(DisplayOfRow(row, position_)); }

bool CBacklogScreen::RowHasVoice(int32_t row) {
  // The row becomes a display index by way of position_, then a history index; a negative result
  // means that the row is empty.
  const int32_t entry = EntryOfRow(row);
  return entry >= 0 && EntryHasVoice(entry);
}

bool CBacklogScreen::AnyChecked() const {
  // Covers the whole history, so a checked entry that is scrolled out of view counts too.
  return std::any_of(checks_.begin(), checks_.end(), [](int32_t flag) { return flag == 1; });
}

void CBacklogScreen::DrawPage(int32_t thumbState, bool redraw) {
  // Everything below is drawn in its normal state, so no element may still count as highlighted.
  hovered_ = -1;
  SetRegister(CScriptFlags::kTextColour, static_cast<int32_t>(kTextColour));
  SetRegister(CScriptFlags::kEdgeColour, 0);
  system_frame::Parts& frame = SharedParts();
  if (frame.lowerWork) {
    ScreenRenderLock lock(*this);
    if (cover_) {
      frame.lowerWork->Copy(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, cover_.get(), 0, 0, 1);
    } else {
      // The entries' text is composed onto this layer, so without a cover it must still be
      // emptied, or the previous page would show through the new one.
      frame.lowerWork->SetAlphaRect(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, 0);
    }
  }
  // Entries come before the buttons because DrawEntry clears a strip of the upper layer, which
  // would wipe out buttons already drawn there.
  for (int32_t row = 0; row < kPageSize; ++row) DrawEntry(row, kNormal);
  for (int32_t row = 0; row < kPageSize; ++row) DrawElement(RowId(row), kNormal);
  for (int32_t row = 0; row < kPageSize; ++row) DrawElement(ResumeId(row), kNormal);
  for (int32_t id : {kPageOlder, kPageNewer, kPlayCheckedId, TabId(0), kOneOlder, kOneNewer}) DrawElement(id, kNormal);
  if (frame.upperWork) {
    ScreenRenderLock lock(*this);
    // DrawThumb erases nothing, so the thumb at its former height has to be cleared first.
    frame.upperWork->SetAlphaRect(kTrackX, kTrackY, kTrackWidth, kTrackHeight, 0);
  }
  DrawThumb(thumbState);
  for (int32_t tab = 0; tab <= 10; ++tab) DrawElement(TabId(tab), kNormal);
  if (redraw) Redraw();
}

// The text takes a detour: name and script block are written to kTextLayer, whose strip is then
// laid over the lower work layer. An empty row returns early, with its button strip cleared and no
// text drawn.
void CBacklogScreen::DrawEntry(int32_t row, int32_t state) {
  system_frame::Parts& frame = SharedParts();
  const int32_t top = kRowTop + kRowPitch * row;
  if (frame.upperWork) {
    ScreenRenderLock lock(*this);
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
    context_.voice->ForgetName(0);
    context_.voice->ClearListedNames();
  }
  // A pressed entry is written in the replay colour; every other state uses the normal one.
  SetRegister(CScriptFlags::kTextColour, static_cast<int32_t>(state == kPressed ? kReplayColour : kTextColour));
  int32_t y = top;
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
  // Placed again because a name moves the text down: with a top of 100 and a line height of 30 the
  // block starts at 130, and at 100 without a name.
  placePen();
  // A copy: the block runs as a script of its own while the history stays as it is.
  const std::vector<uint8_t> code = entry->code;
  // The block draws with the colour and pen registers set above, so they must be in place by now.
  // No lock taken in this method is held while it runs.
  if (!code.empty()) RunScriptToEnd(code);
  if (text && frame.lowerWork) {
    ScreenRenderLock lock(*this);
    frame.lowerWork->Over(kComposeLeft, top, kTextStripWidth - kComposeLeft, kStripHeight, text, kComposeLeft, top);
  }
  DrawElement(CheckId(row), kNormal);
}

void CBacklogScreen::DrawThumb(int32_t state) {
  CSpriteLayer* upper = SharedParts().upperWork.get();
  const SheetCut* cut = FindSheetCut(SheetCuts(), kThumb);
  // A maximum of 0 means there is nothing to scroll, and the track stays empty.
  if (maximumScroll_ == 0 || !upper || !sheet_ || !cut) return;
  // A copy, since only the height depends on the scroll position and the table's cut must stay as
  // it is.
  SheetCut placed = *cut;
  placed.y = ThumbY(position_, maximumScroll_);
  ScreenRenderLock lock(*this);
  DrawSheetCut(*upper, *sheet_, placed, state);
}

// The requested state is only a wish: tabs, checked boxes and buttons that cannot act replace it,
// and an element its row does not offer is cleared instead of drawn.
void CBacklogScreen::DrawElement(int32_t id, int32_t state) {
  if (HitId::IsNone(id)) return;
  const HitId hit = HitId::Of(id);
  const auto row = static_cast<int32_t>(hit.index);
  if (hit.group == kTabs) {
    // A tab state other than 0 wins over the requested one, so highlighting cannot change the look
    // of such a tab.
    const int32_t tabState = GetTabState(id);
    DrawTab(id, tabState != 0 ? tabState : state);
    return;
  }
  if (hit.group == kScroll && hit.index == kScrollBar) {
    DrawThumb(state);
    return;
  }
  CSpriteLayer* upper = SharedParts().upperWork.get();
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
      // A checked box has one picture of its own at a fixed place on the sheet, so it looks the
      // same in every state and returns before the common drawing.
      if (shown && checks_.size() > static_cast<size_t>(DisplayOfRow(row, position_)) &&
          checks_[static_cast<size_t>(DisplayOfRow(row, position_))] == 1) {
        Clear(*upper, *cut);
        if (sheet_)
          upper->Copy(cut->x, cut->y, cut->width, cut->height, sheet_.get(), kCheckedSheetX, kCheckedSheetY, 1);
        return;
      }
      break;
    case kResume:
      // Unlike the row button and check box, this one needs only an entry, voiced or not.
      shown = EntryOfRow(row) >= 0;
      break;
    case kScroll:
    case kPages:
      // position_ grows towards older entries. With a maximum of 10, position 10 disables the
      // older buttons and position 0 the newer ones; with a maximum of 0 both are disabled.
      if (hit.index == kOlder ? position_ >= maximumScroll_ : position_ <= 0) state = kUnavailable;
      break;
    case kPlayChecked:
      if (!AnyChecked()) state = kUnavailable;
      break;
    default:
      break;
  }
  // Clearing matters after scrolling, when the row's last entry may have left a button here that
  // the new one lacks.
  if (!shown || !sheet_) {
    Clear(*upper, *cut);
    return;
  }
  DrawSheetCut(*upper, *sheet_, *cut, state);
}

void CBacklogScreen::SetHighlight(int32_t id, int32_t state, bool redraw) {
  if (HitId::IsNone(id)) return;
  DrawElement(id, state);
  // Without redraw only the layer changes, and the help line keeps its text, so a caller can alter
  // several elements before showing them.
  if (!redraw) return;
  DrawHelpLine(HelpText(id));
  Redraw();
}

void CBacklogScreen::DrawHelpLine(const std::string& text) {
  CSpriteLayer* upper = SharedParts().upperWork.get();
  if (!help_ || !upper) return;
  ScreenRenderLock lock(*this);
  // help_ is a scratch sprite reused for each text; uncleared, the previous line would remain
  // beneath the new one.
  help_->SetAlphaRect(0, 0, kHelpShownWidth, kHelpShownHeight, 0);
  DrawHelpText(text, help_.get(), kWhite, kHelpSize, 0, 0, kHelpShownWidth, kHelpHeight);
  upper->Copy(kHelpShownX, kHelpShownY, kHelpShownWidth, kHelpShownHeight, help_.get(), 0, 0, 1);
}
