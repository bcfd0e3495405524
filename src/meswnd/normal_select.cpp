/*
 * Runs the paged choice menu over the message window and returns the chosen value plus one, or -1
 * when nothing was chosen. Begin takes the current group's choices and the enable bytes, then
 * draws the first page; End hides and blanks the menu. Choice texts are drawn by their own script
 * code into bands of a scratch layer, and DrawPlate lays plate and band onto the menu sprite. Hit
 * areas carry ids counted within the page, which hovering and deciding turn back into choices.
 * While shown_ is 0, deciding, cancelling or Backspace brings the menu back instead of acting.
 */
#include "meswnd/normal_select.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <tuple>

#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/save_file_names.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "graphics/dib.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "meswnd/choice_layout.h"
#include "meswnd/mes_wnd.h"
#include "meswnd/scene_skip.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "save/shared_raw_bytes.h"
#include "script/choice_save.h"
#include "script/func_flag.h"
#include "script/screen_document.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "ui/opening_auto_save.h"
#include "ui/screen_animation.h"

namespace {

using namespace mes_button;

namespace layout = choice_layout;

constexpr int kTextureLayer = 2;
// Script values the menu reads (of the value store).
constexpr size_t kValueNoSave = CScriptFlags::kValueNoSave;

bool IsChoice(int32_t id) { return id >= 0 && id < layout::kChoicesPerPage; }

}  // namespace

CNormalSelect::CNormalSelect(const ScreenContext& context) : CMesButton(context, false) {}

CNormalSelect::~CNormalSelect() { ReleaseParts(); }

// --- Parts ---------------------------------------------------------------------------------------

int32_t CNormalSelect::CreateParts() { return EnsureParts() ? 1 : 0; }

// The base parts come first because MakeOwnParts copies the plates from their sheet. If a later
// step fails, everything made so far is dropped and partsMade_ stays false, so the next call
// starts afresh.
bool CNormalSelect::EnsureParts() {
  if (partsMade_) return true;
  if (CMesButton::CreateParts() == 0) return false;
  bool made = false;
  try {
    made = MakeOwnParts();
  } catch (const CExecException& failure) {
    // An exception is reported here and then treated like a plain failure, with made still false.
    Host().ShowScriptError(failure.GetMessage());
  }
  if (!made) {
    sprite_.reset();
    plate_.reset();
    CMesButton::ReleaseParts();
    Host().ShowScriptError(platform::Sjis("選択肢画面のスプライトを作成できません"));
    return false;
  }
  partsMade_ = true;
  return true;
}

bool CNormalSelect::MakeOwnParts() {
  const platform::Point screen = Host().GetScreenSize();
  sprite_.reset(CreateSprite(0, 0, screen.x, screen.y, kSpritePriority, kTextureLayer));
  if (!sprite_) return false;
  // The sprite stays hidden until a page has been drawn and the open animation or Show brings it
  // up.
  sprite_->SetVisible(0);
  plate_.reset(new (std::nothrow) CDIB());
  if (!plate_) return false;
  // One tall picture holds all the states, so DrawPlate can pick one by its vertical offset alone.
  plate_->Create(layout::kPlateWidth, layout::kPlateHeight * layout::kPlateStates);
  // The plate's states as the parts sheet has them, one under another.
  ScreenRenderLock lock(*this);
  plate_->Copy(0, 0, layout::kPlateWidth, layout::kPlateHeight * layout::kPlateStates, Parts().sheet.get(), 0,
               layout::kSheetPlateY, 1);
  return true;
}

void CNormalSelect::ReleaseParts() {
  // A second call does nothing, so the destructor may follow an explicit release.
  if (!partsMade_) return;
  plate_.reset();
  {
    ScreenRenderLock lock(*this);
    // The picture is blanked under the render lock while the sprite still exists, and the lock is
    // released before the sprite goes.
    sprite_->FillRect(0, 0, sprite_->GetWidth(), sprite_->GetHeight(), 0, 1);
  }
  sprite_.reset();
  partsMade_ = false;
  CMesButton::ReleaseParts();
}

IMesWnd* CNormalSelect::MessageWindow() {
  return context_.gameParts ? context_.gameParts->GetMessageWindow() : nullptr;
}

// --- The run -------------------------------------------------------------------------------------

