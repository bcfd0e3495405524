#include "screens/extras/cg_view.h"

#include <algorithm>
#include <utility>

#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "ui/screen_animation.h"

using namespace cg_view;

namespace {

constexpr int32_t kWholePixels = 1;  // Copy and FillRect: colour and alpha
constexpr int32_t kStandardArrow = -1;

}  // namespace

CCGView::CCGView(const ScreenContext& context, int32_t entry, ILayer* partsSheet, ICGGalleryPages* gallery)
    : ISelect(context),
      list_(cg_table::CGList()),
      sheet_(partsSheet),
      gallery_(gallery),
      entry_(entry),
      galleryPage_(entry / cg_sheet::kCellsPerPage) {}

CCGView::~CCGView() {
  ScreenRenderLock lock(*this);
  cursor_.reset();
  picture_.reset();
  bar_.reset();
  background_.reset();
  thumbnails_.reset();
}

// --- The list -------------------------------------------------------------------------------------

bool CCGView::IsEntry(int32_t entry) const {
  if (entry < 0 || static_cast<size_t>(entry) >= list_.size()) return false;
  const cg_table::CGListEntry& listed = list_[static_cast<size_t>(entry)];
  return listed.first != cg_table::kEnd && listed.row != nullptr;
}

uint32_t CCGView::VariantCount() const { return IsEntry(entry_) ? list_[static_cast<size_t>(entry_)].count : 0; }

int32_t CCGView::PageCount() const { return VariantPages(VariantCount()); }

bool CCGView::IsSeen(int32_t entry, int32_t variant) const {
  if (!context_.flags || !IsEntry(entry)) return false;
  const cg_table::CGListEntry& listed = list_[static_cast<size_t>(entry)];
  if (variant < 0 || static_cast<uint32_t>(variant) >= listed.count) return false;
  return cg_table::IsSeen(*context_.flags, listed.row[variant].number);
}

std::optional<CCGView::Place> CCGView::FindSeen(Place from, int32_t direction) const {
  int32_t entry = from.entry;
  int32_t variant = from.variant + direction;
  while (IsEntry(entry)) {
    const auto count = static_cast<int32_t>(list_[static_cast<size_t>(entry)].count);
    for (; variant >= 0 && variant < count; variant += direction) {
      if (IsSeen(entry, variant)) return Place{entry, variant};
    }
    entry += direction;
    // Forward from an entry's first variant, backward from its last.
    variant = direction > 0 || !IsEntry(entry) ? 0 : static_cast<int32_t>(list_[static_cast<size_t>(entry)].count) - 1;
  }
  return std::nullopt;
}

// --- Parts ----------------------------------------------------------------------------------------

bool CCGView::MakeSprites() {
  const auto make = [this](std::unique_ptr<CSpriteLayer>& sprite, int32_t y, int32_t width, int32_t height,
                           uint32_t priority) {
    if (!sprite) sprite.reset(CreateSprite(0, y, width, height, priority, ILayer::kTexture));
    return sprite != nullptr;
  };
  return make(background_, 0, kScreenWidth, kScreenHeight, kBackgroundPriority) &&
         make(bar_, kBarY, kScreenWidth, kBarHeight, kBarPriority) &&
         make(picture_, 0, kScreenWidth, kScreenHeight, kPicturePriority) &&
         make(cursor_, 0, cg_sheet::kCellWidth, cg_sheet::kCellHeight, kCursorPriority);
}

CSpriteLayer* CCGView::Thumbnails() {
  if (thumbnailsEntry_ == entry_) return thumbnails_.get();
  thumbnailsEntry_ = entry_;
  // A picture of its own size: another position's may have fewer rows of thumbnails.
  std::unique_ptr<CSpriteLayer> loaded;
  try {
    loaded.reset(LoadPictureSprite(list_[static_cast<size_t>(entry_)].thumbnail, nullptr, ILayer::kDib,
                                   CSprite::kNoPriority, nullptr, 0, 0));
  } catch (const CExecException&) {
  } catch (const CString& missing) {
    Host().ShowError(missing.GetText(), 0);
  }
  // Without it the cells of seen variants stay empty rather than show another position's.
  ScreenRenderLock lock(*this);
  thumbnails_ = std::move(loaded);
  return thumbnails_.get();
}

