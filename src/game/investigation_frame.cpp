/*
 * Runs one investigation screen from the making of its shared layers to the closing fade, and
 * routes input to either the system row or the derived screen. CreateFrame has to succeed first,
 * since drawing dereferences the sheet and the layers. DoModal copies the script's store, loops,
 * and leaves through End, which puts the message registers back from that copy. Input handlers
 * take the id from hover_, and systemRow_.IndexOf decides whether the row or the derived class's
 * DrawOwnItem and DecideOwnItem handle it. Drawing changes only a layer until RequestFrame shows
 * it, and RequestFrame does nothing while shown_ is false.
 */
#include "game/investigation_frame.h"

#include "frame/app_services.h"
#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "graphics/glyph_font.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "script/game_parts.h"
#include "script/screen_document.h"
#include "script/script_document.h"
#include "ui/screen_animation.h"

using namespace investigation_frame;

namespace {

constexpr const char* kQuickSaveSound = "ses_003.wav";
constexpr const char* kQuickLoadSound = "ses_004.wav";

// The status bit set once the story is under way (returning to the title may be asked): before
// it there is no history to show.
constexpr uint32_t kStatusStoryRunning = kSystemFlagReturnToTitle;
// The byte flag that opens the notebook.
constexpr int32_t kNotebookFlag = 899;
// Value 69 at 1: a passage whose right click asks to go back to the scene-replay selection.
constexpr int32_t kNoSaveAsksToReturn = 1;
// Equal to kNoSaveAsksToReturn in number only: that one is compared with a script value, this one
// is an argument of ConfirmReturnToTitle.
constexpr int32_t kReturnToSceneReplay = 1;

}  // namespace

// buttons_ is still null here. The second callback reads it when called, so the row can be built
// before CreateFrame makes the layer and follows it if the layer is made anew.
CInvestigationFrame::CInvestigationFrame(const ScreenContext& context)
    : ISelect(context),
      toolTip_(kToolTipLook),
      systemRow_(
          ButtonRow::Look{kSystemGroup, kSystemButtonCuts},
          [this](uint32_t index) { return GetSystemButtonState(index); },
          [this](uint32_t) -> ILayer* { return buttons_.get(); }) {}

CInvestigationFrame::~CInvestigationFrame() {
  // The parts are reset by hand so that they go while the lock is held; left to the members' own
  // destruction, they would go after the lock had been released.
  ScreenRenderLock lock(*this);
  font_.reset();
  toolTipCanvas_.reset();
  buttons_.reset();
  base_.reset();
  sheet_.reset();
}

// --- Parts -------------------------------------------------------------------------------------

int CInvestigationFrame::CreateFrame(const char* failureMessageUtf8, platform::Point toolTipCanvas,
                                     const std::function<bool()>& makeOwnParts) {
  bool made = false;
  std::string missing;
  try {
    sheet_.reset(LoadPictureSprite(kSheetName, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
    base_.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, kBasePriority, ILayer::kTexture));
    buttons_.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, kButtonPriority, ILayer::kTexture));
    toolTipCanvas_.reset(CreateSprite(0, 0, toolTipCanvas.x, toolTipCanvas.y, CSprite::kNoPriority, ILayer::kTexture));
    // A font from an earlier Create is kept, while the sheet and the layers are made anew.
    if (!font_) font_ = Host().MakeFont(kFontCell);
    // The chain stops at the first part that is null, so makeOwnParts runs only when the sheet,
    // layers and font exist and may use them. An empty function counts as success.
    made = sheet_ && base_ && buttons_ && toolTipCanvas_ && font_ && (!makeOwnParts || makeOwnParts());
  } catch (const CExecException&) {
    made = false;
  } catch (const CString& archiveSays) {
    made = false;  // a member the archives do not hold: the player is told which
    missing = archiveSays.GetText();
  }
  if (!made) {
    // The screen's message is converted to Shift-JIS, but the archive's text is appended as it
    // came, on a line of its own. It is empty unless a CString was thrown.
    Host().ShowError(platform::Sjis(failureMessageUtf8) + (missing.empty() ? "" : "\n" + missing), 0);
    return 0;
  }
  systemRow_.SetSheet(sheet_.get(), {});
  toolTip_.Forget();
  return 1;
}

// --- The run -----------------------------------------------------------------------------------

int32_t CInvestigationFrame::ScriptValue(size_t n) const {
  // A missing store or an index past its end reads as 0. For the system row this means that saving
  // is not forbidden but no save exists, so the load buttons are greyed.
  const CScriptFlags* flags = context_.flags;
  return flags && n < flags->values.size() ? flags->values[n].integer : 0;
}