CScriptValue CNormalSelect::DoModal() {
  // -1 stands for no choice; a choice comes back as its value plus one, so value 0 returns 1.
  if (!EnsureParts()) return CScriptValue(-1);
  CGameParts* gameParts = context_.gameParts;
  if (gameParts) {
    // Capturing is allowed for the length of the run unless the script forbids saving; End
    // withdraws it again.
    if (ScriptValue(kValueNoSave) == 0) {
      gameParts->SetGameStatus(CGameParts::kCaptureAllowed);
    } else {
      gameParts->ClearGameStatus(CGameParts::kCaptureAllowed);
    }
  }
  hover_.Forget();
  SetCurrentMessageId(-1);
  // Unless the player lets these modes continue past a choice, they are switched off here, before
  // ReadSwitches and the button drawing, so that the bar shows the final state.
  if (!Settings().IsSkipContinueEnabled()) {
    Settings().SetOneMes(false);
    SetSkipLatch(false);
  }
  if (!Settings().IsAutoContinueEnabled()) Settings().SetAutoRead(false);
  ReadSwitches();
  DrawAllButtons(true);
  // Set before the loop, so a run that ends without a decision returns -1 and not the result of an
  // earlier run.
  result_ = CScriptValue(-1);

  PutAwayOnLeave([this] {
    ModalLoop();
    End();
    return result_;
  });
  if (IMesWnd* window = MessageWindow()) window->ResetWindow();
  // Scene skip may still be on once the choice is made; its indicator is then shown again.
  if (Settings().IsSceneSkip() && Parts().skipIndicator) Parts().skipIndicator->Show();
  return result_;
}

// Keeps a copy of the modes as last drawn. Update compares the live settings with it and redraws a
// button when they differ.
void CNormalSelect::ReadSwitches() {
  Parts().readSkipFlag = Settings().IsOneMes() ? 1 : 0;
  autoFlag_ = Settings().IsAutoRead() ? 1 : 0;
  windowOpen_ = Settings().GetMesWndOpen();
}

void CNormalSelect::Begin() {
  running_ = 1;
  item_.Forget();
  hover_.Forget();
  SetCurrentMessageId(-1);
  ReadSwitches();
  if (Settings().IsSceneSkip()) {
    // Scene skip ends at a choice as at an unread message: the game restarts from its last
    // restore point with skipping off (or, when that restart cannot be made, stays here).
    scene_skip::EndAtUnreadMessage(context_);
    DrawAllButtons(true);
  }

  choices_.clear();
  // Without an engine or a current group the list stays empty, and the run ends just below.
  if (context_.engine) {
    if (const std::vector<SelectItem>* group =
            context_.engine->GetSelectGroup(context_.engine->GetCurrentSelectGroup()))
      choices_ = *group;
  }
  if (choices_.empty()) {
    // Nothing to choose from: the menu would wait for ever.
    Host().ShowScriptError(platform::Sjis("選択肢がありません"));
    running_ = 0;
    return;
  }
  page_ = 0;
  lastPage_ = layout::LastPage(static_cast<int32_t>(choices_.size()));
  windowOpen_ = Settings().GetMesWndOpen();
  // The enable bytes must be fresh before DrawPage, which chooses each text's colour by them.
  TakeSharedRawBytes();
  DrawPage(0);
  // The page is drawn first, so the fade brings in finished plates.
  PlayOpenAnimation();
  AutoSaveAsScreenOpens(*this);
}

void CNormalSelect::End() {
  CGameParts* gameParts = context_.gameParts;
  if (gameParts) gameParts->ClearGameStatus(CGameParts::kCaptured);
  if (sprite_) sprite_->SetVisible(0);
  Host().Redraw();
  shown_ = 0;
  if (gameParts) gameParts->ClearGameStatus(CGameParts::kCaptureAllowed);
  if (IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr) mouse->SetCursorShape(-1);
  // DrawPlateText leaves its last colour, perhaps grey, in this system value; later text must
  // start from the normal one.
  SetSystemValue(CScriptFlags::kTextColour, static_cast<int32_t>(kNormalTextColour));
  if (sprite_) {
    ScreenRenderLock lock(*this);
    sprite_->FillRect(0, 0, sprite_->GetWidth(), sprite_->GetHeight(), 0, 1);
  }
}

// --- Enable bytes --------------------------------------------------------------------------------

