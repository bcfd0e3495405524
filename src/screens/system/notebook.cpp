/*
 * Shows a paged list of entries beside the picture page of the chosen one, with scrolling, a help
 * line and a voice button. CreateParts loads the sheets once; Begin resets the state, picks the
 * flag set and draws everything; ShowEntry then swaps the page, trims it to the story's progress
 * and works out the scroll range. Drawing copies pieces of the sheets onto the work layers shared
 * with the other system screens, over a background sprite of the notebook's own. Entry states live
 * in flags addressed from flagBase_, so that base has to be chosen before any row is drawn.
 */
#include "screens/system/notebook.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "screens/system/notebook_layout.h"
#include "screens/system/notebook_stages.h"
#include "ui/hit_id.h"

using namespace notebook;
using system_frame::kScreenHeight;
using system_frame::kScreenWidth;

namespace {

constexpr int32_t kWholePixels = 1;

}  // namespace

CNoteBook::CNoteBook(const ScreenContext& context) : ISystemParts(context), helpLine_(kHelpLook) {
  ownTab_ = system_frame::kTabNotebook;
}

CNoteBook::~CNoteBook() { CNoteBook::ReleaseParts(); }

// --- Parts ----------------------------------------------------------------------------------------

int CNoteBook::CreateParts() {
  // A repeated call succeeds without loading again.
  if (holdsParts_) return 1;
  if (ISystemParts::CreateParts() == 0) return 0;
  try {
    ScreenRenderLock lock(*this);
    const auto load = [this](const char* name) {
      return std::unique_ptr<CSpriteLayer>(
          LoadPictureSprite(name, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
    };
    // The three sheets and the help canvas have no priority: they are sources to copy from and are
    // not on the draw list themselves.
    sheet_ = load(kPartsSheetName);
    listSheet_ = load(kListSheetName);
    titleSheet_ = load(kTitleSheetName);
    help_.reset(CreateSprite(0, 0, kHelpCanvasWidth, kHelpCanvasHeight, CSprite::kNoPriority, ILayer::kTexture));
    background_.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, system_frame::kBasePriority, ILayer::kTexture));
  } catch (const CExecException&) {
  } catch (const CString& missing) {
    Host().ShowError(missing.GetText(), 0);
  }
  // Failed loads are caught above without returning, so this check is what decides whether
  // creation worked.
  if (!sheet_ || !listSheet_ || !titleSheet_ || !help_ || !background_) {
    Host().ShowError(platform::Sjis("捜査手帳の作成に失敗しました。"), 0);
    // ReleaseParts does nothing unless parts are held, so the flag is raised first to have the
    // half-made set and the base class's parts freed.
    holdsParts_ = true;
    ReleaseParts();
    return 0;
  }
  background_->SetVisible(false);
  holdsParts_ = true;
  return 1;
}

void CNoteBook::ReleaseParts() {
  if (!holdsParts_) return;
  holdsParts_ = false;
  {
    ScreenRenderLock lock(*this);
    // The shared frame may still point at this sheet; the pointer is cleared before the sheet is
    // destroyed so that it never dangles.
    if (Frame().sheet == sheet_.get()) Frame().sheet = nullptr;
    page_.reset();
    background_.reset();
    help_.reset();
    titleSheet_.reset();
    listSheet_.reset();
    sheet_.reset();
  }
  ISystemParts::ReleaseParts();
}

// --- Flags ----------------------------------------------------------------------------------------

int8_t CNoteBook::GetFlagByte(int32_t n) { return ISelect::GetFlagByte(flagBase_ + n); }

// Like the getter, takes n relative to the chosen flag set, not as an absolute flag number.
void CNoteBook::SetFlagByte(int32_t n, int8_t value) { ISelect::SetFlagByte(flagBase_ + n, value); }

void CNoteBook::ChooseFlagBase() {
  // Entries opened during a game and those opened outside one are kept in separate flag sets.
  flagBase_ = TestStatusBits(kStatusGameInProgress) ? kGameFlagBase : kSharedFlagBase;
}

// --- Run ------------------------------------------------------------------------------------------

void CNoteBook::Begin() {
  running_ = 1;
  closeMode_ = 0;
  hover_.Forget();
  listPage_ = 0;
  voiceIndex_ = 0;
  voicePlaying_ = false;
  // With no entry shown, the drawing below leaves the title and the page view empty.
  shownEntry_ = -1;
  page_.reset();
  pageHeight_ = scroll_ = 0;
  pageBar_.SetLargest(0);
  scrollEnabled_ = false;
  // Has to come before DrawFrame, whose rows and unlock button depend on the flag set.
  ChooseFlagBase();
  hitAreas_.Clear();
  try {
    LoadHitAreas(kAreaName, kKnownAreas);
  } catch (const CString& missing) {
    Host().ShowError(missing.GetText(), 0);
  }
  AttachSheet(sheet_.get(), kTabImages.x, kTabImages.y, 0, 0, kEmptyHelpBar.x, kEmptyHelpBar.y);
  system_frame::Parts& frame = Frame();
  if (frame.upperWork) frame.upperWork->SetPosition(0, 0);
  if (frame.lowerWork) frame.lowerWork->SetPosition(0, 0);
  DrawBackground(kBackgroundName);
  DrawFrame();
  PlayOpen();
}

