/*
 * Runs the gallery screen: Begin picks a page and draws it, Update takes a script's selection and
 * tracks the pointer, and Decide turns the page or opens the viewer on a cell. DrawPage is the
 * centre: it rebuilds page_, present_ and available_ together with the page sprite, and the input
 * methods read these afterwards. CreateParts must have succeeded first, since DrawPage and
 * DrawItem do nothing until partsReady_ is set. Whatever changes the page or the seen flags goes
 * through DrawPage again, so that picture and state stay in step.
 */
#include "screens/extras/cg_mode.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "graphics/sprite_layer.h"
#include "screens/extras/cg_view.h"
#include "script/cg_table.h"
#include "script/script_flags.h"
#include "ui/screen_animation.h"

using namespace cg_mode;
using cg_sheet::kCellHeight;
using cg_sheet::kCellsPerPage;
using cg_sheet::kCellWidth;

namespace {

constexpr uint32_t kCursorPriority = 1;
constexpr uint32_t kPagePriority = 0;
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr int32_t kWholePixels = 1;
// The document's layers the gallery draws on: the background (its help line), and a scratch layer
// the page's thumbnails are loaded into.
constexpr int32_t kBackgroundLayer = 0;
constexpr int32_t kScratchLayer = 5;
// A script-driven selection: system value 16 set, 18 the item (page * 16 + cell); the gallery
// clears the viewer's first variant page for a selection of the player's.
constexpr size_t kScriptSelects = 16;
constexpr size_t kScriptItem = 18;
constexpr int32_t kScriptItemsPerPage = 16;

// Null for a position outside the list, for an end marker and for an entry without a row, so
// callers need no range check of their own.
const cg_table::CGListEntry* EntryAt(int32_t position) {
  const auto& list = cg_table::CGList();
  if (position < 0 || static_cast<size_t>(position) >= list.size()) return nullptr;
  const cg_table::CGListEntry& entry = list[static_cast<size_t>(position)];
  return entry.first == cg_table::kEnd || !entry.row ? nullptr : &entry;
}

}  // namespace

CCGMode::CCGMode(const ScreenContext& context) : ExtrasFrame(context, omake_parts::kCGGallery, kUnlockQuestion) {}

CCGMode::~CCGMode() { CCGMode::ReleaseParts(); }

int CCGMode::CreateParts() {
  if (IOmakeParts::CreateParts() == 0) return 0;
  try {
    ScreenRenderLock lock(*this);
    sheet_.reset(
        LoadPictureSprite(cg_sheet::kPartsSheetName, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    cursor_.reset(CreateSprite(0, 0, kCellWidth, kCellHeight, kCursorPriority, ILayer::kTexture));
    pageSprite_.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, kPagePriority, ILayer::kTexture));
  } catch (const CExecException&) {
    return 0;
  } catch (const CString& missing) {
    // The archive's own words name the sheet it has not.
    Host().ShowError(missing.GetText(), 0);
    return 0;
  }
  if (!sheet_ || !cursor_ || !pageSprite_) return 0;
  cursor_->SetVisible(false);
  pageSprite_->SetVisible(false);
  partsReady_ = true;
  return 1;
}

void CCGMode::ReleaseParts() {
  {
    ScreenRenderLock lock(*this);
    positionThumbnails_.reset();
    cursor_.reset();
    pageSprite_.reset();
    sheet_.reset();
  }
  partsReady_ = false;
  IOmakeParts::ReleaseParts();
}

// --- Showing --------------------------------------------------------------------------------------

void CCGMode::End() {
  FadeOutScreen();
  if (cursor_) cursor_->SetVisible(false);
  if (pageSprite_) pageSprite_->SetVisible(false);
  RequestFrame();
}

void CCGMode::Begin() {
  // Without its areas the gallery runs all the same: cancel leaves it.
  BeginRun(kAreaName, kKnownAreas);
  int32_t page = 0;
  // The request is only read here and stays set for Update to carry out. Item 35 asks for page 35
  // / 16 = 2, and its cell, 35 % 16 = 3, is left to Update.
  if (SystemValue(kScriptSelects) == 1) {
    // A page the gallery has not is the first page.
    const int32_t asked = SystemValue(kScriptItem) / kScriptItemsPerPage;
    if (asked >= 0 && asked < kPages) page = asked;
  }
  DrawBackground();
  DrawPage(page, false);
  Show();
}

void CCGMode::DrawBackground() {
  std::optional<uint32_t> percent;
  if (context_.flags) percent = static_cast<uint32_t>(GetCGCompletion(*context_.flags));
  RestoreBackground(sheet_.get(), kHelpBar, CutBlend::kCopy, percent);
}

// --- The page -------------------------------------------------------------------------------------