// --- The run --------------------------------------------------------------------------------------

void CCGView::Begin() {
  running_ = 1;
  mode_ = Mode::kChoosing;
  hover_.Forget();
  if (!IsEntry(entry_) || !sheet_ || !MakeSprites()) {
    EndWithEntry();
    return;
  }
  const int32_t opening = SystemValue(kOpeningVariantValue) / kOpeningVariantsPerPage;
  DrawPage(std::clamp(opening, 0, PageCount() - 1));
  {
    ScreenRenderLock lock(*this);
    background_->SetAlpha(255);
    background_->SetVisible(1);
    bar_->SetAlpha(255);
    bar_->SetVisible(1);
  }
  RequestFrame();
  CSpriteLayer* covering = FindSpriteLayer(kCoveringLayer);
  if (covering && covering->IsVisible()) {
    ScreenAnimation animation(Host().GetTaskList());
    animation.Fade(covering, false);
    animation.Play();
    animation.GetAnime().Finish();
  }
}

void CCGView::End() {
  bool shown = false;
  {
    ScreenRenderLock lock(*this);
    // Whatever way the viewer ends, none of its sprites stays over the gallery.
    for (CSpriteLayer* sprite : {background_.get(), bar_.get(), picture_.get(), cursor_.get()}) {
      if (!sprite || !sprite->IsVisible()) continue;
      sprite->SetVisible(0);
      shown = true;
    }
  }
  if (shown) RequestFrame();
}

void CCGView::EndWithEntry() {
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
  animation.Fade(picture_.get(), true);
  animation.Play();
  animation.GetAnime().Finish();
  {
    ScreenRenderLock lock(*this);
    cursor_->SetVisible(0);
    bar_->SetVisible(0);
    background_->SetVisible(0);
  }
  RequestFrame();
  // For the end-to-end runs: the fade's turns read no buttons; the view's loop reads them again
  // from here.
  Host().NoteState("screen-ready");
}

void CCGView::Hide() {
  if (!picture_ || !picture_->IsVisible()) return;
  {
    ScreenRenderLock lock(*this);
    background_->SetVisible(1);
    bar_->SetVisible(1);
  }
  ScreenAnimation animation(Host().GetTaskList());
  animation.Fade(picture_.get(), false);
  animation.Play();
  animation.GetAnime().Finish();
  {
    ScreenRenderLock lock(*this);
    picture_->SetVisible(0);
    // Cleared once it has gone, so that it went out showing the CG.
    picture_->FillRect(0, 0, kScreenWidth, kScreenHeight, 0, kWholePixels);
  }
  RequestFrame();
  Host().NoteState("screen-ready");  // the grid reads buttons again
}

// --- The grid -------------------------------------------------------------------------------------