int32_t ChoiceEnableByte(const CScriptFlags* flags, int32_t value) {
  // The index is summed in 64 bits so that a large value cannot overflow. Missing flags or an
  // index outside the buffer give 0, which means the choice is disabled.
  const int64_t index = int64_t{CNormalSelect::kEnableBytesStart} + value;
  if (!flags || index < 0 || static_cast<uint64_t>(index) >= flags->raw.size()) return 0;
  return flags->raw[static_cast<size_t>(index)];
}

void CNormalSelect::TakeSharedRawBytes() {
  ReloadSharedRawBytes(context_.flags, kSharedRawBytes);
  CheckEnableBytes();
}

// Reports the first choice whose enable byte lies outside the buffer and then stops, so one bad
// group gives one message. The menu still opens, with such choices grey because their byte reads
// as 0.
void CNormalSelect::CheckEnableBytes() {
  const size_t rawSize = context_.flags ? context_.flags->raw.size() : 0;
  for (const SelectItem& choice : choices_) {
    const int64_t index = int64_t{kEnableBytesStart} + choice.value;
    if (index >= 0 && static_cast<uint64_t>(index) < rawSize) continue;
    Host().ShowScriptError(
        Format(platform::Sjis("選択肢 %d の有効フラグ (生バイト %lld) がフラグバッファの外です").c_str(), choice.value,
               static_cast<long long>(index)));
    return;
  }
}

int32_t CNormalSelect::EnableByte(int32_t value) { return ChoiceEnableByte(context_.flags, value); }

// Turns an id within the page into an index over the whole list: id 2 on page 1 is entry
// kChoicesPerPage + 2. The 0 for a missing entry can also be a real value, so check the id first,
// as EnableByteOfItem does.
int32_t CNormalSelect::ValueOfItem(int32_t id) const {
  const size_t index = static_cast<size_t>(page_) * layout::kChoicesPerPage + static_cast<size_t>(id);
  return index < choices_.size() ? choices_[index].value : 0;
}

int32_t CNormalSelect::EnableByteOfItem(int32_t id) {
  // The last page may hold fewer choices than a full one; ids past its count read as disabled.
  if (!IsChoice(id) || id >= choicesOnPage_) return 0;
  return EnableByte(ValueOfItem(id));
}

// --- Drawing -------------------------------------------------------------------------------------

void CNormalSelect::DrawPage(int32_t page) {
  // The texts are drawn even while scenes are skipped.
  const bool skipping = Settings().IsSceneSkip();
  // Scene skip is held off while the text scripts run, and its former state is put back at the
  // end.
  Settings().SetSceneSkip(false);
  const platform::Point screen = Host().GetScreenSize();
  const int32_t count = static_cast<int32_t>(choices_.size());
  const layout::PageLayout plates = layout::LayoutPage(count, page, screen.x, screen.y);
  {
    ScreenRenderLock lock(*this);
    sprite_->FillRect(0, 0, sprite_->GetWidth(), sprite_->GetHeight(), 0, 1);
  }
  hitAreas_.Clear();
  // The bands are reused from page to page, so the former page's texts must be wiped before new
  // ones are drawn.
  if (CSpriteLayer* scratch = FindMessageLayer()) {
    ScreenRenderLock lock(*this);
    scratch->FillRect(0, 0, scratch->GetWidth(), scratch->GetHeight(), 0, 1);
  }
  // Both are set before the plates are drawn, because ValueOfItem and EnableByteOfItem read ids
  // against them.
  page_ = page;
  choicesOnPage_ = static_cast<int32_t>(plates.choices.size());
  for (int32_t i = 0; i < choicesOnPage_; ++i) {
    const SelectItem& choice = choices_[static_cast<size_t>(page * layout::kChoicesPerPage + i)];
    // Byte 0 gives grey text; to be chosen or highlighted, a choice needs exactly 1. The text must
    // be in its band before DrawPlate lays it over the plate.
    DrawPlateText(choice.code, i, EnableByte(choice.value) == 0 ? kGreyTextColour : kNormalTextColour);
    const platform::Rect& rect = plates.choices[static_cast<size_t>(i)];
    // The id is the position on this page, so the first plate is 0 on whichever page is drawn.
    hitAreas_.Add({static_cast<uint32_t>(i), rect.left, rect.top, rect.right, rect.bottom});
    DrawPlate(rect, layout::TextBand(i), ItemState::kNormal);
  }
  for (const auto& [id, rect, mark] : {std::tuple{layout::kPreviousPage, plates.previous, &layout::kPreviousMark},
                                       std::tuple{layout::kNextPage, plates.next, &layout::kNextMark}}) {
    // A page button without a rectangle gets neither a plate nor a hit area, so it cannot be
    // pointed at.
    if (!rect) continue;
    hitAreas_.Add({static_cast<uint32_t>(id), rect->left, rect->top, rect->right, rect->bottom});
    DrawPlateText(*mark, id, kNormalTextColour);
    DrawPlate(*rect, layout::TextBand(id), ItemState::kNormal);
  }
  sprite_->Refresh();
  Settings().SetSceneSkip(skipping);
}

