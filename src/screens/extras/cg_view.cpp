/*
 * Runs the viewer in two modes, with mode_ deciding whether input works the grid or steps through
 * CGs. DecideOnGrid and StepCG both choose a variant and pass it to ShowVariant, which composes
 * it, fades it in and drops waiting wheel input. ReturnToGrid is the way back, and EndWithEntry
 * stops the run with the current entry as its result. Sprites are changed under a ScreenRenderLock
 * that is let go before a fade plays.
 */
#include "screens/extras/cg_view.h"

#include <algorithm>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "screens/extras/cg_composition.h"
#include "ui/screen_animation.h"

using namespace cg_view;

namespace {

constexpr int32_t kWholePixels = 1;  // Copy and FillRect: colour and alpha
constexpr int32_t kStandardArrow = -1;

}  // namespace

// galleryPage_ starts on the page of the opening entry, so the first DrawPage does not turn the
// gallery. grid_ keeps references to sprites_, seen_ and thumbnails_, and must stay declared after
// them.
CCGView::CCGView(const ScreenContext& context, int32_t entry, ILayer* partsSheet, ICGGalleryPages* gallery)
    : ISelect(context),
      seen_(context_),
      sheet_(partsSheet),
      gallery_(gallery),
      entry_(entry),
      galleryPage_(entry / cg_sheet::kCellsPerPage),
      thumbnails_(*this),
      grid_(*this, sprites_, partsSheet, seen_, thumbnails_) {}

CCGView::~CCGView() {
  sprites_.Release(*this);
  thumbnails_.Release();
}

// --- The list -------------------------------------------------------------------------------------

uint32_t CCGView::VariantCount() const { return seen_.VariantCount(entry_); }

// Rounded up: 12 variants make one page, 13 make two.
int32_t CCGView::PageCount() const { return VariantPages(VariantCount()); }

// --- Parts ----------------------------------------------------------------------------------------

// --- The run --------------------------------------------------------------------------------------

void CCGView::Begin() {
  running_ = 1;
  mode_ = Mode::kChoosing;
  hover_.Forget();
  // A failure here still ends with a proper result, the entry the viewer was opened on.
  if (!seen_.IsEntry(entry_) || !sheet_ || !sprites_.Make(*this)) {
    EndWithEntry();
    return;
  }
  // A system value of 32 asks for page 2; an entry with 20 variants has only pages 0 and 1, so the
  // clamp opens page 1.
  const int32_t opening = SystemValue(kOpeningVariantValue) / kOpeningVariantsPerPage;
  DrawPage(std::clamp(opening, 0, PageCount() - 1));
  {
    ScreenRenderLock lock(*this);
    // Made visible after DrawPage has filled them, so that they come up with the grid complete.
    sprites_.background->SetAlpha(255);
    sprites_.background->SetVisible(1);
    sprites_.bar->SetAlpha(255);
    sprites_.bar->SetVisible(1);
  }
  RequestFrame();
  CSpriteLayer* covering = FindSpriteLayer(kCoveringLayer);
  // Show brings in no CG while this layer is visible, so it is faded out here, over a grid already
  // drawn.
  if (covering && covering->IsVisible()) {
    ScreenAnimation animation(Host().GetTaskList());
    animation.Fade(covering, false);
    animation.Play();
    animation.GetAnime().Finish();
  }
}

void CCGView::End() {
  // Whatever way the viewer ends, none of its sprites stays over the gallery.
  if (sprites_.HideAll(*this)) RequestFrame();
}

void CCGView::EndWithEntry() {
  // StepCG may have moved entry_ since the viewer opened, and the result follows it: entry 14
  // gives 3584.
  result_ = CScriptValue(entry_ * kResultPerEntry);
  running_ = 0;
}

void CCGView::RequestFrame() {
  if (Host().IsDrawingReady()) Host().Redraw();
}

void CCGView::Show() {
  CSpriteLayer* covering = FindSpriteLayer(kCoveringLayer);
  if (covering && covering->IsVisible()) return;
  ScreenAnimation animation(Host().GetTaskList());
  animation.Fade(sprites_.picture.get(), true);
  animation.Play();
  animation.GetAnime().Finish();
  {
    // Hidden only after the fade: until the picture is fully in, the background is what shows
    // through it.
    ScreenRenderLock lock(*this);
    sprites_.cursor->SetVisible(0);
    sprites_.bar->SetVisible(0);
    sprites_.background->SetVisible(0);
  }
  RequestFrame();
  // For the end-to-end runs: the fade's turns read no buttons; the view's loop reads them again
  // from here.
  Host().NoteState("screen-ready");
}

