#include "screens/extras/scene_mode.h"

#include <algorithm>
#include <optional>

#include "frame/exceptions.h"
#include "graphics/sprite_layer.h"
#include "platform/clock.h"
#include "ui/screen_animation.h"

using namespace scene_mode;

namespace {

constexpr uint32_t kPreviewPriority = 1;
constexpr uint32_t kPagePriority = 0;
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr int32_t kWholePixels = 1;
// The document's layer the help line is drawn on: the background.
constexpr int32_t kBackgroundLayer = 0;

}  // namespace

CHScMode::CHScMode(const ScreenContext& context) : ExtrasFrame(context, omake_parts::kSceneReplay, kUnlockQuestion) {
  SetCurrentMode(omake_parts::kSceneReplay);
}

CHScMode::~CHScMode() {
  if (CAppTask* tasks = Host().GetTaskList()) tasks->RemoveTask(this);
  CHScMode::ReleaseParts();
}

int CHScMode::CreateParts() {
  if (IOmakeParts::CreateParts() == 0) return 0;
  try {
    ScreenRenderLock lock(*this);
    sheet_.reset(LoadPictureSprite(kPartsSheetName, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    thumbnails_.reset(
        LoadPictureSprite(kThumbnailSheetName, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    std::unique_ptr<CSpriteLayer> frames(
        CreateSprite(0, 0, kPreviewSheetWidth, kPreviewSheetHeight, CSprite::kNoPriority, ILayer::kDib));
    std::unique_ptr<CSpriteLayer> preview(
        CreateSprite(0, 0, kCellWidth, kCellHeight, kPreviewPriority, ILayer::kTexture));
    pageSprite_.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, kPagePriority, ILayer::kTexture));
    if (sheet_ && frames && preview) {
      preview_ = std::make_unique<ScenePreview>(Host(), sheet_.get(), std::move(frames), std::move(preview));
    }
  } catch (const CExecException&) {
    return 0;
  } catch (const CString&) {
    // The extras command says that the screen could not be made.
    return 0;
  }
  if (!sheet_ || !thumbnails_ || !preview_ || !pageSprite_) return 0;
  pageSprite_->SetVisible(false);
  page_ = -1;
  partsReady_ = true;
  return 1;
}

void CHScMode::ReleaseParts() {
  // Off the task list first: its step draws with the preview.
  if (CAppTask* tasks = Host().GetTaskList()) tasks->RemoveTask(this);
  {
    ScreenRenderLock lock(*this);
    // The preview first: it draws from the parts sheet.
    preview_.reset();
    pageSprite_.reset();
    thumbnails_.reset();
    sheet_.reset();
  }
  partsReady_ = false;
  IOmakeParts::ReleaseParts();
}

// --- Showing --------------------------------------------------------------------------------------

void CHScMode::End() {
  if (CAppTask* tasks = Host().GetTaskList()) tasks->RemoveTask(this);
  FadeOutScreen();
  HidePreview();
  if (pageSprite_) pageSprite_->SetVisible(false);
  RequestFrame();
}

void CHScMode::Begin() {
  // Without its areas nothing could be chosen, back included, and no key leaves the screen: it
  // goes back at once.
  running_ = BeginRun(kAreaName, kKnownAreas) ? 1 : 0;
  result_ = CScriptValue(kResultBack);
  // A page the screen has not is the first page.
  const int32_t remembered = SystemValue(kRememberedPage);
  DrawBackground();
  DrawPage(remembered >= 0 && remembered < kPages ? remembered : 0, false);
  Show();
  // The task joins the list when a preview starts (ShowPreview): with none shown it has nothing
  // to step, and a listed task would wake the task thread at its interval all the same.
}

void CHScMode::DrawBackground() {
  RestoreBackground(sheet_.get(), kHelpBar, CutBlend::kAlphaBlend, static_cast<uint32_t>(GetSceneCompletion()));
}

// --- The page -------------------------------------------------------------------------------------

void CHScMode::DrawPage(int32_t page, bool redraw) {
  if (!partsReady_) return;
  page_ = std::clamp(page, 0, kPages - 1);
  HidePreview();
  playable_.fill(false);
  used_.fill(false);
  {
    ScreenRenderLock lock(*this);
    pageSprite_->Clear();
    for (int32_t cell = 0; cell < kCellsPerPage; ++cell) DrawCell(cell);
    DrawSheetCut(*pageSprite_, *sheet_, kSidePanel, 0);
  }
  for (const SheetCut& cut : kItemCuts) DrawItem(cut.item, ItemState::kNormal);
  if (redraw) RequestFrame();
}

void CHScMode::DrawCell(int32_t cell) {
  const int32_t flag = kSceneFlags[static_cast<size_t>(page_)][static_cast<size_t>(cell)];
  if (flag == kNoScene) return;
  used_[static_cast<size_t>(cell)] = true;
  const platform::Point at = CellPlace(cell);
  if (GetFlagByte(flag) == 0) {
    pageSprite_->Copy(at.x, at.y, kCellWidth, kCellHeight, sheet_.get(), kLockedCell.x, kLockedCell.y, kWholePixels);
    return;
  }
  pageSprite_->Copy(at.x, at.y, kCellWidth, kCellHeight, sheet_.get(), kCellFrame.x, kCellFrame.y, kWholePixels);
  const platform::Point still = ThumbnailInSheet(page_, cell);
  pageSprite_->Copy(at.x + kThumbnailInset, at.y + kThumbnailInset, kThumbnailWidth, kThumbnailHeight,
                    thumbnails_.get(), still.x, still.y, kWholePixels);
  playable_[static_cast<size_t>(cell)] = true;
}

bool CHScMode::IsAvailable(int32_t id) {
  const HitId hit = HitId::Of(id);
  switch (hit.group) {
    case kCellGroup:
      return hit.index < static_cast<uint32_t>(kCellsPerPage) && playable_[hit.index];
    case kPageArrowGroup:
      // Neither arrow leads anywhere from the first page; nor the next one from the last.
      return page_ != 0 && (hit.index == 0 || page_ + 1 < kPages);
    case kPageTabGroup:
      return hit.index < static_cast<uint32_t>(kPages);
    case kSectionGroup:
      return IsSectionOpen(id);
    default:
      return FindSheetCut(kItemCuts, id) != nullptr;
  }
}

void CHScMode::DrawItem(int32_t id, ItemState state) {
  if (HitId::IsNone(id) || !partsReady_) return;
  const HitId hit = HitId::Of(id);
  if (hit.group == kCellGroup) {
    // Only a seen scene shows its preview: a locked one keeps its pictures to itself.
    if (state == ItemState::kNormal) {
      HidePreview();
    } else if (IsAvailable(id)) {
      ShowPreview(static_cast<int32_t>(hit.index));
    }
  } else if (const SheetCut* cut = FindSheetCut(kItemCuts, id)) {
    int32_t shown = ColumnOf(state);
    if (hit.group == kPageTabGroup && static_cast<int32_t>(hit.index) == page_) shown = kCurrentTabState;
    if (!IsAvailable(id)) shown = ColumnOf(ItemState::kOff);
    ScreenRenderLock lock(*this);
    DrawSheetCut(*pageSprite_, *sheet_, *cut, shown);
  }
  RequestFrame();
}

void CHScMode::DrawHelp(int32_t id) {
  std::string text;
  if (!HitId::IsNone(id) && (HitId::Of(id).group != kCellGroup || IsAvailable(id))) text = HelpText(id, page_);
  ShowHelpLine(text, FindSpriteLayer(kBackgroundLayer), kHelpBox);
}

void CHScMode::ShowPreview(int32_t cell) {
  if (!preview_) return;
  CAppTask* tasks = Host().GetTaskList();
  // Off the list, the task thread leaves the task's timing alone while it is set here.
  if (tasks) tasks->RemoveTask(this);
  const int32_t scene = SceneNumber(page_, cell);
  preview_->Start(scene, CellPlace(cell), Host().GetTime(), [this, scene](CSpriteLayer& frames) {
    try {
      return LoadPictureSprite(PreviewPictureName(scene), &frames, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0) !=
             nullptr;
    } catch (const CString& missing) {
      Host().ShowScriptError(missing.GetText());
      return false;
    }
  });
  if (!tasks || preview_->GetScene() < 0) return;
  // Due at once: its first run finds the picture held and sets the wait until its cross-fade.
  SetInterval(0);
  tasks->AddTask(this);
}

void CHScMode::HidePreview() {
  if (!preview_) return;
  if (CAppTask* tasks = Host().GetTaskList()) tasks->RemoveTask(this);
  preview_->Hide();
}

void CHScMode::Execute() {
  if (!preview_) return;
  // Held pictures cost no frame and wake no wait.
  if (preview_->Step(Host().GetTime())) {
    SetChanged();
  } else {
    SetQuiet();
  }
  // A held picture needs no step before its cross-fade: the task thread sleeps until then (the
  // run counts as ending now, and falls due one past its interval). A cross-fade steps at the
  // usual pace.
  const uint32_t now = Host().GetTime();
  const std::optional<uint32_t> until = preview_->HeldUntil(now);
  SetInterval(until ? static_cast<uint32_t>(std::max(platform::Elapsed(*until, now) - 1, 0)) : kDefaultInterval);
}

// --- Input ----------------------------------------------------------------------------------------

void CHScMode::Update() { TrackPointer(); }

std::optional<int32_t> CHScMode::ArrowTarget(Arrow arrow, int32_t from) {
  return scene_mode::ArrowTarget(arrow, HitId::IsNone(from) ? std::nullopt : std::optional<int32_t>(from), used_);
}

void CHScMode::PageBy(int32_t step) {
  if (IsAvailable(step < 0 ? kPreviousPage : kNextPage)) TurnTo(page_ + step);
}

void CHScMode::Decide(int32_t id) {
  const HitId hit = HitId::Of(id);
  const auto index = static_cast<int32_t>(hit.index);
  switch (hit.group) {
    case kCellGroup: {
      if (!IsAvailable(id)) return;
      Press(id);
      const int32_t scene = SceneNumber(page_, index);
      if (preview_) preview_->SetChosen(scene);
      result_ = CScriptValue(scene);
      HidePreview();
      running_ = 0;
      SetSystemValue(kRememberedPage, page_);
      return;
    }
    case kPageArrowGroup:
      if (!IsAvailable(id)) return;
      Press(id);
      TurnTo(page_ + (index == 0 ? -1 : 1));
      return;
    case kPageTabGroup:
      if (!IsAvailable(id) || index == page_) return;
      Press(id);
      TurnTo(index);
      return;
    default:
      return;
  }
}

void CHScMode::TurnTo(int32_t page) {
  DrawPage(page, true);
  hover_.Forget();
}

void CHScMode::UnlockEverything() {
  for (const auto& page : kSceneFlags) {
    for (int32_t flag : page) {
      if (flag != kNoScene) SetFlagByte(flag, 1);
    }
  }
  DrawBackground();
  DrawPage(page_, true);
  // The item under the pointer is drawn pointed again by the next Update.
  hover_.Forget();
}