void CCGMode::DrawPage(int32_t page, bool redraw) {
  if (!partsReady_) return;
  page_ = std::clamp(page, 0, kPages - 1);
  // Both start out false, since the loop below stops at the first position without an entry and a
  // locked cell leaves available_ alone.
  available_.fill(false);
  present_.fill(false);
  {
    ScreenRenderLock lock(*this);
    pageSprite_->Clear();
    cursor_->SetVisible(false);
    CSpriteLayer* scratch = FindSpriteLayer(kScratchLayer);
    if (scratch) {
      try {
        LoadPictureSprite(kPageThumbnails[page_], scratch, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0);
      } catch (const CString& missing) {
        Host().ShowScriptError(missing.GetText());
      }
    }
    for (int32_t k = 0; k < kCellsPerPage; ++k) {
      // Page 1 covers positions 12 to 23. Stopping at the first gap leaves present_ true for an
      // unbroken run from cell 0, which the arrow keys rely on.
      const cg_table::CGListEntry* entry = EntryAt(page_ * kCellsPerPage + k);
      if (!entry) break;
      present_[static_cast<size_t>(k)] = true;
      DrawCell(k, *entry);
    }
  }
  for (const SheetCut& cut : kItemCuts) DrawItem(cut.item, ItemState::kNormal);
  if (redraw) RequestFrame();
}