void CCGView::Hide() {
  if (!sprites_.picture || !sprites_.picture->IsVisible()) return;
  {
    // ReturnToGrid has already redrawn the page on these; they have to be visible before the
    // picture fades, or it would uncover the gallery instead of the grid.
    ScreenRenderLock lock(*this);
    sprites_.background->SetVisible(1);
    sprites_.bar->SetVisible(1);
  }
  ScreenAnimation animation(Host().GetTaskList());
  animation.Fade(sprites_.picture.get(), false);
  animation.Play();
  animation.GetAnime().Finish();
  {
    ScreenRenderLock lock(*this);
    sprites_.picture->SetVisible(0);
    // Cleared once it has gone, so that it went out showing the CG.
    sprites_.picture->FillRect(0, 0, kScreenWidth, kScreenHeight, 0, kWholePixels);
  }
  RequestFrame();
  Host().NoteState("screen-ready");  // the grid reads buttons again
}

// --- The grid -------------------------------------------------------------------------------------

void CCGView::DrawPage(int32_t page) {
  // Set before any item is drawn, as DrawItem reads it to tell whether an arrow is at its end.
  variantPage_ = page;
  const bool severalPages = PageCount() > 1;
  grid_.DrawCells(entry_, page, severalPages, hitAreas_);
  // Stepping through the CGs may have come onto another page of the gallery: it turns there.
  const int32_t galleryPage = entry_ / cg_sheet::kCellsPerPage;
  // Stepping from entry 11 to entry 12, for instance, turns the gallery from page 0 to page 1.
  if (galleryPage != galleryPage_) {
    if (gallery_) gallery_->DrawPage(galleryPage, true);
    galleryPage_ = galleryPage;
  }
  // DrawCells has emptied the bar, so its items and counter go on afterwards. The counter is
  // one-based: page 0 of 3 reads "1/3".
  if (severalPages) {
    DrawItem(kPreviousPage, ItemState::kNormal);
    ScreenRenderLock lock(*this);
    cg_sheet::DrawCounter(*sprites_.bar, *sheet_, {0, 0}, kPageCounter, static_cast<uint32_t>(page + 1),
                          static_cast<uint32_t>(PageCount()));
  }
  if (severalPages) DrawItem(kNextPage, ItemState::kNormal);
  DrawItem(kReturn, ItemState::kNormal);
  RequestFrame();
}

void CCGView::DrawItem(int32_t id, ItemState state) {
  if (HitId::IsNone(id)) return;
  ScreenRenderLock lock(*this);
  const HitId hit = HitId::Of(id);
  if (hit.group == kCellGroup) {
    // The cell count must be the one the page was drawn with, since the cursor's place is worked
    // out from it.
    grid_.DrawCell(static_cast<int32_t>(hit.index), state, CellsOnPage(VariantCount(), variantPage_));
    return;
  }
  // The arrow that would turn past the first or the last page is always drawn unavailable.
  if ((id == kPreviousPage && variantPage_ == 0) || (id == kNextPage && variantPage_ >= PageCount() - 1)) {
    state = ItemState::kOff;
  }
  DrawSheetItem(*sprites_.bar, *sheet_, kBarCuts, id, ColumnOf(state));
}

void CCGView::ForgetHover() { hover_.Forget(); }

void CCGView::Update() {
  // The grid's hit areas stay in place while a CG is shown; without this check the pointer would
  // light cells beneath it.
  if (mode_ != Mode::kChoosing) return;
  if (StepHover(hover_, HitTestCursor(), [this](int32_t id, ItemState state) { DrawItem(id, state); })) RequestFrame();
}

// --- Decide and cancel ------------------------------------------------------------------------------

void CCGView::OnDecide() {
  if (mode_ == Mode::kViewing) {
    StepCG(1);
  } else {
    DecideOnGrid(hover_.Current());
  }
  // Without the wait, the press that opens a CG could also step past it while still held.
  WaitDecideRelease();
}