CScriptValue CInvestigationFrame::DoModal() {
  if (context_.flags) snapshot_ = *context_.flags;
  if (CGameParts* parts = context_.gameParts) {
    // The bit is written either way, so a permission left by an earlier screen cannot carry over
    // into a passage that forbids saving.
    if (ScriptValue(CScriptFlags::kValueNoSave) == 0) {
      parts->SetGameStatus(CGameParts::kCaptureAllowed);
    } else {
      parts->ClearGameStatus(CGameParts::kCaptureAllowed);
    }
  }
  // Read skip and auto advance stop here unless the player asked them to go on past a choice.
  const CSettings& settings = Settings();
  if (!settings.IsSkipContinueEnabled()) {
    settings.SetOneMes(false);
    if (context_.input) context_.input->SetSkipLatch(0);
  }
  if (!settings.IsAutoContinueEnabled()) settings.SetAutoRead(false);

  // On a normal finish End runs inside this function, after the loop, and the value returned is
  // result_ as it stands after End.
  return PutAwayOnLeave([this] {
    ModalLoop();
    End();
    return result_;
  });
}

void CInvestigationFrame::RestoreMessageRegisters() {
  CScriptFlags* flags = context_.flags;
  if (!flags || !snapshot_) return;
  // Only the listed registers go back, not the whole copy, so other script values changed while
  // the screen was open survive. Each index is checked against both the live store and the copy.
  for (const CScriptFlags::SystemValue n : kMessageRegisters) {
    if (n < flags->systemValues.size() && n < snapshot_->systemValues.size()) {
      flags->systemValues[n] = snapshot_->systemValues[n];
    }
  }
}

// The registers and the font cell are restored before the fade, which blocks. The permission to
// capture is withdrawn only after it, whether or not DoModal had granted it.
void CInvestigationFrame::End() {
  RestoreMessageRegisters();
  if (CGlyphFont* font = context_.document ? context_.document->GetFont(0) : nullptr) {
    font->SetSize(kMessageFontCell, kMessageFontCell);
  }
  CGameParts* parts = context_.gameParts;
  if (parts) parts->ClearGameStatus(CGameParts::kCaptured);
  PlayCloseAnimation();
  if (parts) parts->ClearGameStatus(CGameParts::kCaptureAllowed);
}

// --- Showing -----------------------------------------------------------------------------------

std::vector<CSprite*> CInvestigationFrame::ChoiceSprites(bool) { return {}; }

void CInvestigationFrame::SetLayersVisible(bool visible) {
  ScreenRenderLock lock(*this);
  for (CSprite* sprite : {static_cast<CSprite*>(base_.get()), static_cast<CSprite*>(buttons_.get())}) {
    if (sprite) sprite->SetVisible(visible ? 1 : 0);
  }
  // All choice sprites are switched here, those holding no choice included, whereas the fades take
  // only those that hold one. shown_ is left to the callers.
  for (CSprite* sprite : ChoiceSprites(false)) {
    if (sprite) sprite->SetVisible(visible ? 1 : 0);
  }
}

void CInvestigationFrame::Show() {
  SetLayersVisible(true);
  // RequestFrame would draw nothing here, because shown_ is still false when a hidden screen comes
  // back; the host is asked directly.
  if (Host().IsDrawingReady()) Host().Redraw();
  shown_ = true;
}

void CInvestigationFrame::Hide() {
  SetLayersVisible(false);
  if (Host().IsDrawingReady()) Host().Redraw();
  shown_ = false;
}

void CInvestigationFrame::RequestFrame() {
  if (shown_) Host().Redraw();
}

void CInvestigationFrame::FadeLayers(bool in) {
  ScreenAnimation animation(Host().GetTaskList());
  animation.Fade(base_.get(), in);
  animation.Fade(buttons_.get(), in);
  // Every sprite joins the same animation before Play, so the layers and the choices fade
  // together.
  for (CSprite* sprite : ChoiceSprites(true)) animation.Fade(sprite, in);
  animation.Play();
  animation.GetAnime().Finish();
}

void CInvestigationFrame::PlayOpenAnimation() {
  FadeLayers(true);
  shown_ = true;
}

void CInvestigationFrame::PlayCloseAnimation() {
  FadeLayers(false);
  shown_ = false;
}

// --- Items and the tool-tip line -----------------------------------------------------------------

std::string CInvestigationFrame::ToolTipOf(int32_t id) { return FindScreenText(kSystemButtonTips, id); }

bool CInvestigationFrame::ShowToolTip(int32_t id) {
  // No item gives an empty text, which clears the line.
  const std::string text = HitId::IsNone(id) ? std::string() : ToolTipOf(id);
  return toolTip_.Show(*this, font_.get(), toolTipCanvas_.get(), buttons_.get(), text);
}

