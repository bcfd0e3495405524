/*
 * Carries a settings page through its run, leaving the controls to the derived page. Begin readies
 * the shared frame's layers, has the page draw itself and plays the opening; Update then redraws
 * items as the pointer moves; leaving by a tab or by cancel writes the record before End closes
 * the screen and reads it again. The frame belongs to other screens too, so CreateParts must have
 * succeeded before Begin, and the frame's pointer to this page's sheet is cleared before the sheet
 * is freed.
 */
#include "screens/system/settings_page.h"

#include <vector>

#include "frame/exceptions.h"
#include "frame/input.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "ui/hit_id.h"
#include "ui/screen_animation.h"

using namespace settings_page;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

constexpr HelpLineLook kHelpLook = {
    HelpLineLook::Wrap::kBottomAligned,
    kHelpShownWidth,
    kHelpLayerHeight,
    kHelpTextSize,
    kWhite,
    {kHelpShownWidth, kHelpShownHeight},
    {kHelpShownWidth, kHelpShownHeight},
    {kHelpShownX, kHelpShownY},
};

// Drawn at (0, 0) because the button fills a sprite of its own. The last pair is the step per
// state, one tab height down the sheet: with a height of 38, state 2 is cut from y 76.
constexpr SheetCut kDefaultsCut = {system_frame::kTabDefaults,
                                   0,
                                   0,
                                   system_frame::kTabWidth,
                                   system_frame::kTabHeight,
                                   kDefaultsSheetX,
                                   kDefaultsSheetY,
                                   0,
                                   system_frame::kTabHeight};

}  // namespace

ISettingsPage::ISettingsPage(const ScreenContext& context, int32_t ownTab, std::string sheetName)
    : ISystemParts(context),
      sheetName_(std::move(sheetName)),
      helpLine_(kHelpLook),
      defaultsButton_({system_frame::kTabGroup, {&kDefaultsCut, 1}, CutBlend::kCopy, false}, nullptr,
                      [this](uint32_t) -> ILayer* { return DefaultsSprite(); }) {
  // Inherited from a base, so it cannot stand in the initialiser list.
  ownTab_ = ownTab;
}

// The qualified call names the version that runs, since a destructor no longer reaches a derived
// override. If the parts were released earlier, holdsParts_ is false and nothing happens.
ISettingsPage::~ISettingsPage() { ISettingsPage::ReleaseParts(); }

CSpriteLayer* ISettingsPage::DefaultsSprite() const { return Frame().tabs[system_frame::kTabDefaults].get(); }

// --- Parts ------------------------------------------------------------------------------------------