void CCGView::DecideOnGrid(int32_t id) {
  if (HitId::IsNone(id)) return;
  const HitId hit = HitId::Of(id);
  if (hit.group == kCellGroup) {
    const auto k = static_cast<int32_t>(hit.index);
    // A locked cell ignores the press, without even a sound.
    if (!grid_.IsAvailable(k)) return;
    PlayDecideSound(omake_parts::kSoundChannel);
    DrawItem(id, ItemState::kPressed);
    // The pressed cell is seen before the CG comes in over it.
    if (Host().IsDrawingReady()) Host().RedrawAtOnce();
    {
      ScreenRenderLock lock(*this);
      sprites_.cursor->SetVisible(0);
    }
    mode_ = Mode::kViewing;
    // Cell 3 of page 1 is variant 15.
    variant_ = variantPage_ * cg_sheet::kCellsPerPage + k;
    SetCursorShapeArrow();
    ShowVariant(variant_);
    return;
  }
  // An arrow at its end sets neither flag, so deciding on it does nothing.
  const bool turnBack = id == kPreviousPage && variantPage_ > 0;
  const bool turnOn = id == kNextPage && variantPage_ < PageCount() - 1;
  if (turnBack || turnOn) {
    PlayDecideSound(omake_parts::kSoundChannel);
    DrawItem(id, ItemState::kPressed);
    RequestFrame();
    DrawPage(variantPage_ + (turnBack ? -1 : 1));
    // The new page was drawn with every item at rest; with the old hover forgotten, the next
    // Update can light what is under the pointer afresh.
    ForgetHover();
    return;
  }
  if (id == kReturn) {
    PlayDecideSound(omake_parts::kSoundChannel);
    DrawItem(id, ItemState::kPressed);
    RequestFrame();
    EndWithEntry();
  }
}

void CCGView::OnCancel() {
  // Waiting first keeps one held press from leaving the CG and then ending the viewer as well.
  WaitCancelRelease();
  if (mode_ == Mode::kViewing) {
    ReturnToGrid();
  } else {
    EndWithEntry();
  }
}

void CCGView::ReturnToGrid() {
  mode_ = Mode::kChoosing;
  // The page comes from the CG shown last, not from where the grid was left: variant 27 returns to
  // page 2. It is drawn before Hide, whose fade reveals it.
  DrawPage(variant_ / cg_sheet::kCellsPerPage);
  Hide();
  ForgetHover();
}

// --- Stepping through the CGs ---------------------------------------------------------------------

void CCGView::StepCG(int32_t direction) {
  const std::optional<CGSeenList::Place> found = seen_.FindSeen({entry_, variant_}, direction);
  if (!found) {
    // Past either end of the list: back to the grid of the CG shown last.
    ReturnToGrid();
    return;
  }
  {
    // The CG shown stays behind the next one as it comes in.
    ScreenRenderLock lock(*this);
    // Copied before ShowVariant composes the next CG into the same picture sprite. This overwrites
    // the grid, which is why ReturnToGrid always redraws its page.
    sprites_.background->Copy(0, 0, kScreenWidth, kScreenHeight, sprites_.picture.get(), 0, 0, kWholePixels);
    sprites_.background->SetVisible(1);
  }
  entry_ = found->entry;
  variant_ = found->variant;
  ShowVariant(variant_);
}

void CCGView::ShowVariant(int32_t variant) {
  ComposeCG(*this, seen_.Row(entry_, variant), *sprites_.picture);
  Show();
  // Wheel turns made during the fade are dropped, so they do not step on from a CG that has only
  // just appeared.
  ClearWheel();
}

// --- Keys and the wheel -----------------------------------------------------------------------------

void CCGView::OnCtrl() {
  if (mode_ == Mode::kViewing) StepCG(1);
}

void CCGView::OnKeyBackspace() {
  if (mode_ != Mode::kViewing) return;
  StepCG(-1);
  WaitKeyRepeat(kScanBackspace);
}

void CCGView::OnArrow(Arrow arrow) {
  const uint32_t key = ScanCodeOf(arrow);
  if (mode_ == Mode::kViewing) {
    // Up and Down do nothing in the full-size view.
    if (arrow != Arrow::kLeft && arrow != Arrow::kRight) return;
    StepCG(arrow == Arrow::kRight ? 1 : -1);
    // A key held on steps on at the repeat pace.
    WaitKeyRepeat(key);
    return;
  }
  const int32_t cells = CellsOnPage(VariantCount(), variantPage_);
  if (const std::optional<int32_t> target = ArrowTarget(arrow, hover_.Current(), cells, PageCount() > 1)) {
    MovePointerToArea(*target);
  }
  // Moving the pointer lights nothing by itself; Update runs the hit test and draws the new item
  // lit before the wait for the key.
  Update();
  WaitKeyRelease(key);
}

void CCGView::OnWheel(int32_t value) {
  if (mode_ == Mode::kViewing) {
    StepCG(value < 0 ? 1 : -1);
  } else {
    // The wheel stops at the first and last page rather than wrapping, and a turn past either end
    // redraws nothing.
    const int32_t page = std::clamp(variantPage_ + (value > 0 ? -1 : 1), 0, PageCount() - 1);
    if (page != variantPage_) {
      DrawPage(page);
      ForgetHover();
    }
  }
  ISelect::OnWheel(value);
}

void CCGView::ClearWheel() {
  if (IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr) mouse->SetWheel(0);
}

void CCGView::SetCursorShapeArrow() {
  if (IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr) mouse->SetCursorShape(kStandardArrow);
}