void CNoteBook::End() {
  if (context_.voice && context_.voice->IsPlaying(kVoiceChannel)) context_.voice->Stop(kVoiceChannel);
  voicePlaying_ = false;
  CloseScreen();
  Host().Redraw();
  if (unlockedAll_) {
    // The flags go to the set chosen in Begin, as flagBase_ has not changed since.
    for (int32_t flag : kEntryFlags) SetFlagByte(flag, kRead);
    // Once: the notebook lives as long as the game parts, and a later opening inside a game must
    // not unlock the game's entries.
    unlockedAll_ = false;
  }
}

void CNoteBook::HideOwnParts() {
  if (background_) background_->Hide();
}

// --- Drawing --------------------------------------------------------------------------------------

void CNoteBook::Present() { Host().Redraw(); }

void CNoteBook::DrawBackground(const char* name) {
  if (!background_) return;
  try {
    ScreenRenderLock lock(*this);
    LoadPictureSprite(name, background_.get(), ILayer::kTexture, system_frame::kBasePriority, nullptr, 0, 0);
  } catch (const CExecException&) {
  } catch (const CString& missing) {
    Host().ShowError(missing.GetText(), 0);
  }
  // Over the frame's base picture, which has the same priority: taken off the draw list and put on
  // again, the background comes after it (the frame may have been built after this sprite).
  background_->SetPriority(CSprite::kNoPriority);
  background_->SetPriority(system_frame::kBasePriority);
  background_->SetAlpha(255);
  background_->SetVisible(1);
  ScreenRenderLock lock(*this);
  // Loading a picture replaces the whole sprite, the help bar piece included, so the piece is
  // copied on again after every load.
  background_->Copy(kHelpBarPieceAt.x, kHelpBarPieceAt.y, kHelpBarPieceWidth, kHelpBarPieceHeight, sheet_.get(),
                    kHelpBarPiece.x, kHelpBarPiece.y, kWholePixels);
}

void CNoteBook::DrawFrame() {
  // The notebook's background is a sprite of its own under the shared work layers, on which the
  // screen it was opened from may have left its whole page: both are cleared, not only the parts
  // the notebook draws again.
  for (ILayer* work : {UpperWork(), LowerWork()}) {
    if (!work) continue;
    ScreenRenderLock lock(*this);
    work->SetAlphaRect(0, 0, kScreenWidth, kScreenHeight, 0);
  }
  // The help text was wiped with the layer, so the line must not count on it still being there.
  helpLine_.Forget();
  for (const SheetCut& cut : kButtonCuts) DrawItem(cut.item, ItemState::kNormal);
  for (const system_frame::TabPlace& place : system_frame::kTabPlaces) DrawItem(Tab(place.tab), ItemState::kNormal);
  DrawScrollBar(ItemState::kNormal);
  DrawList(listPage_);
  DrawPageView();
  // Clearing the layers also removed the title, which DrawPageView does not draw.
  if (shownEntry_ >= 0 && UpperWork() && titleSheet_) {
    const platform::Point title = TitlePiece(shownEntry_);
    ScreenRenderLock lock(*this);
    UpperWork()->Copy(kTitleAt.x, kTitleAt.y, kTitleWidth, kTitleHeight, titleSheet_.get(), title.x, title.y,
                      kWholePixels);
  }
}

void CNoteBook::DrawList(int32_t listPage) {
  // An out-of-range page is brought to the nearest end. The page is stored before the buttons are
  // drawn because their switched-off look depends on it.
  listPage_ = std::clamp(listPage, 0, kListPages - 1);
  for (int32_t row = 0; row < kRowsPerPage; ++row) DrawRow(row);
  DrawItem(kPreviousPage, ItemState::kNormal);
  DrawItem(kNextPage, ItemState::kNormal);
}

void CNoteBook::DrawRow(int32_t row) {
  ILayer* upper = UpperWork();
  if (!upper || !listSheet_ || row < 0 || row >= kRowsPerPage) return;
  const platform::Point at = RowPlace(row);
  const std::optional<int32_t> entry = EntryOfRow(listPage_, row);
  const int8_t value = entry ? GetFlagByte(kEntryFlags[*entry]) : int8_t{kLocked};
  ScreenRenderLock lock(*this);
  // Cleared even when the row has no entry, so that a short last page does not keep rows of the
  // page before.
  upper->SetAlphaRect(at.x, at.y, kRowWidth, kRowHeight, 0);
  if (!entry) return;
  const platform::Point piece = ListPiece(*entry, value, *entry == shownEntry_, flagBase_);
  upper->Copy(at.x, at.y, kRowWidth, kRowHeight, listSheet_.get(), piece.x, piece.y, kWholePixels);
}