void CInvestigationFrame::DrawItem(int32_t id, ItemState state, bool redraw) {
  // Returns before the tool-tip step, so drawing no item with redraw set does not clear the line;
  // ShowToolTip has to be called for that.
  if (HitId::IsNone(id)) return;
  if (const std::optional<uint32_t> index = systemRow_.IndexOf(id)) {
    systemRow_.Draw(*this, *index, state);
  } else {
    DrawOwnItem(id, state);
  }
  if (!redraw) return;
  ShowToolTip(id);
  RequestFrame();
}

// The frame between the two draws is what makes the pressed picture visible; WaitDecideRelease
// then holds it until the keys are let go. The caller acts on the choice after this returns.
void CInvestigationFrame::PressItem(int32_t id) {
  PlayDecideSound(kSoundChannel);
  DrawItem(id, ItemState::kPressed, false);
  RequestFrame();
  WaitDecideRelease();
  DrawItem(id, ItemState::kNormal, false);
  RequestFrame();
}

void CInvestigationFrame::DrawSystemRow() { systemRow_.DrawAll(*this, ItemState::kNormal); }

void CInvestigationFrame::DrawBands() {
  ScreenRenderLock lock(*this);
  for (const SheetCut& cut : kBandCuts) DrawSheetCut(*base_, *sheet_, cut, ColumnOf(ItemState::kNormal));
}

void CInvestigationFrame::Update() {
  // The items are drawn without a frame of their own, and the second callback asks for one after
  // the tool-tip, so a change of item reaches the screen whole.
  StepHover(
      hover_, HitTestCursor(), [this](int32_t id, ItemState state) { DrawItem(id, state, false); },
      [this](int32_t id) {
        ShowToolTip(id);
        RequestFrame();
      });
}

// --- The system row ------------------------------------------------------------------------------

ItemState CInvestigationFrame::GetSystemButtonState(uint32_t index) {
  // kValueNoSave closes all four save and load buttons, while kValueNoSaveOrLoad closes only the
  // full screens. With the first at 0, the second at 1 and a quick save present, Save and Load are
  // kOff but both quick buttons stay kNormal. The two configuration buttons reach the default case
  // and are never greyed.
  const bool noSave = ScriptValue(CScriptFlags::kValueNoSave) != 0;
  const bool savesClosed = noSave || ScriptValue(CScriptFlags::kValueNoSaveOrLoad) != 0;
  bool greyed = false;
  switch (index) {
    case kBacklog:
      greyed = !TestStatusBits(kStatusStoryRunning) || CountBacklogEntries() == 0;
      break;
    case kSave:
      greyed = savesClosed;
      break;
    case kLoad:
      greyed = savesClosed || ScriptValue(CScriptFlags::kValueSaveExists) == 0;
      break;
    case kQuickSave:
      greyed = noSave;
      break;
    case kQuickLoad:
      greyed = noSave || ScriptValue(CScriptFlags::kValueQuickSaveExists) == 0;
      break;
    case kNotebook:
      greyed = GetFlagByte(kNotebookFlag) == 0;
      break;
    default:
      break;
  }
  return greyed ? ItemState::kOff : ItemState::kNormal;
}

void CInvestigationFrame::PlaySystemButtonSound(uint32_t index) {
  if (index != kQuickSave && index != kQuickLoad) {
    PlayDecideSound(kSoundChannel);
    return;
  }
  if (context_.sound)
    context_.sound->PlayEffect(index == kQuickSave ? kQuickSaveSound : kQuickLoadSound, kSoundChannel);
}

void CInvestigationFrame::DecideSystemButton(uint32_t index) {
  const bool pressed = systemRow_.Press(*this, index, [this, index] {
    PlaySystemButtonSound(index);
    RequestFrame();  // the pressed button shows while the keys are held
  });
  if (!pressed) return;
  // The button is put back before its action runs, because the action may open another screen or
  // leave by a thrown control code, and then nothing after it would run.
  DrawItem(SystemButtonId(index), ItemState::kNormal, false);
  RequestFrame();
  RunSystemAction(index);
  WaitDecideRelease();
}

void CInvestigationFrame::RunSystemAction(uint32_t index) {
  CGameParts* parts = context_.gameParts;
  if (!parts) return;
  switch (index) {
    case kConfiguration:
      parts->RunSystemMenu(CGameParts::kPageConfiguration);
      break;
    case kSoundConfiguration:
      parts->RunSystemMenu(CGameParts::kPageSoundConfiguration);
      break;
    case kBacklog:
      parts->OpenBacklog();
      break;
    case kSave:
      parts->OpenSave();
      break;
    case kLoad:
      parts->OpenLoad();
      break;
    case kQuickSave:
    case kQuickLoad: {
      // The save's thumbnail is the screen as it is now.
      parts->ClearGameStatus(CGameParts::kCaptured);
      parts->CaptureScreen();
      ISaveScreen* save = parts->GetSaveScreen();
      if (!save) break;
      if (index == kQuickLoad) {
        save->QuickLoad();  // a load that happens leaves through a control code
        break;
      }
      save->QuickSave(1);
      // The quick save may be loaded from now on.
      DrawItem(SystemButtonId(kQuickLoad), ItemState::kNormal, false);
      RequestFrame();
      break;
    }
    case kNotebook:
      parts->RunSystemMenu(CGameParts::kPageNotebook);
      break;
    default:
      break;
  }
}