int ISettingsPage::CreateParts() {
  // A repeated call takes no second hold on the frame, so one ReleaseParts is enough to balance
  // any number of calls.
  if (holdsParts_) return 1;
  if (ISystemParts::CreateParts() == 0) return 0;
  try {
    sheet_.reset(LoadPictureSprite(sheetName_, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
    helpLayer_.reset(CreateSprite(0, 0, kHelpLayerWidth, kHelpLayerHeight, CSprite::kNoPriority, ILayer::kTexture));
  } catch (const CExecException&) {
  } catch (const CString& missing) {
    Host().ShowError(missing.GetText(), 0);
  }
  // A load that threw left its pointer null, so both kinds of failure end here. The sheet may
  // exist without the help layer; whatever was made is freed and the frame given back, so a later
  // call can start afresh.
  if (!sheet_ || !helpLayer_) {
    FreeOwnParts();
    ISystemParts::ReleaseParts();
    return 0;
  }
  defaultsButton_.SetSheet(sheet_.get(), {0, 0});
  holdsParts_ = true;
  return 1;
}

void ISettingsPage::FreeOwnParts() {
  ScreenRenderLock lock(*this);
  // Another page may have attached its own sheet since, and that one must stay.
  if (Frame().sheet == sheet_.get()) Frame().sheet = nullptr;
  defaultsButton_.SetSheet(nullptr, {0, 0});
  helpLayer_.reset();
  sheet_.reset();
}

void ISettingsPage::ReleaseParts() {
  if (!holdsParts_) return;
  holdsParts_ = false;
  // The own parts go first, because freeing them still reaches into the frame that the base
  // releases next.
  FreeOwnParts();
  ISystemParts::ReleaseParts();
}

// --- Run ----------------------------------------------------------------------------------------------

void ISettingsPage::Begin() {
  if (context_.input) {
    if (IMouse* mouse = context_.input->GetMouse()) mouse->SetCursorShape(-1);
  }
  hover_.Forget();
  running_ = 1;
  closeMode_ = 0;
  AttachSheet(sheet_.get(), 0, 0, 0, 0, kHelpBackgroundX, kHelpBackgroundY);
  if (CSpriteLayer* defaults = DefaultsSprite()) {
    // Coming from the other settings page the button is still up; else it rises with the bar.
    const bool standing = defaults->IsVisible() && defaults->GetPosition().y == system_frame::kTabShownY;
    defaults->SetPosition(kDefaultsX, standing ? system_frame::kTabShownY : system_frame::kTabHiddenY);
  }
  LoadBackground();
  DrawPage();
  // The opening is played to its end inside this call, so the background and the page must already
  // be on the work layers.
  Show();
}

void ISettingsPage::LoadBackground() {
  CSpriteLayer* lower = Frame().lowerWork.get();
  if (!lower) return;
  // A picture that fails to load does not stop the page: Begin goes on to draw it and open.
  try {
    ScreenRenderLock lock(*this);
    LoadPictureSprite(BackgroundName(), lower, ILayer::kTexture, system_frame::kLowerWorkPriority, nullptr, 0, 0);
  } catch (const CExecException&) {
  } catch (const CString& missing) {
    Host().ShowError(missing.GetText(), 0);
  }
}

void ISettingsPage::Update() {
  // An item draws its own help line; the pointer leaving every item empties it at once.
  StepHover(
      hover_, HitTestCursor(), [this](int32_t id, ItemState state) { DrawItem(id, state, true); },
      [this](int32_t id) {
        if (!HitId::IsNone(id)) return;
        ScreenRenderLock lock(*this);
        DrawHelpLine(HitId::kNone);
        Host().RedrawAtOnce();
      });
}

void ISettingsPage::AnimateOwnParts(ScreenAnimation& animation, bool open) {
  CSpriteLayer* defaults = DefaultsSprite();
  // A button already visible was left up by the other settings page; sliding it would drop it to
  // the hidden height first.
  if (defaults && open && !defaults->IsVisible()) {
    animation.Slide(defaults, kDefaultsX, system_frame::kTabHiddenY, system_frame::kTabShownY, true);
  } else if (defaults && !open && closeMode_ != 1) {
    // Only the other settings page keeps the button.
    animation.Slide(defaults, kDefaultsX, system_frame::kTabShownY, system_frame::kTabHiddenY, false);
  }
}

void ISettingsPage::End() {
  CloseScreen();
  Host().Redraw();
  AfterClose();
}

// Edits that were never written are dropped from the page's copy here.
void ISettingsPage::AfterClose() { Read(); }

// --- Input --------------------------------------------------------------------------------------------

void ISettingsPage::OnCancel() {
  PlayCancelSound(kSoundChannel);
  // Cancel leaves the page but does not undo: the edits are written as they are when leaving by a
  // tab.
  Write();
  StoreTopPage();
  result_ = CScriptValue(-1);
  running_ = 0;
  closeMode_ = 0;
  WaitCancelRelease();
}

void ISettingsPage::DecideButton(uint32_t n) {
  const auto sound = [this] { PlayDecideSound(kSoundChannel); };
  if (n == static_cast<uint32_t>(system_frame::kTabDefaults)) {
    if (!defaultsButton_.Press(*this, n, sound)) return;
    ResetPage();
    DrawPage();
    Host().Redraw();
    // DrawPage has drawn the items afresh, so the tracker must not believe the button is still
    // highlighted; the next Update then lights whatever is under the pointer.
    hover_.Forget();
    return;
  }
  // When the frame does not accept the tab, the page stays open and its edits remain unwritten.
  if (!DecideTab(n, sound)) return;
  Write();
  if (n == static_cast<uint32_t>(system_frame::kTabLeave)) StoreTopPage();
}

void ISettingsPage::OnArrow(Arrow arrow) {
  const ArrowTarget target = ArrowTargetOf(arrow);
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
  // Run before the wait, so that the new item is lit and its help shown while the key is still
  // held down.
  Update();
  WaitKeyRelease(ScanCodeOf(arrow));
}

// --- Drawing ------------------------------------------------------------------------------------------

void ISettingsPage::DrawHelpLine(int32_t id) {
  const std::string text = HitId::IsNone(id) ? std::string() : HelpText(id);
  helpLine_.Show(*this, Frame().font.get(), helpLayer_.get(), Frame().upperWork.get(), text);
}

void ISettingsPage::DrawButton(int32_t id, ItemState state) {
  // Only the index is compared, not the group, so callers must pass ids of the tab group.
  if (HitId::Of(id).index == static_cast<uint32_t>(system_frame::kTabDefaults)) {
    defaultsButton_.Draw(*this, HitId::Of(id).index, state);
    return;
  }
  DrawTabItem(id, state);
}

void ISettingsPage::LoadAreas(const char* name, std::span<const HitAreaGroup> known) {
  std::vector<uint8_t> areas;
  try {
    ReadHitAreaFile(name, known, areas);
  } catch (const CString& refused) {
    // Drops anything read before the refusal, so Parse gets zero bytes and not part of a file.
    areas.clear();
    Host().ShowError(refused.GetText(), 0);
  }
  hitAreas_.Parse(areas.data(), areas.size());
}

void ISettingsPage::ClearUpperWork() {
  CSpriteLayer* upper = Frame().upperWork.get();
  if (!upper) return;
  ScreenRenderLock lock(*this);
  upper->SetAlphaRect(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, 0);
  // The wipe took the help text with it. Without this, the line would count as still shown and the
  // same text would not be drawn again.
  helpLine_.Forget();
}

void ISettingsPage::DrawTabs() {
  DrawItem(HitId{system_frame::kTabGroup, system_frame::kTabNotebook}.Value(), ItemState::kNormal, false);
  // No item asks for a frame of its own; the caller shows the finished page in one go.
  for (uint32_t n = 0; n <= 10; ++n) DrawItem(HitId{system_frame::kTabGroup, n}.Value(), ItemState::kNormal, false);
}

void ISettingsPage::StoreTopPage() { Settings().SetTopPage(ownTab_); }