// The voice button exists for one entry only and the unlock button only outside a game. DrawItem
// erases a button that is not offered, and DrawHelpLine gives it no text.
bool CNoteBook::IsOffered(int32_t id) const {
  if (id == kVoice) return shownEntry_ == kVoiceEntry;
  if (id == kUnlockAll) return flagBase_ == kSharedFlagBase;
  return true;
}

void CNoteBook::DrawItem(int32_t id, ItemState state) {
  if (HitId::IsNone(id)) return;
  const HitId hit = HitId::Of(id);
  if (hit.group == kRows) {
    DrawRow(static_cast<int32_t>(hit.index));
    return;
  }
  if (hit.group == kTabs) {
    DrawTabItem(id, state);
    return;
  }
  if (id == kScrollBar) {
    DrawScrollBar(state);
    return;
  }
  ILayer* upper = UpperWork();
  const SheetCut* cut = FindSheetCut(kButtonCuts, id);
  if (!upper || !sheet_ || !cut) return;
  ScreenRenderLock lock(*this);
  if (!IsOffered(id)) {
    upper->SetAlphaRect(cut->x, cut->y, cut->width, cut->height, 0);
    return;
  }
  // The checks from here on override the state asked for, so hovering cannot light a button that
  // would do nothing, and the voice button stays pressed for as long as the voice plays.
  if ((id == kScrollUp || id == kScrollDown) && !scrollEnabled_) state = ItemState::kOff;
  // A page button at the end of the list leads nowhere and looks so.
  if ((id == kPreviousPage && listPage_ == 0) || (id == kNextPage && listPage_ == kListPages - 1))
    state = ItemState::kOff;
  if (id == kVoice && voicePlaying_) state = ItemState::kPressed;
  DrawSheetCut(*upper, *sheet_, *cut, ColumnOf(state));
}

void CNoteBook::DrawHelpLine(int32_t id) {
  // Anything but a filled row counts as locked; for a row the real flag goes to HelpText, whose
  // answer may depend on it.
  int8_t value = kLocked;
  if (!HitId::IsNone(id) && HitId::Of(id).group == kRows) {
    if (const std::optional<int32_t> entry = EntryOfRow(listPage_, static_cast<int32_t>(HitId::Of(id).index))) {
      value = GetFlagByte(kEntryFlags[*entry]);
    }
  }
  const std::string text = IsOffered(id) ? HelpText(id, listPage_, value) : std::string();
  helpLine_.Show(*this, Frame().font.get(), help_.get(), UpperWork(), text);
}

void CNoteBook::DrawScrollBar(ItemState thumbState) {
  ILayer* upper = UpperWork();
  if (!upper || !sheet_) return;
  ScreenRenderLock lock(*this);
  // The whole track is cleared first, as the thumb may have moved since it was last drawn; a page
  // that fits leaves it empty.
  upper->SetAlphaRect(kScrollBarArea.left, kScrollBarArea.top, kScrollBarArea.Width(), kScrollBarArea.Height(), 0);
  if (!scrollEnabled_) return;
  upper->Copy(kScrollBarArea.left, pageBar_.ThumbTop(scroll_), kThumbWidth, kThumbHeight, sheet_.get(), kThumbPiece.x,
              kThumbPiece.y + kThumbHeight * ColumnOf(thumbState), kWholePixels);
}

void CNoteBook::DrawPageView() {
  ILayer* lower = LowerWork();
  if (!lower) return;
  ScreenRenderLock lock(*this);
  lower->SetAlphaRect(kPageView.left, kPageView.top, kPageView.Width(), kPageView.Height(), 0);
  if (!page_ || shownEntry_ < 0) return;
  // A page shorter than the view is copied only to its own height. For a longer one the copy
  // starts at scroll_, whose largest value, page height less view height, brings the last row to
  // the bottom edge.
  const int32_t rows = std::min(pageHeight_, kPageView.Height());
  lower->Copy(kPageView.left, kPageView.top, kPageView.Width(), rows, page_.get(), 0, scroll_, kWholePixels);
}

// --- Showing an entry -----------------------------------------------------------------------------

