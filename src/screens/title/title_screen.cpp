/*
 * Runs the title screen: two menus whose items bounce in and fall away, over a slide show of
 * fading pictures. CreateParts builds the sprites and must succeed before Run, whose modal loop
 * starts with Begin and finishes with End. Input goes through the hover state to OnDecide or
 * OnCancel, which either set a result and stop the loop, open another screen, or swap the menus.
 * Meanwhile the task list calls Execute, which moves the items and steps the slide show. Both
 * sides use the motions, the time base and the slide state, so these are touched under the state
 * lock.
 */
#include "screens/title/title_screen.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "effects/effect_random.h"
#include "effects/prism_effect.h"
#include "frame/exceptions.h"
#include "frame/render_lock.h"
#include "frame/scan_codes.h"
#include "graphics/layer.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "script/game_parts.h"
#include "script/screen_document.h"
#include "script/script_flags.h"

using namespace title;

namespace {

constexpr int32_t kSoundChannel = 0;

// The number must already be within 0 and kItemCount - 1; callers taking one from a hit id check
// it first, since a miss gives -1.
const Item& ItemAt(int32_t number) { return kItems[static_cast<size_t>(number)]; }

}  // namespace

CTitle::CTitle(const ScreenContext& context) : ISelect(context) {}

// The task goes first, so that Execute is not called on sprites already released.
CTitle::~CTitle() {
  if (CAppTask* tasks = Host().GetTaskList()) tasks->RemoveTask(this);
  ReleaseParts();
}

void CTitle::PresentIfReady() {
  if (Host().IsDrawingReady()) Host().Redraw();
}

// --- Parts ------------------------------------------------------------------------------------------

