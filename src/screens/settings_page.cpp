/*
 * Runs a settings page as a modal screen on the sprites of the shared system frame. DoModal makes
 * the page's sheet and help layer when they are not held, reads the settings and enters the
 * ISelect loop; Begin draws and opens the page, Update follows the pointer, and End hides
 * everything again. The work sprites and the tab sprites belong to SharedParts and are drawn on
 * here without being freed, while sheet_ and helpLayer_ are the page's own. OnCancel and DecideTab
 * leave the loop by clearing running_, and closeMode_ carries the manner of leaving from them to
 * PlayAnimation and End.
 */
#include "screens/settings_page.h"

#include <vector>

#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/scan_codes.h"
#include "frame/screen_mapping.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/layer.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "script/script_document.h"
#include "ui/hit_id.h"

using namespace settings_page;
using system_frame::SharedParts;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kAnimationFlags = 0x70;
constexpr uint32_t kAnimationParameter = 15;
constexpr const char* kTopPageKey = "/Config/TopPage";

CSpriteLayer* DefaultsSprite() { return SharedParts().tabs[system_frame::kTabDefaults].get(); }

}  // namespace

ISettingsPage::ISettingsPage(const ScreenContext& context, int32_t ownTab, std::string sheetName)
    : ISystemParts(context), sheetName_(std::move(sheetName)) {
  ownTab_ = ownTab;
}

// The call names its class because virtual dispatch in a destructor no longer reaches a derived
// override. It does nothing when the parts were already released.
ISettingsPage::~ISettingsPage() { ISettingsPage::ReleaseParts(); }

// --- Parts ------------------------------------------------------------------------------------------