void CCGView::DrawPage(int32_t page) {
  variantPage_ = page;
  const uint32_t variants = VariantCount();
  const int32_t cells = CellsOnPage(variants, page);
  const bool severalPages = PageCount() > 1;
  CSpriteLayer* thumbnails = Thumbnails();
  {
    ScreenRenderLock lock(*this);
    background_->FillRect(0, 0, kScreenWidth, kScreenHeight, kShade, kWholePixels);
    background_->AlphaBlend(0, kBarY, kScreenWidth, kBarHeight, sheet_, kBarInSheet.x, kBarInSheet.y);
    // A CG on show is cleared only once it has been taken away (Hide).
    if (!picture_->IsVisible()) picture_->FillRect(0, 0, kScreenWidth, kScreenHeight, 0, kWholePixels);
    bar_->FillRect(0, 0, kScreenWidth, kBarHeight, 0, kWholePixels);
    // The cursor may have stood on a cell of the page before.
    cursor_->SetVisible(0);
    available_.fill(false);
    present_.fill(false);
    hitAreas_.Clear();
    for (int32_t k = 0; k < cells; ++k) {
      const int32_t variant = page * cg_sheet::kCellsPerPage + k;
      const platform::Point at = CellPlace(cells, k);
      present_[static_cast<size_t>(k)] = true;
      if (IsSeen(entry_, variant)) {
        available_[static_cast<size_t>(k)] = true;
        if (thumbnails) {
          const platform::Point from = cg_sheet::ThumbnailInPicture(variant);
          background_->Copy(at.x + cg_sheet::kThumbnailInset, at.y + cg_sheet::kThumbnailInset,
                            cg_sheet::kThumbnailWidth, cg_sheet::kThumbnailHeight, thumbnails, from.x, from.y,
                            kWholePixels);
        }
      } else {
        background_->Copy(at.x, at.y, cg_sheet::kCellWidth, cg_sheet::kCellHeight, sheet_, cg_sheet::kLockedCell.x,
                          cg_sheet::kLockedCell.y, kWholePixels);
      }
      hitAreas_.Add(
          {static_cast<uint32_t>(CellId(k)), at.x, at.y, at.x + cg_sheet::kCellWidth, at.y + cg_sheet::kCellHeight});
    }
    for (const HitAreaRecord& area : kBarAreas) {
      const bool pageArrow = static_cast<int32_t>(area.id) != kReturn;
      if (!pageArrow || severalPages) hitAreas_.Add(area);
    }
  }
  // Stepping through the CGs may have come onto another page of the gallery: it turns there.
  const int32_t galleryPage = entry_ / cg_sheet::kCellsPerPage;
  if (galleryPage != galleryPage_) {
    if (gallery_) gallery_->DrawPage(galleryPage, true);
    galleryPage_ = galleryPage;
  }
  if (severalPages) {
    DrawItem(kPreviousPage, ItemState::kNormal);
    ScreenRenderLock lock(*this);
    cg_sheet::DrawCounter(*bar_, *sheet_, {0, 0}, kPageCounter, static_cast<uint32_t>(page + 1),
                          static_cast<uint32_t>(PageCount()));
  }
  if (severalPages) DrawItem(kNextPage, ItemState::kNormal);
  DrawItem(kReturn, ItemState::kNormal);
  RequestFrame();
}

void CCGView::DrawCell(int32_t k, ItemState state) {
  if (k < 0 || k >= cg_sheet::kCellsPerPage) return;
  if (state == ItemState::kNormal) {
    cursor_->SetVisible(0);
    return;
  }
  if (!available_[static_cast<size_t>(k)]) return;
  if (state == ItemState::kLit) {
    const platform::Point at = CellPlace(CellsOnPage(VariantCount(), variantPage_), k);
    cursor_->SetPosition(at.x, at.y);
    cursor_->Copy(0, 0, cg_sheet::kCellWidth, cg_sheet::kCellHeight, sheet_, cg_sheet::kCursorHover.x,
                  cg_sheet::kCursorHover.y, kWholePixels);
    cursor_->SetAlpha(255);
    cursor_->SetVisible(1);
  } else if (state == ItemState::kPressed) {
    cursor_->Copy(0, 0, cg_sheet::kCellWidth, cg_sheet::kCellHeight, sheet_, cg_sheet::kCursorPressed.x,
                  cg_sheet::kCursorPressed.y, kWholePixels);
  }
}

void CCGView::DrawItem(int32_t id, ItemState state) {
  if (HitId::IsNone(id)) return;
  ScreenRenderLock lock(*this);
  const HitId hit = HitId::Of(id);
  if (hit.group == kCellGroup) {
    DrawCell(static_cast<int32_t>(hit.index), state);
    return;
  }
  // The arrow that would turn past the first or the last page is always drawn unavailable.
  if ((id == kPreviousPage && variantPage_ == 0) || (id == kNextPage && variantPage_ >= PageCount() - 1)) {
    state = ItemState::kOff;
  }
  DrawSheetItem(*bar_, *sheet_, kBarCuts, id, ColumnOf(state));
}

void CCGView::ForgetHover() { hover_.Forget(); }

void CCGView::Update() {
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
  WaitDecideRelease();
}