// The pen position and colour are system values, so they must be set before the code runs. The id
// picks the text's vertical place, which has to agree with the band that DrawPlate reads for the
// same id.
void CNormalSelect::DrawPlateText(const std::vector<uint8_t>& code, int32_t id, uint32_t colour) {
  SetSystemValue(CScriptFlags::kPenX, layout::TextX(AttachScript(code)));
  SetSystemValue(CScriptFlags::kPenY, layout::TextY(id));
  SetSystemValue(CScriptFlags::kTextColour, static_cast<int32_t>(colour));
  RunScriptToEnd(code);
}

// Composes one plate from two kept pictures, so a hover change needs no script run. The copy
// replaces the old state completely, which is why the text must be laid over it again each time.
void CNormalSelect::DrawPlate(const platform::Rect& rect, int32_t band, ItemState state) {
  const int32_t width = rect.right - rect.left;
  const int32_t height = rect.bottom - rect.top;
  ScreenRenderLock lock(*this);
  // States lie one plate height apart: column 2 starts at 2 * kPlateHeight.
  sprite_->Copy(rect.left, rect.top, width, height, plate_.get(), 0, ColumnOf(state) * layout::kPlateHeight, 1);
  // Only a registered page layer holds texts; FindMessageLayer has said so when it is missing.
  if (CSpriteLayer* scratch = FindSpriteLayer(SystemValue(CScriptFlags::kTextLayer))) {
    // The width is capped at kPlateWidth, so a wider rectangle takes no more of the band than
    // that.
    sprite_->Over(rect.left, rect.top, std::min(layout::kPlateWidth, width), height, scratch, 0, band);
  }
}

void CNormalSelect::DrawItemState(int32_t id, ItemState state) {
  const HitAreaRecord* area = hitAreas_.Find(static_cast<uint32_t>(id));
  // Ids without an area on this page, such as a choice beyond a short last page, have nothing to
  // draw.
  if (!area) return;
  // A choice that cannot be chosen keeps its look.
  if (IsChoice(id) && EnableByteOfItem(id) != 1) return;
  DrawPlate({area->left, area->top, area->right, area->bottom}, layout::TextBand(id), state);
  sprite_->Refresh();
  Host().Redraw();
}

// --- Showing and hiding --------------------------------------------------------------------------

void CNormalSelect::PlayOpenAnimation() {
  ScreenAnimation animation(Host().GetTaskList());
  // The fade is only entered here; it runs when the animation is played, by the message window or
  // by this method.
  animation.Fade(sprite_.get(), true);
  bool played = false;
  if (ScriptValue(kValueJumpDisabled) == 0) {
    // The message window opens with the menu, in the same steps.
    IMesWnd* window = MessageWindow();
    // A CMesWnd can add its own opening to this animation and reports whether it played it.
    // Another kind of window opens by itself, and the menu's fade is then played below.
    if (auto* messageWindow = dynamic_cast<CMesWnd*>(window)) {
      played = messageWindow->PlayOpenAnimation(animation, true);
    } else if (window) {
      window->ShowWindowAnimated(true);
    }
  }
  shown_ = 1;
  if (!played) animation.Play();
  animation.GetAnime().Finish();
}

// Brings the menu back without the fade, along with the message window unless kValueJumpDisabled
// forbids it. The bar's commands call it after a screen they opened has closed.
void CNormalSelect::Show() {
  if (!sprite_) return;
  sprite_->SetVisible(1);
  if (ScriptValue(kValueJumpDisabled) == 0) {
    if (IMesWnd* window = MessageWindow()) window->ShowWindowAnimated(true);
  }
  Host().Redraw();
  shown_ = 1;
}