int ISettingsPage::CreateParts() {
  // Repeated calls are harmless: parts already held count as success and nothing is loaded twice.
  if (holdsParts_) return 1;
  if (ISystemParts::CreateParts() == 0) return 0;
  try {
    sheet_.reset(LoadPictureSprite(sheetName_, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
    helpLayer_.reset(CreateSprite(0, 0, kHelpLayerWidth, kHelpLayerHeight, CSprite::kNoPriority, ILayer::kTexture));
  } catch (const CExecException&) {
  } catch (const CString& missing) {
    ShowAppError(missing.GetText(), 0);
  }
  // Both a thrown load and a null result leave a pointer empty, so one test covers them. The base
  // parts made above are released directly, because holdsParts_ is still false and ReleaseParts
  // would return at once.
  if (!sheet_ || !helpLayer_) {
    FreeOwnParts();
    ISystemParts::ReleaseParts();
    return 0;
  }
  holdsParts_ = true;
  return 1;
}

// The shared frame may hold a raw pointer to this page's sheet. It is cleared under the render
// lock before the sheet is freed, and a pointer to another page's sheet is left alone.
void ISettingsPage::FreeOwnParts() {
  ScreenRenderLock lock(*this);
  if (SharedParts().sheet == sheet_.get()) SharedParts().sheet = nullptr;
  helpLayer_.reset();
  sheet_.reset();
}

void ISettingsPage::ReleaseParts() {
  if (!holdsParts_) return;
  // The flag falls before the freeing, so a later call, such as the destructor's, returns early.
  holdsParts_ = false;
  FreeOwnParts();
  ISystemParts::ReleaseParts();
}

CScriptValue ISettingsPage::DoModal() {
  // Failing to make the parts gives -1, the same result as cancelling, and the loop is not
  // entered.
  if (!holdsParts_ && CreateParts() == 0) return CScriptValue(-1);
  Read();
  try {
    return ISelect::DoModal();
  } catch (const tagDOCUMENT_CODE&) {
    // The story goes on elsewhere (a load, the title): the page is put away before it does.
    End();
    // Rethrown so that the outer script code still receives the document code.
    throw;
  }
}

// --- Run ----------------------------------------------------------------------------------------------

void ISettingsPage::Begin() {
  if (context_.input) {
    if (IMouse* mouse = context_.input->GetMouse()) mouse->SetCursorShape(-1);
  }
  // No item counts as highlighted yet, so the first Update that finds one under the pointer draws
  // it.
  focus_ = -1;
  running_ = 1;
  // 0 hides the page without an animation, 1 closes it but leaves the defaults button standing for
  // the other settings page, and 2 closes it and slides the button out too.
  closeMode_ = 0;
  AttachSheet(sheet_.get(), 0, 0, 0, 0, kHelpBackgroundX, kHelpBackgroundY);
  if (CSpriteLayer* defaults = DefaultsSprite()) {
    // Coming from the other settings page the button is still up; else it rises with the bar.
    const bool standing = defaults->IsVisible() && defaults->GetPosition().y == system_frame::kTabShownY;
    defaults->SetPosition(kDefaultsX, standing ? system_frame::kTabShownY : system_frame::kTabHiddenY);
  }
  LoadBackground();
  DrawPage();
  Show();
}

// Loads the background into the shared lower sprite instead of a new one. A failure does not stop
// Begin: a CString is shown as a message, a CExecException is passed over, and the page opens
// anyway.
void ISettingsPage::LoadBackground() {
  CSpriteLayer* lower = SharedParts().lowerWork.get();
  if (!lower) return;
  try {
    ScreenRenderLock lock(*this);
    LoadPictureSprite(BackgroundName(), lower, ILayer::kTexture, system_frame::kLowerWorkPriority, nullptr, 0, 0);
  } catch (const CExecException&) {
  } catch (const CString& missing) {
    ShowAppError(missing.GetText(), 0);
  }
}

// Moves the highlight by comparing the item under the pointer with focus_. The old item goes back
// to normal before the new one is lit, and an unchanged hit draws nothing.
void ISettingsPage::Update() {
  const int32_t hit = HitTestCursor();
  if (hit == focus_) return;
  DrawItem(focus_, kNormal, true);
  DrawItem(hit, kHighlighted, true);
  focus_ = hit;
  // With no item under the pointer there is no new help text to replace the old one, so the line
  // is emptied here.
  if (HitId::IsNone(hit)) {
    ScreenRenderLock lock(*this);
    DrawHelpLine(-1);
    RedrawAtOnce();
  }
}

void ISettingsPage::Show() { PlayAnimation(true); }

// Queues one step for each sprite that takes part and then plays them together. The same function
// opens and closes; open picks the fade direction, the sub-animation and which way the defaults
// button slides.
void ISettingsPage::PlayAnimation(bool open) {
  system_frame::Parts& frame = SharedParts();
  CSpriteAnime anime;
  anime.SetTaskList(animationTasks_);
  if (frame.upperWork) {
    frame.upperWork->AddStep(CSpriteStep::Fade(system_frame::kSlideTicks, open));
    anime.AddSprite(frame.upperWork.get());
  }
  if (frame.lowerWork) {
    CSpriteStep step = CSpriteStep::Fade(system_frame::kSlideTicks, open);
    // The page's own animation rides on the lower sprite's step, so it is asked for only when that
    // sprite exists.
    if (IUserAnime* sub = open ? OpenSubAnime() : CloseSubAnime()) {
      step.kind |= CSpriteStep::kSubAnime;
      step.subAnime = sub;
    }
    frame.lowerWork->AddStep(step);
    anime.AddSprite(frame.lowerWork.get());
  }
  CSpriteLayer* defaults = DefaultsSprite();
  if (defaults) {
    // A button that is already visible was left up by the other settings page and must not rise a
    // second time.
    if (open && !defaults->IsVisible()) {
      defaults->AddStep(CSpriteStep::Slide(system_frame::kSlideTicks, kDefaultsX, system_frame::kTabHiddenY,
                                           system_frame::kTabShownY, true));
      anime.AddSprite(defaults);
    } else if (!open && closeMode_ != 1) {
      // Only the other settings page keeps the button.
      defaults->AddStep(CSpriteStep::Slide(system_frame::kSlideTicks, kDefaultsX, system_frame::kTabShownY,
                                           system_frame::kTabHiddenY, false));
      anime.AddSprite(defaults);
    }
  }
  if (open) {
    AnimateOpen(anime);
  } else {
    AnimateClose(anime);
  }
  anime.Play(1, kAnimationFlags, kAnimationParameter, 0);
}

void ISettingsPage::End() {
  // Changing to the other settings page, the backlog, save or load plays the closing animation.
  // Cancelling, leaving, the notebook and the title keep closeMode_ at 0 and are hidden at once.
  if (closeMode_ != 0) PlayAnimation(false);
  system_frame::Parts& frame = SharedParts();
  if (frame.upperWork) frame.upperWork->Hide();
  if (frame.lowerWork) frame.lowerWork->Hide();
  ISystemParts::Hide();
  Redraw();
  AfterClose();
}

// OnCancel and the leaving branches of DecideTab have called Write by now. The exception path in
// DoModal gets here without a Write from this class.
void ISettingsPage::AfterClose() { Read(); }

// --- Input --------------------------------------------------------------------------------------------

void ISettingsPage::OnCancel() {
  PlayCancelSound(kSoundChannel);
  Write();
  StoreTopPage();
  result_ = CScriptValue(-1);
  running_ = 0;
  closeMode_ = 0;
  ISelect::OnCancel();
}

// Handles a click on tab n in two passes: the first settles closeMode_ and turns away tabs that
// cannot be used, the second does the work once the sound has played. A refused tab returns before
// running_ is touched, so the page stays open.
void ISettingsPage::DecideTab(uint32_t n) {
  const auto tab = static_cast<int32_t>(n);
  const int32_t id = HitId{system_frame::kTabGroup, n}.Value();
  closeMode_ = 0;
  if (tab == ownTab_) return;
  switch (tab) {
    case system_frame::kTabSettings:
    case system_frame::kTabSoundSettings:
      closeMode_ = 1;
      break;
    case system_frame::kTabBacklog:
    case system_frame::kTabSave:
    case system_frame::kTabLoad:
      if (GetTabState(id) == system_frame::kUnavailable) return;
      closeMode_ = 2;
      break;
    case system_frame::kTabNotebook:
    case system_frame::kTabTitle:
      if (GetTabState(id) == system_frame::kUnavailable) return;
      break;
    default:
      break;
  }
  PlayDecideSound(kSoundChannel);
  DrawItem(id, kPressed, true);
  ISelect::OnDecide();
  // The tab number becomes the result; the leave tab replaces it with -1 below.
  result_ = CScriptValue(tab);
  running_ = 0;
  switch (tab) {
    // The defaults tab does not leave: running_ goes back to 1 within this call. Clearing focus_
    // after the redraw lets the next Update light the item under the pointer again.
    case system_frame::kTabDefaults:
      ResetPage();
      DrawPage();
      Redraw();
      focus_ = -1;
      running_ = 1;
      break;
    case system_frame::kTabLeave:
      result_ = CScriptValue(-1);
      Write();
      // The page is remembered as the top page only here and in OnCancel, not when moving to
      // another tab.
      StoreTopPage();
      break;
    default:
      Write();
      break;
  }
}

// Calls pass once for each pumped frame while the button is down, so pass may not run at all if it
// is already up. The loop also ends when PumpFrame returns false; touch adds the touch drag as a
// second way of holding.
void ISettingsPage::DragWhileHeld(const std::function<void()>& pass, bool touch) {
  while ((GetButton(CInput::kDecide) || (touch && GetButton(CInput::kTouchDrag))) && PumpFrame()) pass();
}

void ISettingsPage::MovePointerTo(platform::Point logical) {
  IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr;
  if (!mouse) return;
  // The layout works in logical screen points, while the mouse is placed in window coordinates.
  const platform::Point client = LogicalToWindow(logical);
  mouse->SetPos(client.x, client.y);
}

// An arrow key moves the pointer, not focus_ itself; Update then finds the new item by the usual
// hit test. Waiting for the release makes one press one step.
void ISettingsPage::FollowArrow(const ArrowTarget& target, uint32_t scanCode) {
  switch (target.kind) {
    case ArrowTarget::Kind::kItem:
      hitAreas_.MoveCursorToArea(static_cast<uint32_t>(target.item));
      break;
    case ArrowTarget::Kind::kPoint:
      MovePointerTo(target.point);
      break;
    case ArrowTarget::Kind::kStay:
      break;
  }
  Update();
  WaitKeyRelease(scanCode);
}

void ISettingsPage::OnKeyUp() { FollowArrow(ArrowTargetOf(Arrow::kUp), kScanUp); }
void ISettingsPage::OnKeyDown() { FollowArrow(ArrowTargetOf(Arrow::kDown), kScanDown); }
void ISettingsPage::OnKeyLeft() { FollowArrow(ArrowTargetOf(Arrow::kLeft), kScanLeft); }
void ISettingsPage::OnKeyRight() { FollowArrow(ArrowTargetOf(Arrow::kRight), kScanRight); }

// --- Drawing ------------------------------------------------------------------------------------------

void ISettingsPage::DrawHelpLine(int32_t id) {
  CSpriteLayer* upper = SharedParts().upperWork.get();
  if (!helpLayer_ || !upper) return;
  const std::string text = HitId::IsNone(id) ? std::string() : HelpText(id);
  ScreenRenderLock lock(*this);
  // The layer is cleared first, or letters of a longer earlier text would stay beside the new one.
  helpLayer_->SetAlphaRect(0, 0, kHelpShownWidth, kHelpShownHeight, 0);
  DrawHelpText(text, helpLayer_.get(), kWhite, kHelpTextSize, 0, 0, kHelpShownWidth, kHelpLayerHeight);
  upper->Copy(kHelpShownX, kHelpShownY, kHelpShownWidth, kHelpShownHeight, helpLayer_.get(), 0, 0, 1);
}

// The states lie below one another in the sheet, one tab height apart: state 0 is taken at
// kDefaultsSheetY and state 2 at kDefaultsSheetY plus twice kTabHeight.
void ISettingsPage::DrawDefaultsButton(int32_t state) {
  CSpriteLayer* defaults = DefaultsSprite();
  if (!defaults || !sheet_) return;
  ScreenRenderLock lock(*this);
  defaults->Copy(0, 0, system_frame::kTabWidth, system_frame::kTabHeight, sheet_.get(), kDefaultsSheetX,
                 kDefaultsSheetY + system_frame::kTabHeight * state, 1);
}

// The defaults button comes from this page's own sheet, so it is split off before the common tab
// drawing.
void ISettingsPage::DrawTabItem(int32_t id, int32_t state) {
  if (HitId::Of(id).index == static_cast<uint32_t>(system_frame::kTabDefaults)) {
    DrawDefaultsButton(state);
    return;
  }
  const int32_t own = GetTabState(id);
  // The tab images are translucent and laid over what the sprite holds: the state before goes first.
  const system_frame::TabPlace* place = system_frame::FindTabPlace(static_cast<int32_t>(HitId::Of(id).index));
  CSpriteLayer* sprite = place ? SharedParts().tabs[static_cast<size_t>(place->tab)].get() : nullptr;
  if (sprite) {
    ScreenRenderLock lock(*this);
    sprite->FillRect(0, 0, system_frame::kTabWidth, system_frame::kTabHeight, 0, 1);
  }
  // A tab's own state wins over the one asked for, so an unavailable tab does not light up when
  // the pointer crosses it.
  DrawTab(id, own != system_frame::kAvailable ? own : state);
}

void ISettingsPage::LoadAreas(const char* name) {
  std::vector<uint8_t> areas;
  try {
    ReadDataFile(name, areas);
  } catch (const CString& missing) {
    ShowAppError(missing.GetText(), 0);
  }
  hitAreas_.Parse(areas.data(), areas.size());
}

void ISettingsPage::ClearUpperWork() {
  CSpriteLayer* upper = SharedParts().upperWork.get();
  if (!upper) return;
  ScreenRenderLock lock(*this);
  upper->SetAlphaRect(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, 0);
}

void ISettingsPage::DrawTabs() {
  DrawItem(HitId{system_frame::kTabGroup, system_frame::kTabNotebook}.Value(), kNormal, false);
  for (uint32_t n = 0; n <= 10; ++n) DrawItem(HitId{system_frame::kTabGroup, n}.Value(), kNormal, false);
}

void ISettingsPage::StoreTopPage() { SetConfigInt(kTopPageKey, ownTab_); }