void CNoteBook::ShowEntry(int32_t entry) {
  if (entry < 0 || entry >= kEntries) return;
  const int32_t previous = shownEntry_;
  // Only the last entry has a background of its own, so a picture is loaded just when moving to or
  // from it. Between other entries restoring the help bar piece is enough.
  if (previous == kLastEntry && entry != kLastEntry) {
    DrawBackground(kBackgroundName);
  } else if (entry == kLastEntry && previous != kLastEntry) {
    DrawBackground(kLastEntryBackgroundName);
  } else if (background_ && sheet_) {
    ScreenRenderLock lock(*this);
    background_->Copy(kHelpBarPieceAt.x, kHelpBarPieceAt.y, kHelpBarPieceWidth, kHelpBarPieceHeight, sheet_.get(),
                      kHelpBarPiece.x, kHelpBarPiece.y, kWholePixels);
  }
  shownEntry_ = entry;
  SetFlagByte(kEntryFlags[entry], kRead);
  try {
    ScreenRenderLock lock(*this);
    // The old page goes first, so a failed load leaves no page, and a height of 0, instead of the
    // previous entry's picture under the new title.
    page_.reset();
    page_.reset(LoadPictureSprite(PagePictureName(entry), nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
  } catch (const CExecException&) {
  } catch (const CString& missing) {
    Host().ShowError(missing.GetText(), 0);
  }
  pageHeight_ = page_ ? page_->GetHeight() : 0;
  // May lower pageHeight_, so it has to run before the scroll range is taken from it.
  ApplyStages(entry);
  scroll_ = 0;
  pageBar_.SetLargest(pageHeight_ - kPageView.Height());
  // One row more than the view is enough to scroll; a page of exactly the view's height is not.
  // The scroll buttons are redrawn after this because their look follows the flag.
  scrollEnabled_ = pageBar_.Largest() >= 1;
  DrawItem(kScrollUp, ItemState::kNormal);
  DrawItem(kScrollDown, ItemState::kNormal);
  DrawItem(kVoice, ItemState::kNormal);
  DrawScrollBar(ItemState::kNormal);
  if (ILayer* upper = UpperWork(); upper && titleSheet_) {
    const platform::Point title = TitlePiece(entry);
    ScreenRenderLock lock(*this);
    upper->Copy(kTitleAt.x, kTitleAt.y, kTitleWidth, kTitleHeight, titleSheet_.get(), title.x, title.y, kWholePixels);
  }
  DrawPageView();
  // Set only after ApplyStages has read it: the mark on the page therefore still shows on the
  // first viewing outside a game and is gone on the next.
  if (flagBase_ == kSharedFlagBase) SetFlagByte(kEntryFlags[entry] + kSeenOutsideGameOffset, 1);
  // Showing this entry makes entry 0 unread again, but once: the progress flag is stored along
  // with it, so later viewings leave entry 0 as the player left it.
  if (entry == kFinalRuleEntry && GetFlagByte(kFinalRuleProgressFlag) != kFinalRuleProgress) {
    SetFlagByte(kEntryFlags[0], kUnread);
    SetFlagByte(kFinalRuleProgressFlag, kFinalRuleProgress);
  }
}

void CNoteBook::ApplyStages(int32_t entry) {
  const notebook_stages::StagedEntry* staged = notebook_stages::FindStagedEntry(entry);
  // An entry without stages, or one whose page failed to load, keeps its height unchanged.
  if (!staged || !page_) return;
  // Read as unsigned, so a stored byte above 127 does not turn into negative progress.
  const auto progress = static_cast<uint8_t>(GetFlagByte(staged->progressFlag));
  const bool bandKept = staged->band && GetFlagByte(staged->band->flag) != 0;
  const notebook_stages::PagePlan plan = notebook_stages::PlanPage(entry, pageHeight_, progress, bandKept);
  constexpr int32_t kWidth = notebook_stages::kPageWidth;
  ScreenRenderLock lock(*this);
  int32_t height = pageHeight_;
  // Closes the gap of a left-out band by moving everything below it up. With a height of 1000,
  // from 400 and to 300, the lower 600 rows land at 300 and the height becomes 900.
  if (plan.bandMove) {
    page_->Copy(0, plan.bandMove->to, kWidth, height - plan.bandMove->from, page_.get(), 0, plan.bandMove->from,
                kWholePixels);
    height -= plan.bandMove->from - plan.bandMove->to;
  }
  // The cut counts in rows after the move, which is why it uses the reduced height.
  if (plan.cutFrom) page_->SetAlphaRect(0, *plan.cutFrom, kWidth, height - *plan.cutFrom, 0);
  const bool seenOutsideGame =
      flagBase_ == kSharedFlagBase && GetFlagByte(kEntryFlags[entry] + kSeenOutsideGameOffset) != 0;
  if (plan.markRow && !seenOutsideGame && sheet_) {
    page_->Copy(0, *plan.markRow, kMarkSize, kMarkSize, sheet_.get(), kMarkPiece.x, kMarkPiece.y, kWholePixels);
  }
  // The picture keeps its full size; only this height shrinks, and the view and the scroll range
  // go by it, so rows left over below it are not shown.
  pageHeight_ = plan.height;
}