// --- Decide and cancel -------------------------------------------------------------------------

void CInvestigationFrame::OnDecide() {
  const int32_t current = hover_.Current();
  if (!shown_) {
    // The decide only brings the screen back.
    Show();
    // With the remembered item dropped, the next Update treats whatever lies under the pointer as
    // new and draws it lit with its tool-tip.
    hover_.Forget();
  } else if (!HitId::IsNone(current)) {
    if (const std::optional<uint32_t> index = systemRow_.IndexOf(current)) {
      DecideSystemButton(*index);
    } else {
      DecideOwnItem(current);
    }
  }
  WaitDecideRelease();
}

void CInvestigationFrame::OnCancel() {
  if (!shown_) {
    Show();
  } else {
    // The button must be up before a question or menu opens, or the same press could be taken
    // there as well.
    WaitCancelRelease();
    const int32_t noSave = ScriptValue(CScriptFlags::kValueNoSave);
    if (noSave == kNoSaveAsksToReturn) {
      CancelInNoSavePassage();
    } else if (noSave == 0) {
      RunRightClickRule(context_, *this);
    }
  }
  WaitCancelRelease();
}

void CInvestigationFrame::CancelInNoSavePassage() {
  if (!context_.gameParts) return;
  try {
    context_.gameParts->ConfirmReturnToTitle(kReturnToSceneReplay, 0);
  } catch (const tagDOCUMENT_CODE& code) {
    // Only this code is absorbed, turning the exit into an ordinary end of the loop with result
    // -1; other codes travel on to DoModal's caller after End. If the call returns without
    // throwing, the screen stays open.
    if (code.code != tagDOCUMENT_CODE::kNewMainScript) throw;
    // The player confirmed: the screen ends and the script goes where the return leads.
    result_ = CScriptValue(-1);
    running_ = 0;
  }
}

void CInvestigationFrame::HideByRightClick() {
  PlayCancelSound(kSoundChannel);
  // The line is cleared before the layers are hidden, so no old tool-tip is on the button layer
  // when Show brings it back.
  ShowToolTip(HitId::kNone);
  Hide();
}

// --- Arrow keys ----------------------------------------------------------------------------------

std::optional<int32_t> CInvestigationFrame::AlongSystemRow(Arrow arrow, int32_t from, bool extraOffered) {
  constexpr int32_t kLastButton = SystemButtonId(kNotebook);
  if (from == kExtraButton) {
    return arrow == Arrow::kLeft ? std::optional<int32_t>(kLastButton) : std::nullopt;
  }
  const HitId hit = HitId::Of(from);
  if (HitId::IsNone(from) || hit.group != kSystemGroup || hit.index >= kSystemButtons) return std::nullopt;
  // Neighbouring buttons have consecutive ids, so a step is plus or minus 1. Left from button 0
  // fails this test and ends at the next line with no target; Right from button 7 passes on to the
  // further button, if offered.
  if (arrow == Arrow::kLeft && hit.index > 0) return from - 1;
  if (arrow != Arrow::kRight) return std::nullopt;
  if (from < kLastButton) return from + 1;
  // The further button ends the row only where the screen offers it.
  return extraOffered ? std::optional<int32_t>(kExtraButton) : std::nullopt;
}

std::optional<int32_t> CInvestigationFrame::ArrowTarget(Arrow arrow, int32_t from) {
  return AlongSystemRow(arrow, from, OffersExtraButton());
}

void CInvestigationFrame::OnArrow(Arrow arrow) {
  const int32_t current = hover_.Current();
  if (HitId::IsNone(current)) {
    // The keys start at the first choice; on a screen whose areas have none (the exploration,
    // whose places are the map's, or an empty list of actions) at the system row, so that a
    // player without a mouse can always begin.
    const int32_t firstChoice = HitId{kChoiceGroup, 0}.Value();
    const bool hasFirstChoice = hitAreas_.Find(static_cast<uint32_t>(firstChoice)) != nullptr;
    MovePointerToArea(hasFirstChoice ? firstChoice : SystemButtonId(kConfiguration));
  } else if (const std::optional<int32_t> target = ArrowTarget(arrow, current)) {
    MovePointerToArea(*target);
  }
  // The arrow has only moved the pointer; this hit test makes the item there current and lights
  // it. The wait that follows limits one key press to one step.
  Update();
  WaitKeyRelease(ScanCodeOf(arrow));
}