void CNormalSelect::HideMenu(bool withWindow) {
  if (sprite_) sprite_->SetVisible(0);
  if (withWindow) {
    if (IMesWnd* window = MessageWindow()) window->Hide();
  }
  Host().Redraw();
  // From here the next decision, cancel or Backspace only shows the menu again, and the wheel and
  // arrows do nothing.
  shown_ = 0;
}

// --- Frames --------------------------------------------------------------------------------------

void CNormalSelect::Update() {
  TrackHover(true);
  // The modes can change outside the bar's own handlers, so they are compared each time and just
  // the affected button is redrawn.
  const uint8_t autoNow = Settings().IsAutoRead() ? 1 : 0;
  if (autoNow != autoFlag_) {
    autoFlag_ = autoNow;
    DrawButton(kAuto, GetButtonState(kAuto, true));
  }
  const uint8_t readSkipNow = Settings().IsOneMes() ? 1 : 0;
  if (readSkipNow != Parts().readSkipFlag) {
    Parts().readSkipFlag = readSkipNow;
    DrawButton(kReadSkip, GetButtonState(kReadSkip, true));
    windowOpen_ = Settings().GetMesWndOpen();
  }
  // Only a plate the pointer leaves or enters is drawn again.
  StepHover(item_, HitTestCursor(), [this](int32_t id, ItemState state) { DrawItemState(id, state); });
}

// --- Deciding ------------------------------------------------------------------------------------

void CNormalSelect::OnDecide() {
  // A decision on a hidden menu is spent on showing it, so a click cannot pick a choice the player
  // does not see. The hovered item is forgotten so that the next Update finds it anew.
  if (shown_ == 0) {
    Show();
    item_.Forget();
  } else if (!HitId::IsNone(item_.Current())) {
    DecideItem();
  } else if (hover_.Current() != kNoButton && !DecideBarButton()) {
    // DecideBarButton returns false just for hiding the window, where it has already called
    // ISelect::OnDecide itself.
    return;
  }
  ISelect::OnDecide();
}

void CNormalSelect::DecideItem() {
  const int32_t item = item_.Current();
  const bool pageTurn = item == layout::kPreviousPage || item == layout::kNextPage;
  const bool selectable = IsChoice(item) && EnableByteOfItem(item) == 1;
  // The sound is for decisions that do something; a disabled choice stays silent, keeps its look
  // and leaves the menu running.
  if (pageTurn || selectable) PlayDecideSound(kBarSoundChannel);
  DrawItemState(item, ItemState::kPressed);
  ISelect::OnDecide();
  if (pageTurn) {
    // The clamp keeps the page within the list: with lastPage_ 2, a next from page 2 stays on 2.
    DrawPage(std::clamp(page_ + (item == layout::kNextPage ? 1 : -1), 0, lastPage_));
    Show();
    item_.Forget();
  } else if (selectable) {
    // Value + 1 as the script and the snapshots count it (so that value 0 is not "nothing").
    const int32_t chosen = static_cast<int32_t>(static_cast<uint32_t>(ValueOfItem(item)) + 1u);
    // Value 3 is returned as 4. The sum is made unsigned so that the largest value wraps instead
    // of overflowing a signed integer.
    result_ = CScriptValue(chosen);
    if (CChoiceSave* snapshots = context_.document ? context_.document->GetChoiceSave() : nullptr) {
      // The snapshots get the same number as the script, value plus one.
      snapshots->SetChoice(chosen);
    }
    running_ = 0;
  }
}

bool CNormalSelect::DecideBarButton() {
  int32_t id = hover_.Current();
  // The window body (and the areas beside it) is no button.
  if (!IsWindowArea(id)) HandleButtons(id, true);
  HideHint();
  CGameParts* gameParts = context_.gameParts;
  switch (id) {
    case kHideWindow:
      HideMenu(true);
      hover_.Forget();
      ISelect::OnDecide();
      return false;
    case kBacklog:
      ResetWheel();
      if (gameParts) gameParts->OpenBacklog();
      Show();
      break;
    case kConfiguration:
      ResetWheel();
      // The menu and message window are put away before the top menu opens; Show below brings them
      // back.
      HideMenu(true);
      if (gameParts) gameParts->OpenTopMenu();
      Show();
      break;
    case kSave:
      if (gameParts) gameParts->OpenSave();
      Show();
      break;
    case kLoad:
      if (gameParts) gameParts->OpenLoad();
      Show();
      break;
    case kNotebook:
      if (gameParts) gameParts->RunSystemMenu(CGameParts::kPageNotebook);
      Show();
      break;
    default:
      break;
  }
  // True lets OnDecide go on to the shared ISelect::OnDecide.
  return true;
}