int CTitle::CreateParts() {
  // A second call starts from nothing instead of mixing old and new parts.
  ReleaseParts();
  bool made = false;
  try {
    // This sheet and the screen layer are borrowed, not owned. Only the sheet is required: without
    // the screen layer just the blend at the end of a fade is skipped.
    itemSheet_ = FindSpriteLayer(kItemSheetLayer);
    screenLayer_ = FindSpriteLayer(kScreenLayer);
    slideSheet_.reset(LoadPictureSprite(kSlideSheetName, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    slideSprite_.reset(CreateSprite(kSlideX, kSlideY, kSlideWidth, kSlideHeight, kSlidePriority, ILayer::kTexture));
    made = itemSheet_ && slideSheet_ && slideSprite_;
    if (made) {
      slide_ = kSlidePictures[0];
      ScreenRenderLock lock(*this);
      // Visible but fully transparent: later fades change only the alpha.
      slideSprite_->SetAlpha(0);
      slideSprite_->SetVisible(1);
    }
    for (int32_t number = 0; made && number < kItemCount; ++number) {
      const Item& item = ItemAt(number);
      std::unique_ptr<CSpriteLayer>& sprite = items_[static_cast<size_t>(number)];
      sprite.reset(CreateSprite(item.screenX, kRestY, item.width, kItemHeight, kItemPriority, ILayer::kTexture));
      if (!sprite) {
        made = false;
        break;
      }
      ScreenRenderLock lock(*this);
      sprite->SetPosition(item.screenX, kEnterY);
      sprite->SetAlpha(255);
      sprite->SetVisible(item.group == kMainMenu ? 1 : 0);
      Motion& motion = motions_[static_cast<size_t>(number)];
      motion = EnteringMotion(item.index);
      // Items stay still at the entry height until ShowMenu starts them, even if the task runs
      // earlier.
      motion.active = 0;
    }
    if (made) {
      prism_ = std::make_unique<CPrismEffect>(Host().GetTaskList());
      made = context_.layerFile && prism_->Create(*context_.layerFile) != 0;
    }
  } catch (const CExecException&) {
    made = false;
  } catch (const CString&) {
    made = false;
  }
  if (!made) {
    // A failure at any step, thrown or not, ends here, so no half-built set of parts is left
    // behind.
    ReleaseParts();
    Host().ShowError(platform::Sjis("タイトルパーツの作成に失敗しました。"), 0);
    return 0;
  }
  return 1;
}

// Frees the owned parts and merely forgets the two borrowed layers. Calling it again, or after a
// failed build, does no harm because the pointers are then null.
void CTitle::ReleaseParts() {
  prism_.reset();
  ScreenRenderLock lock(*this);
  slideSheet_.reset();
  slideSprite_.reset();
  for (std::unique_ptr<CSpriteLayer>& sprite : items_) sprite.reset();
  itemSheet_ = nullptr;
  screenLayer_ = nullptr;
}

// --- Running ----------------------------------------------------------------------------------------

CScriptValue CTitle::Run(int32_t menu) {
  // Begin reads this to pick the first menu; any value but kExtrasMenu gives the main menu.
  menu_ = menu;
  // Continue, a load or the quit: the screen's task must not outlive the screen.
  return PutAwayOnLeave([this] { return DoModal(); });
}

void CTitle::Begin() {
  running_ = 1;
  hover_.Forget();
  if (prism_) {
    prism_->SetSwitch(1);
    prism_->AddToTaskList();
  }
  {
    StateLock lock(*this);
    // Set before the task is added, so that item delays and the first slide's wait count from now
    // and not from an older run.
    timeBase_ = slideStamp_ = Host().GetTime();
    slideState_ = kWait;
  }
  if (CAppTask* tasks = Host().GetTaskList()) tasks->AddTask(this);
  if (menu_ == kExtrasMenu) {
    DrawMenu(kExtrasMenu, ItemState::kNormal, false);
    ShowMenu(kExtrasMenu);
  } else {
    DrawMenu(kMainMenu, ItemState::kNormal, false);
    ShowMenu(kMainMenu);
  }
  PresentIfReady();
}

// Stops what Begin started and leaves the current menu in the document's title words.
void CTitle::End() {
  if (prism_) prism_->SetSwitch(0);
  if (CAppTask* tasks = Host().GetTaskList()) tasks->RemoveTask(this);
  if (context_.document) context_.document->GetTitleWords() = {0, menu_};
}

// --- Menus and items --------------------------------------------------------------------------------

bool CTitle::IsAvailable(int32_t number) {
  // Covers the -1 that ItemNumberOf gives for a hit id outside both menus.
  if (number < 0 || number >= kItemCount) return false;
  const Item& item = ItemAt(number);
  switch (item.condition) {
    case Condition::kAlways:
      return true;
    case Condition::kValue: {
      const CScriptFlags* flags = context_.flags;
      const auto index = static_cast<size_t>(item.number);
      // With no flags, or an index past the stored values, the item counts as unavailable.
      return flags && index < flags->values.size() && flags->values[index].integer != 0;
    }
    case Condition::kFlagByte:
      return GetFlagByte(item.number) != 0;
  }
  return false;
}

// Availability is tested at each draw and overrides the state asked for, so a hovered or chosen
// look cannot appear on an unavailable item. Numbers out of range draw nothing, which lets the
// hover code pass -1.
void CTitle::DrawItem(int32_t number, ItemState state, bool present) {
  if (number < 0 || number >= kItemCount) return;
  CSpriteLayer* sprite = items_[static_cast<size_t>(number)].get();
  if (!sprite || !itemSheet_) return;
  if (!IsAvailable(number)) state = ItemState::kOff;
  {
    ScreenRenderLock lock(*this);
    DrawSheetCut(*sprite, *itemSheet_, CutOf(ItemAt(number)), ColumnOf(state));
  }
  if (present) PresentIfReady();
}

// Draws the items without presenting them, then redraws the frame once at most.
void CTitle::DrawMenu(Menu menu, ItemState state, bool present) {
  for (int32_t index = 0; index < ItemsIn(menu); ++index) DrawItem(ItemNumber(menu, index), state, false);
  if (present) PresentIfReady();
}

void CTitle::LoadMenuHitAreas(const char* name) {
  try {
    LoadHitAreas(name, name == std::string_view(kMainAreaName) ? std::span<const HitAreaGroup>(kMainAreas)
                                                               : std::span<const HitAreaGroup>(kExtrasAreas));
  } catch (const CString& missing) {
    // Drops the areas of the menu shown before, which would otherwise still answer the cursor.
    hitAreas_.Clear();
    Host().ShowError(missing.GetText(), 0);
  }
}

// Restarts each item's entry with a delay of 100 ms per place: item 3 starts 300 ms after the time
// base. The caller sets the time base first; with an old one the delays would have passed already
// and the items would jump in together.
void CTitle::ShowMenu(Menu menu) {
  LoadMenuHitAreas(menu == kMainMenu ? kMainAreaName : kExtrasAreaName);
  menu_ = menu;
  DrawMenu(menu, ItemState::kNormal, false);
  StateLock lock(*this);
  for (int32_t index = 0; index < ItemsIn(menu); ++index) {
    const int32_t number = ItemNumber(menu, index);
    motions_[static_cast<size_t>(number)] = EnteringMotion(static_cast<uint32_t>(index));
    if (CSpriteLayer* sprite = items_[static_cast<size_t>(number)].get()) {
      sprite->SetPosition(ItemAt(number).screenX, kEnterY);
      sprite->SetAlpha(255);
      sprite->SetVisible(1);
    }
  }
}

// Retargets the items to y 800 and keeps their speed and height. A settled item has had its delay
// set again by StepMotion, so item 4 drops 400 ms after the time base, while one still moving has
// delay 0 and carries on at once. The sprites stay visible, as they leave by falling.
void CTitle::HideMenu(Menu menu) {
  {
    StateLock lock(*this);
    for (int32_t index = 0; index < ItemsIn(menu); ++index) {
      const int32_t number = ItemNumber(menu, index);
      Motion& motion = motions_[static_cast<size_t>(number)];
      motion.active = 1;
      motion.target = kAwayY;
      if (CSpriteLayer* sprite = items_[static_cast<size_t>(number)].get()) {
        sprite->SetAlpha(255);
        sprite->SetVisible(1);
      }
    }
  }
  DrawMenu(menu, ItemState::kNormal, true);
}

void CTitle::RestartTimeBase() {
  StateLock lock(*this);
  timeBase_ = Host().GetTime();
}

// --- Input ------------------------------------------------------------------------------------------

void CTitle::Update() {
  // StepHover reports ids whose look changes; an id that is no item becomes -1, which DrawItem
  // ignores.
  StepHover(hover_, HitTestCursor(), [this](int32_t id, ItemState state) { DrawItem(ItemNumberOf(id), state, true); });
}

// Moves the cursor, not the hover itself. Left and right stop at the ends: on the main menu, right
// from item 5 gives min(6, 5) = 5. Up and down only bring the cursor to the first item when none
// is hovered. Unavailable items are not skipped.
void CTitle::OnArrow(Arrow arrow) {
  const auto group = static_cast<uint32_t>(menu_ == kExtrasMenu ? kExtrasMenu : kMainMenu);
  const bool none = HitId::IsNone(hover_.Current());
  const auto index = static_cast<int32_t>(HitId::Of(hover_.Current()).index);
  switch (arrow) {
    case Arrow::kUp:
    case Arrow::kDown:
      if (none) hitAreas_.MoveCursorTo(group, 0);
      break;
    case Arrow::kLeft:
      hitAreas_.MoveCursorTo(group, static_cast<uint32_t>(none ? 0 : std::max(index - 1, 0)));
      break;
    case Arrow::kRight:
      hitAreas_.MoveCursorTo(group, static_cast<uint32_t>(none ? 0 : std::min(index + 1, ItemsIn(group) - 1)));
      break;
  }
  // Takes up the new cursor position at once, so the highlight changes before the wait for the
  // key.
  Update();
  WaitKeyRelease(ScanCodeOf(arrow));
}

void CTitle::Choose(int32_t number) {
  PlayDecideSound(kSoundChannel);
  DrawItem(number, kChosen, true);
}

void CTitle::OnDecide() {
  const int32_t number = ItemNumberOf(hover_.Current());
  if (number >= 0 && IsAvailable(number)) {
    const Item& item = ItemAt(number);
    if (item.group == kMainMenu) {
      DecideMain(item.index);
    } else {
      DecideExtras(item.index);
    }
  }
  ISelect::OnDecide();
}

void CTitle::DecideMain(uint32_t index) {
  const int32_t number = ItemNumber(kMainMenu, index);
  Choose(number);
  CGameParts* parts = context_.gameParts;
  switch (static_cast<MainItem>(index)) {
    case kNewGame:
      // The result is the hit id plus 1, so new game, with hit id 0, gives 1. The hover must not
      // be forgotten before this is read.
      result_ = CScriptValue(hover_.Current() + 1);
      running_ = 0;
      return;
    case kContinue:
      // Ends in the document's restart from the save; it comes back only when nothing was loaded.
      if (ISaveScreen* save = parts ? parts->GetSaveScreen() : nullptr) save->Continue();
      break;
    case kLoad:
      if (parts) parts->OpenLoad();
      break;
    case kSettings:
      if (parts) parts->OpenTopMenu();
      break;
    case kExtras:
      // The hovered id belongs to the menu that is leaving.
      hover_.Forget();
      if (menu_ == kMainMenu) {
        RestartTimeBase();
        HideMenu(kMainMenu);
        ShowMenu(kExtrasMenu);
      }
      return;
    case kQuit:
      if (parts) parts->ConfirmQuit();
      break;
  }
  // Reached when another screen has returned: clears the chosen look and tests availability again,
  // as a save may exist by now.
  DrawMenu(kMainMenu, ItemState::kNormal, true);
}

// Back and the notebook keep the loop running; a section ends it. The section of mode 2 has hit id
// 258 and so gives 259.
void CTitle::DecideExtras(uint32_t index) {
  Choose(ItemNumber(kExtrasMenu, index));
  if (index == kBackItem) {
    hover_.Forget();
    RestartTimeBase();
    HideMenu(kExtrasMenu);
    ShowMenu(kMainMenu);
    return;
  }
  if (index == kNotebookItem) {
    if (context_.gameParts) context_.gameParts->RunSystemMenu(kNotebookPage);
    DrawMenu(kExtrasMenu, ItemState::kNormal, true);
    return;
  }
  result_ = CScriptValue(hover_.Current() + 1);
  running_ = 0;
}

// Only the extras menu has somewhere to go back to; on the main menu just the base handling runs.
// ShowMenu sets menu_ and HideMenu leaves it alone, so the main menu is current afterwards in
// either order.
void CTitle::OnCancel() {
  if (menu_ == kExtrasMenu) {
    PlayCancelSound(kSoundChannel);
    RestartTimeBase();
    ShowMenu(kMainMenu);
    HideMenu(kExtrasMenu);
    hover_.Forget();
  }
  ISelect::OnCancel();
}

// --- The task ---------------------------------------------------------------------------------------

title::Motion CTitle::GetMotion(int32_t number) {
  // Returns a copy made under the lock, so the caller cannot see a half-made step.
  CSectionLock lock(stateLock_);
  return motions_[static_cast<size_t>(number)];
}

int32_t CTitle::GetSlide() {
  CSectionLock lock(stateLock_);
  return slide_;
}

int32_t CTitle::GetSlideState() {
  CSectionLock lock(stateLock_);
  return slideState_;
}

// Advances every started item by one step per call, so the speed of the motion follows the call
// rate; the clock only decides when an item starts. An entering item's first step gives velocity
// -15.02 and y 704.98, drawn at 704.
void CTitle::Execute() {
  const uint32_t now = Host().GetTime();
  CSectionLock lock(stateLock_);
  bool moved = false;
  for (int32_t number = 0; number < kItemCount; ++number) {
    Motion& motion = motions_[static_cast<size_t>(number)];
    if (motion.active == 0 || !platform::HasElapsed(now, timeBase_, motion.delay)) continue;
    // Once started, an item must keep moving even if a menu change restarts the time base.
    motion.delay = 0;
    StepMotion(motion, number);
    if (CSpriteLayer* sprite = items_[static_cast<size_t>(number)].get()) {
      sprite->SetPosition(ItemAt(number).screenX, static_cast<int32_t>(motion.y));
      moved = true;
    }
  }
  // Settled items and a slide show that waits leave the frame as it is.
  if (StepSlideShow(now) || moved) SetChanged();
}

// Runs with the state lock held by Execute and tells whether the frame changed. The states go
// round from choosing to fading in to waiting.
bool CTitle::StepSlideShow(uint32_t now) {
  if (!slideSprite_ || !slideSheet_) return false;
  switch (slideState_) {
    case kChoose:
      // With picture 1 shown the candidates are 0, 2 and 4, so a draw of 2 picks 4, cut from (447,
      // 341) of the sheet.
      slide_ = NextSlide(slide_, DrawEffectRandom(kSlidePictures.size() - 1));
      slideSprite_->Copy(0, 0, kSlideWidth, kSlideHeight, slideSheet_.get(), SlideSheetX(slide_), SlideSheetY(slide_),
                         1);
      slideAlpha_ = 0;
      slideSprite_->SetAlpha(0);
      slideState_ = kFadeIn;
      // The new picture is still transparent.
      return false;
    case kFadeIn:
      // Fifteen steps reach 240; the sixteenth gives 256, which is capped at 255 and ends the
      // fade.
      slideAlpha_ += kSlideFadeStep;
      if (slideAlpha_ < 255) {
        slideSprite_->SetAlpha(slideAlpha_);
        return true;
      }
      slideAlpha_ = 255;
      slideState_ = kWait;
      // The finished picture is blended into the screen layer before the sprite turns transparent,
      // so it stays on show while the sprite is reused for the next fade.
      if (screenLayer_) screenLayer_->AlphaBlend(kSlideX, kSlideY, kSlideWidth, kSlideHeight, slideSprite_.get(), 0, 0);
      slideSprite_->SetAlpha(0);
      // The wait counts from the end of the fade, not from its start.
      slideStamp_ = now;
      return true;
    case kWait:
      if (platform::HasElapsed(now, slideStamp_, kSlideWaitMs)) slideState_ = kChoose;
      return false;
  }
  return false;
}