// Counts the variants seen and finds the first of them: with four variants of which 1 and 3 are
// seen, firstSeen is 1, seen is 2, the thumbnail is that of variant 1 and the counter reads 2 of
// 4. Without flags nothing counts as seen and the cell is drawn locked.
void CCGMode::DrawCell(int32_t k, const cg_table::CGListEntry& entry) {
  const platform::Point at = CellPlace(k);
  std::optional<uint32_t> firstSeen;
  uint32_t seen = 0;
  for (uint32_t v = 0; v < entry.count; ++v) {
    if (!context_.flags || !cg_table::IsSeen(*context_.flags, entry.row[v].number)) continue;
    if (!firstSeen) firstSeen = v;
    ++seen;
  }
  // A locked cell leaves available_ false, so it cannot be decided on and shows no help line.
  if (!firstSeen) {
    pageSprite_->Copy(at.x, at.y, kCellWidth, kCellHeight, sheet_.get(), cg_sheet::kLockedCell.x,
                      cg_sheet::kLockedCell.y, kWholePixels);
    return;
  }
  pageSprite_->Copy(at.x, at.y, kCellWidth, kCellHeight, sheet_.get(), cg_sheet::kCellFrame.x, cg_sheet::kCellFrame.y,
                    kWholePixels);
  const int32_t inX = at.x + cg_sheet::kThumbnailInset;
  const int32_t inY = at.y + cg_sheet::kThumbnailInset;
  if (*firstSeen == 0) {
    // The page's picture holds every position's first variant.
    const platform::Point from = cg_sheet::ThumbnailInPicture(k);
    if (CSpriteLayer* pagePicture = FindSpriteLayer(kScratchLayer)) {
      pageSprite_->Copy(inX, inY, cg_sheet::kThumbnailWidth, cg_sheet::kThumbnailHeight, pagePicture, from.x, from.y,
                        kWholePixels);
    }
  } else {
    try {
      // Into a layer of its own size: the positions' pictures differ in size.
      positionThumbnails_.reset();
      positionThumbnails_.reset(
          LoadPictureSprite(entry.thumbnail, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    } catch (const CString& missing) {
      Host().ShowScriptError(missing.GetText());
    }
    const platform::Point from = cg_sheet::ThumbnailInPicture(static_cast<int32_t>(*firstSeen));
    if (positionThumbnails_) {
      pageSprite_->Copy(inX, inY, cg_sheet::kThumbnailWidth, cg_sheet::kThumbnailHeight, positionThumbnails_.get(),
                        from.x, from.y, kWholePixels);
    }
  }
  // Set even when the thumbnail could not be loaded: the cell can still be opened.
  available_[static_cast<size_t>(k)] = true;
  if (entry.count > 1) cg_sheet::DrawCounter(*pageSprite_, *sheet_, at, kSeenCounter, seen, entry.count);
}

bool CCGMode::IsAvailable(int32_t id) {
  const HitId hit = HitId::Of(id);
  switch (hit.group) {
    case kCellGroup:
      return hit.index < static_cast<uint32_t>(kCellsPerPage) && available_[hit.index];
    case kPageArrowGroup:
      return hit.index == 0 ? page_ != 0 : page_ != kPages - 1;
    case kModeTabGroup:
      return IsSectionOpen(id);
    default:
      // Page tabs, return and unlock-all are available by having a cut.
      return FindSheetCut(kItemCuts, id) != nullptr;
  }
}

void CCGMode::DrawItem(int32_t id, ItemState state) {
  if (HitId::IsNone(id) || !partsReady_) return;
  const HitId hit = HitId::Of(id);
  {
    ScreenRenderLock lock(*this);
    if (hit.group == kCellGroup) {
      if (hit.index < static_cast<uint32_t>(kCellsPerPage) && available_[hit.index]) {
        // Cells are not redrawn for a state: the one cursor sprite is moved over the cell or
        // hidden.
        if (state == ItemState::kNormal) {
          cursor_->SetVisible(false);
        } else {
          const platform::Point at = CellPlace(static_cast<int32_t>(hit.index));
          const platform::Point piece =
              state == ItemState::kPressed ? cg_sheet::kCursorPressed : cg_sheet::kCursorHover;
          cursor_->SetPosition(at.x, at.y);
          cursor_->Copy(0, 0, kCellWidth, kCellHeight, sheet_.get(), piece.x, piece.y, kWholePixels);
          cursor_->SetVisible(true);
        }
      }
    } else if (const SheetCut* cut = FindSheetCut(kItemCuts, id)) {
      int32_t shown = ColumnOf(state);
      // The later test wins: the current page's tab shows column 2 whatever the state, and an
      // unavailable item looks off even under the pointer.
      if (hit.group == kPageTabGroup && static_cast<int32_t>(hit.index) == page_) shown = kCurrentTabState;
      if (!IsAvailable(id)) shown = ColumnOf(ItemState::kOff);
      DrawSheetCut(*pageSprite_, *sheet_, *cut, shown);
    }
  }
  RequestFrame();
}

void CCGMode::DrawHelp(int32_t id) {
  std::string text;
  if (!HitId::IsNone(id) && (HitId::Of(id).group != kCellGroup || IsAvailable(id))) text = HelpText(id, page_);
  ShowHelpLine(text, FindSpriteLayer(kBackgroundLayer), kHelpBox);
}

// --- Input ----------------------------------------------------------------------------------------

void CCGMode::Update() {
  if (SystemValue(kScriptSelects) == 1) {
    const int32_t cell = SystemValue(kScriptItem) % kScriptItemsPerPage;
    // An item has room for 16 cells but a page has 12, so remainders 12 to 15 fall out here.
    if (cell >= 0 && cell < kCellsPerPage) {
      hover_.Set(Cell(cell));
      // The request must still be set while this runs, as Decide tells a script's selection by it.
      OnDecide();
    }
    // A selection the page has no cell for is dropped.
    SetSystemValue(kScriptSelects, 0);
  }
  TrackPointer();
}

std::optional<int32_t> CCGMode::ArrowTarget(Arrow arrow, int32_t from) {
  // Passes present_, not available_: the arrow keys may also land on a locked cell.
  return cg_mode::ArrowTarget(arrow, HitId::IsNone(from) ? std::nullopt : std::optional<int32_t>(from), present_);
}

void CCGMode::PageBy(int32_t step) {
  const int32_t page = page_ + step;
  if (page < 0 || page >= kPages) return;
  DrawPage(page, true);
  // The drawing has hidden the cursor and put the items back to normal, so the remembered hover no
  // longer matches the screen.
  hover_.Forget();
}

void CCGMode::OnCancel() {
  PlayCancelSound(omake_parts::kSoundChannel);
  result_ = CScriptValue(-1);
  running_ = 0;
  WaitCancelRelease();
  ISelect::OnWheel(0);
}

void CCGMode::Decide(int32_t id) {
  const HitId hit = HitId::Of(id);
  switch (hit.group) {
    case kCellGroup:
      if (IsAvailable(id)) OpenViewer(static_cast<int32_t>(hit.index), SystemValue(kScriptSelects) == 1);
      return;
    case kPageArrowGroup:
      if (IsAvailable(id)) TurnTo(page_ + (hit.index == 0 ? -1 : 1), id);
      return;
    case kPageTabGroup:
      if (hit.index < static_cast<uint32_t>(kPages) && static_cast<int32_t>(hit.index) != page_) {
        TurnTo(static_cast<int32_t>(hit.index), id);
      }
      return;
    default:
      return;
  }
}

void CCGMode::TurnTo(int32_t page, int32_t pressed) {
  Press(pressed);
  DrawPage(page, true);
  hover_.Forget();
}

// Opens the viewer on the cell's position in the whole list (page 1, cell 5 is 12 + 5 = 17) and,
// once it closes, shows the page of the entry its result names: entry 30 gives page 30 / 12 = 2.
void CCGMode::OpenViewer(int32_t cell, bool byScript) {
  if (byScript) {
    SetSystemValue(kScriptSelects, 0);
  } else {
    Press(Cell(cell));
    if (cursor_) cursor_->SetVisible(false);
    SetSystemValue(extras_frame::kOpeningPageValue, 0);
  }
  int32_t result = -1;
  {
    // The viewer borrows the sheet, so sheet_ has to outlive it; the block ends its life before
    // the page is drawn again.
    CCGView viewer(context_, page_ * kCellsPerPage + cell, sheet_.get(), this);
    result = viewer.DoModal().integer;
  }
  const int32_t entry = result / cg_view::kResultPerEntry;
  DrawPage(entry / kCellsPerPage, true);
  hover_.Forget();
}

void CCGMode::UnlockEverything() {
  if (!context_.flags) return;
  for (const cg_table::CGListEntry& entry : cg_table::CGList()) {
    // Skips an entry without pictures and goes on, so variants behind it are marked too.
    if (entry.first == cg_table::kEnd || !entry.row) continue;
    for (uint32_t v = 0; v < entry.count; ++v) cg_table::SetSeen(*context_.flags, entry.row[v].number);
  }
  // The completion on the background comes from the flags just set, and DrawPage then makes the
  // newly seen cells available.
  DrawBackground();
  DrawPage(page_, true);
}