// --- Cancelling ----------------------------------------------------------------------------------

void CNormalSelect::OnCancel() {
  if (shown_ != 0) {
    ISelect::OnCancel();
    const int32_t noSave = ScriptValue(kValueNoSave);
    // The no-save value chooses what a cancel does: 1 asks about returning to the title, 0 follows
    // the right-click rule, and other values do neither.
    if (noSave == 1) {
      try {
        if (context_.gameParts) context_.gameParts->ConfirmReturnToTitle(1, 0);
      } catch (const tagDOCUMENT_CODE& code) {
        // A switch to a new main script ends the menu here with -1; other document codes are
        // passed on to the caller.
        if (code.code != tagDOCUMENT_CODE::kNewMainScript) throw;
        result_ = CScriptValue(-1);
        running_ = 0;
      }
    } else if (noSave == 0) {
      RunRightClickRule(context_, *this);
    }
  } else {
    Show();
  }
  ISelect::OnCancel();
}

void CNormalSelect::HideByRightClick() {
  PlayCancelSound(kBarSoundChannel);
  HideHint();
  HideMenu(true);
  ISelect::OnCancel();
}

void CNormalSelect::AutoReadSwitched(bool on) {
  // The stored flag is set along with the drawing, so the next Update sees no change and does not
  // draw the button a second time.
  autoFlag_ = on ? 1 : 0;
  DrawAllButtons(true);
  Host().Redraw();
}

void CNormalSelect::ReadSkipSwitched(bool on) {
  // Stored for the same reason as autoFlag_ above: Update compares it with the setting.
  Parts().readSkipFlag = on ? 1 : 0;
  DrawAllButtons(true);
  Host().Redraw();
}

// --- The backlog, the wheel and the arrows -------------------------------------------------------

void CNormalSelect::ResetWheel() {
  if (IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr) mouse->SetWheel(0);
}

void CNormalSelect::OpenBacklog() {
  if (context_.gameParts) context_.gameParts->OpenBacklog();
  Show();
}

void CNormalSelect::OnKeyBackspace() {
  if (shown_ != 0) {
    ResetWheel();
    // An empty backlog is not opened, so the key then has no visible effect.
    if (CountBacklogEntries() > 0) OpenBacklog();
  } else {
    Show();
  }
  ResetWheel();
  // Waiting for the release keeps one press from counting again in the next frames.
  WaitKeyRelease(kScanBackspace);
}

void CNormalSelect::OnWheel(int32_t value) {
  // Only a turn with a positive value opens the backlog, and only while the menu is shown.
  if (shown_ != 0 && value > 0 && CountBacklogEntries() > 0) {
    ResetWheel();
    OpenBacklog();
  }
  // Turns that opened nothing are dropped too, so they do not add up to a later one.
  ResetWheel();
}

void CNormalSelect::OnArrow(Arrow arrow) {
  if (shown_ == 0) return;
  const choice_arrows::MenuState menu{choicesOnPage_, page_, lastPage_, windowOpen_ == 1};
  const choice_arrows::Target target = choice_arrows::Move(arrow, {item_.Current(), hover_.Current()}, menu);
  if (target.kind == choice_arrows::Target::kItem) {
    // Arrows move the mouse cursor itself onto the target and keep no selection of their own; the
    // usual hover test then highlights it.
    hitAreas_.MoveCursorToArea(static_cast<uint32_t>(target.id));
  } else if (target.kind == choice_arrows::Target::kButton) {
    if (CHitAreaList* bar = HoverList(true)) bar->MoveCursorToArea(static_cast<uint32_t>(target.id));
  }
  // Run at once so that the highlight follows the cursor before the wait for the key's release.
  Update();
  WaitKeyRelease(ScanCodeOf(arrow));
}

// --- Registration --------------------------------------------------------------------------------

void RegisterChoiceMenuScreen(ScreenContext (*makeContext)()) {
  // Each time the registered maker runs, it builds a new menu with a context fetched at that
  // moment.
  RegisterScreen<ScreenId::kChoiceMenu>(
      [makeContext] { return std::unique_ptr<IChoiceMenu>(std::make_unique<CNormalSelect>(makeContext())); });
}