void CCGView::DecideOnGrid(int32_t id) {
  if (HitId::IsNone(id)) return;
  const HitId hit = HitId::Of(id);
  if (hit.group == kCellGroup) {
    const auto k = static_cast<int32_t>(hit.index);
    if (k >= cg_sheet::kCellsPerPage || !available_[static_cast<size_t>(k)]) return;
    PlayDecideSound(omake_parts::kSoundChannel);
    DrawItem(id, ItemState::kPressed);
    // The pressed cell is seen before the CG comes in over it.
    if (Host().IsDrawingReady()) Host().RedrawAtOnce();
    {
      ScreenRenderLock lock(*this);
      cursor_->SetVisible(0);
    }
    mode_ = Mode::kViewing;
    variant_ = variantPage_ * cg_sheet::kCellsPerPage + k;
    SetCursorShapeArrow();
    ShowVariant(variant_);
    return;
  }
  const bool turnBack = id == kPreviousPage && variantPage_ > 0;
  const bool turnOn = id == kNextPage && variantPage_ < PageCount() - 1;
  if (turnBack || turnOn) {
    PlayDecideSound(omake_parts::kSoundChannel);
    DrawItem(id, ItemState::kPressed);
    RequestFrame();
    DrawPage(variantPage_ + (turnBack ? -1 : 1));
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
  WaitCancelRelease();
  if (mode_ == Mode::kViewing) {
    ReturnToGrid();
  } else {
    EndWithEntry();
  }
}

void CCGView::ReturnToGrid() {
  mode_ = Mode::kChoosing;
  DrawPage(variant_ / cg_sheet::kCellsPerPage);
  Hide();
  ForgetHover();
}

// --- Stepping through the CGs ---------------------------------------------------------------------

void CCGView::StepCG(int32_t direction) {
  const std::optional<Place> found = FindSeen({entry_, variant_}, direction);
  if (!found) {
    // Past either end of the list: back to the grid of the CG shown last.
    ReturnToGrid();
    return;
  }
  {
    // The CG shown stays behind the next one as it comes in.
    ScreenRenderLock lock(*this);
    background_->Copy(0, 0, kScreenWidth, kScreenHeight, picture_.get(), 0, 0, kWholePixels);
    background_->SetVisible(1);
  }
  entry_ = found->entry;
  variant_ = found->variant;
  ShowVariant(variant_);
}

void CCGView::ShowVariant(int32_t variant) {
  ComposeCG(list_[static_cast<size_t>(entry_)].row[variant]);
  Show();
  ClearWheel();
}

void CCGView::ComposeCG(const cg_table::CGRow& row) {
  CSpriteLayer* scratch = FindSpriteLayer(kLoadLayer);
  CSpriteLayer* composition = FindSpriteLayer(kCompositionLayer);
  if (!scratch || !composition) return;
  // Into the scratch layer: false when the picture is not there (the player is told of a member the
  // archive lacks).
  const auto load = [&](const char* name, platform::Rect& rect) {
    try {
      return LoadPictureSprite(name, scratch, scratch->GetLayerType(), CSprite::kNoPriority, &rect, 0, 0) != nullptr;
    } catch (const CExecException&) {
    } catch (const CString& missing) {
      Host().ShowError(missing.GetText(), 0);
    }
    return false;
  };
  ScreenRenderLock lock(*this);
  scratch->Clear();
  platform::Rect rect;
  const bool loaded = load(row.picture, rect);
  composition->FillRect(0, 0, composition->GetWidth(), composition->GetHeight(), kOpaqueBlack, kWholePixels);
  if (loaded) {
    composition->Copy(rect.left, rect.top, rect.Width(), rect.Height(), scratch, rect.left, rect.top, kWholePixels);
  }
  for (size_t n = 0; n < kOverlays && row.layers[n] != nullptr; ++n) {
    platform::Rect overlay;
    if (!load(row.layers[n], overlay)) continue;
    composition->ColorKeyCopy(overlay.left, overlay.top, overlay.Width(), overlay.Height(), scratch, overlay.left,
                              overlay.top, kOverlayKey);
  }
  picture_->Copy(0, 0, kScreenWidth, kScreenHeight, composition, 0, 0, kWholePixels);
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
  Update();
  WaitKeyRelease(key);
}

void CCGView::OnWheel(int32_t value) {
  if (mode_ == Mode::kViewing) {
    StepCG(value < 0 ? 1 : -1);
  } else {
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
