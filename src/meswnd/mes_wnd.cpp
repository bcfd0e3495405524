/*
 * Runs the wait on one message at a time: WaitClick enters the modal loop, Begin sets up the page,
 * Update works frame by frame, and End puts the prompt and face sequence away. The script has
 * already drawn the text on a page layer, and the window uncovers it by copying from there to its
 * own text sprite. Button clicks, keys, wheel, auto mode and both kinds of skipping meet in
 * OnDecide, which alone decides whether the page is left and whether its text is kept. The state
 * carried between messages is the pen positions, revealIndex_ and clearOnOpen_. The sprites must
 * exist before the window is placed, opened or hidden, so WaitClick makes them first and the other
 * entry points test partsMade_ or the sprite.
 */
#include "meswnd/mes_wnd.h"

#include <algorithm>
#include <string>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "graphics/glyph_font.h"
#include "graphics/layer.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "meswnd/arrow_keys.h"
#include "meswnd/mes_wnd_look.h"
#include "meswnd/normal_select.h"
#include "meswnd/scene_skip.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "script/history.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "script/text_run.h"
#include "ui/screen_animation.h"

namespace {

using namespace mes_button;

constexpr int kTextureLayer = 2;
constexpr uint32_t kWindowPriority = 36;
constexpr uint32_t kTextPriority = 38;
constexpr uint32_t kPromptPriority = 40;
constexpr int32_t kNameFontSize = 28;
constexpr uint32_t kStatusNoSkipKeys = 0x4000;
// Both bits are off while RedrawLastLog draws the name; the whole status value is put back
// afterwards.
constexpr uint32_t kStatusHistoryBits = CScriptFlags::kStatusRecording | CScriptFlags::kStatusEntryOpen;
constexpr size_t kValueReturnToTitle = 55;
constexpr size_t kValueAutoIgnoresBackground = 71;

// Save, load, quick save, quick load and backlog: a click on them while the text is still coming
// only completes the page.
bool CompletesPage(int32_t hovered) {
  // A negative id stands for something other than a button and also completes the page. Buttons
  // missing from this list, such as kConfiguration, act at once even while the text is coming.
  return hovered < 0 || hovered == kSave || hovered == kLoad || hovered == kQuickSave || hovered == kQuickLoad ||
         hovered == kBacklog;
}

}  // namespace

CMesWnd::CMesWnd(const ScreenContext& context) : CMesButton(context, true), prompt_(Host()) {
  // Without game parts, face_ stays null, which is why its users here test it first.
  if (context.gameParts) face_ = context.gameParts->MakeEmoteFace();
}

CMesWnd::~CMesWnd() { ReleaseParts(); }

// --- Parts -------------------------------------------------------------------------------------

int32_t CMesWnd::CreateParts() { return EnsureParts() ? 1 : 0; }

// Makes everything or nothing, so a later call can try again after a failure. The base's parts
// come first because the prompt and the window colour are drawn from their shared sheet.
bool CMesWnd::EnsureParts() {
  if (partsMade_) return true;
  if (CMesButton::CreateParts() == 0) return false;
  promptSprite_.reset(CreateSprite(kPromptX, mes_wnd_look::kPromptBelowTop, CPronptAnm::kFrameSize,
                                   CPronptAnm::kFrameSize, kPromptPriority, kTextureLayer));
  windowSprite_.reset(CreateSprite(0, 0, mes_wnd_look::kWidth, mes_wnd_look::kHeight, kWindowPriority, kTextureLayer));
  textSprite_.reset(CreateSprite(0, 0, mes_wnd_look::kWidth, mes_wnd_look::kHeight, kTextPriority, kTextureLayer));
  // One missing sprite undoes the other two and the base's parts. partsMade_ is still false here,
  // so ReleaseParts would return without freeing them.
  if (!promptSprite_ || !windowSprite_ || !textSprite_) {
    promptSprite_.reset();
    windowSprite_.reset();
    textSprite_.reset();
    CMesButton::ReleaseParts();
    Host().ShowScriptError(platform::Sjis("メッセージウィンドウのスプライトを作成できません"));
    return false;
  }
  for (CSpriteLayer* sprite : {promptSprite_.get(), windowSprite_.get(), textSprite_.get()}) sprite->SetVisible(0);
  prompt_.SetSprites(Parts().sheet.get(), promptSprite_.get());
  promptAnime_ = std::make_unique<CSpriteAnime>();
  // The animation gets a bare pointer while the window keeps ownership, so ReleaseParts destroys
  // the animation before the sprite.
  promptAnime_->AddSprite(promptSprite_.get());
  promptAnime_->SetTaskList(Host().GetTaskList());
  nameFont_ = Host().MakeFont(kNameFontSize);
  // Set before the colour is applied: ApplyWindowColor returns at once while this is false, and
  // the window would stay unpainted.
  partsMade_ = true;
  ApplyWindowColor();
  return true;
}

void CMesWnd::ShowNotebookHint() {
  if (EnsureParts()) CMesButton::ShowNotebookHint();
}

void CMesWnd::ReleaseParts() {
  if (!partsMade_) return;
  promptAnime_.reset();
  windowSprite_.reset();
  textSprite_.reset();
  promptSprite_.reset();
  nameFont_.reset();
  partsMade_ = false;
  CMesButton::ReleaseParts();
}

void CMesWnd::RefreshWindow() {
  if (windowSprite_) windowSprite_->Refresh();
}

// --- Appearance --------------------------------------------------------------------------------

void CMesWnd::ApplyWindowColor() {
  // Before the parts are made there is nothing to paint; making them paints the colour.
  if (!partsMade_) return;
  {
    // The lock covers just the painting; the inner block ends it before the refresh asks for a
    // frame.
    ScreenRenderLock lock(*this);
    mes_wnd_look::PaintWindowColour(*windowSprite_, *Parts().sheet, mes_wnd_look::ReadWindowColour(Settings()));
  }
  RefreshWindow();
}

void CMesWnd::ClearTextLayer() {
  if (!textSprite_) return;
  ScreenRenderLock lock(*this);
  textSprite_->FillRect(0, 0, mes_wnd_look::kWidth, textSprite_->GetHeight(), 0, 1);
}

void CMesWnd::ResetWindow() {
  // While scenes are skipped, pens, page and reveal position all stay as they are.
  if (Settings().IsSceneSkip()) return;
  // The text area is 280 to 1120 across and 66 to 202 down, so 840 by 136. The script's pen and
  // the reveal's start must both return to its top left corner, or the copying would begin away
  // from where the next text is drawn.
  SetSystemValue(CScriptFlags::kTextLeft, kTextLeft);
  SetSystemValue(CScriptFlags::kTextTop, kTextTop);
  SetSystemValue(CScriptFlags::kTextRight, kTextRight);
  SetSystemValue(CScriptFlags::kTextBottom, kTextBottom);
  SetSystemValue(CScriptFlags::kPenX, kTextLeft);
  SetSystemValue(CScriptFlags::kPenY, kTextTop);
  SetSystemValue(CScriptFlags::kTextLayer, kPageLayer);
  nextStartPenX_ = kTextLeft;
  nextStartPenY_ = kTextTop;
  // Minus one marks a fresh page; Begin turns it into index 0.
  revealIndex_ = -1;
  if (CSpriteLayer* page = FindMessageLayer()) {
    ScreenRenderLock lock(*this);
    page->FillRect(0, 0, mes_wnd_look::kWidth, mes_wnd_look::kHeight, 0, 1);
  }
  Parts().barOpen = Settings().GetMesWndOpen();
}

void CMesWnd::PlaceWindow(int32_t top) {
  // Needs the parts made, since the sprites are used without a test. It neither saves the position
  // in the settings nor moves the hit areas; DragStep does both for a drag.
  windowTop_ = top;
  windowSprite_->SetPosition(0, top);
  textSprite_->SetPosition(0, top);
  if (CSpriteLayer* hide = Parts().buttons[kHideWindow].get()) {
    hide->SetPosition(kHideX, top + mes_wnd_look::kHideButtonBelowTop);
  }
  promptSprite_->SetPosition(kPromptX, top + mes_wnd_look::kPromptBelowTop);
}

void CMesWnd::ShowWindowAnimated(bool animated) {
  ScreenAnimation animation(Host().GetTaskList());
  PlayOpenAnimation(animation, animated);
}

bool CMesWnd::PlayOpenAnimation(ScreenAnimation& animation, bool animated) {
  // Opening an open window does nothing, so callers can ask for it after a menu without knowing
  // whether the window was hidden.
  if (Settings().IsSceneSkip() || shown_ != 0 || !partsMade_) return false;
  PlaceWindow(Settings().GetMesWndPos());
  CSpriteLayer* hide = Parts().buttons[kHideWindow].get();
  for (CSpriteLayer* sprite : {windowSprite_.get(), textSprite_.get(), hide}) {
    if (animated) {
      animation.Fade(sprite, true);
    } else {
      sprite->SetAlpha(255);
      sprite->SetVisible(1);
    }
  }
  if (face_ && animated) face_->Appear();
  if (face_ && !animated) face_->ShowAtOnce();
  // Opened at once, the bar stays as it is. The menu button left with the window comes back
  // with it, with the bar when the bar was open.
  if (animated && keepButtons_ == 0) {
    // The buttons are drawn before they slide in, so that they arrive showing the current modes.
    DrawAllButtons(false);
    if (Parts().barOpen == 1) {
      QueueBarSlide(animation, true, false, false);
    } else {
      QueueMenuSlide(animation, true);
    }
  } else if (!animated) {
    CSpriteLayer* menu = Parts().buttons[kMenu].get();
    menu->SetPosition(kMenuX, kRowY);
    menu->SetVisible(1);
  }
  // The caller may have queued steps of its own, so the animation is judged by its sprites. Opened
  // at once with nothing queued, the window is shown although the result is false.
  const bool played = !animation.GetAnime().GetSprites().empty();
  if (played) animation.Play();
  // Hide takes the prompt's sprite away but leaves promptShown_ set. That is how a reopened window
  // knows the page was already waiting, and the prompt starts again from its beginning.
  if (promptShown_ != 0) {
    promptShown_ = 0;
    StartPrompt();
  }
  shown_ = 1;
  return played;
}

void CMesWnd::Hide() {
  if (shown_ == 0 || !partsMade_) return;
  // The page is completed first, so the fade takes a whole text away and the reveal does not run
  // on behind a hidden window.
  if (revealing_ != 0) ShowWholePage(true);
  promptSprite_->SetVisible(0);
  PlaceWindow(Settings().GetMesWndPos());
  if (face_) face_->Hide();
  ScreenAnimation animation(Host().GetTaskList());
  for (CSpriteLayer* sprite : {windowSprite_.get(), textSprite_.get(), Parts().buttons[kHideWindow].get()}) {
    animation.Fade(sprite, false);
  }
  // The menu button goes too: a hidden window leaves the picture bare.
  if (keepButtons_ == 0) QueueBarSlide(animation, false, false, true);
  animation.Play();
  shown_ = 0;
  RefreshWindow();
}

void CMesWnd::HideWindowNow() {
  if (!partsMade_) return;
  for (CSpriteLayer* sprite : {Parts().buttons[kHideWindow].get(), textSprite_.get(), windowSprite_.get()}) {
    sprite->SetVisible(0);
  }
  for (int32_t id = 0; id <= kMenu; ++id) {
    CSpriteLayer* button = Parts().buttons[static_cast<size_t>(id)].get();
    button->SetVisible(0);
    // The buttons are also moved to the closed row, and the bar's state and hit list follow below,
    // so that a later opening starts from a closed bar. The player's saved bar setting is not
    // touched.
    button->SetPosition(button->GetPosition().x, kClosedY);
  }
  Parts().barOpen = 0;
  Parts().current = Parts().ClosedBarList();
  shown_ = 0;
  RefreshWindow();
}

// --- The click wait ----------------------------------------------------------------------------

CScriptValue CMesWnd::WaitClick(const CScriptValue& messageId, const CScriptValue& argument) {
  // Without parts there is nothing to wait on, so the script gets 0 at once and goes on;
  // EnsureParts tries again at the next message.
  if (!EnsureParts()) return CScriptValue(0);
  // Clicks queued before this message are dropped, or they would turn a page the player has not
  // seen.
  ResetClicks();
  if (context_.gameParts) {
    if (!IsForcedRead()) {
      context_.gameParts->SetGameStatus(CGameParts::kCaptureAllowed);
    } else {
      context_.gameParts->ClearGameStatus(CGameParts::kCaptureAllowed);
    }
  }
  // Set before the loop, because Begin's skip tests and End's read mark both ask about the current
  // message.
  SetCurrentMessageId(messageId.integer);
  // With 1 the text stays and the next message continues after it, with 2 the page leaves by
  // itself once it is whole and its voice has ended, and otherwise leaving it resets the window.
  waitMode_ = argument.integer;
  result_ = CScriptValue(0);
  skipStopped_ = 0;
  running_ = 1;
  // Recording is off during the wait and is turned on again on both ways out, the normal return
  // and the exception.
  ClearStatusBits(CScriptFlags::kStatusRecording);
  try {
    ModalLoop();
  } catch (const tagDOCUMENT_CODE&) {
    // A load or a return to the title from the bar: the story goes on elsewhere. The window is
    // put away as after a click, or its prompt would stay over that story; the message was left
    // before its end, so it is not marked read (the skip-stopped flag's meaning).
    SetStatusBits(CScriptFlags::kStatusRecording);
    skipStopped_ = 1;
    End();
    throw;
  }
  SetStatusBits(CScriptFlags::kStatusRecording);
  End();
  // The script goes on from here without taking input first: an end-to-end test that presses now
  // reaches what follows the page, not the page (a page that goes on by itself may still wait
  // for its voice after its text is whole).
  Host().NoteState("message-left");
  return result_;
}

bool CMesWnd::SkipInstant() {
  // Read-skip needs a message already read and ignores the no-skip bit. The skip latch also passes
  // unread messages, but that bit holds it back.
  if (ReadSkipHere()) return true;
  return IsSkipLatchOn() && !TestStatusBits(kStatusNoSkipKeys);
}

void CMesWnd::Begin() {
  if (Settings().IsSceneSkip()) {
    if (IsCurrentMessageRead()) {
      // A read message is passed without being opened. skipStopped_ is still 0, so End marks it
      // read as usual.
      running_ = 0;
      return;
    }
    // The first unread message restarts the game from a temporary save taken here; when that
    // save cannot be made, skipping has stopped and the message is shown.
    skipStopped_ = 1;
    scene_skip::EndAtUnreadMessage(context_);
  }
  running_ = 1;
  promptShown_ = 0;
  dragging_ = 0;
  hover_.Forget();
  windowTop_ = Settings().GetMesWndPos();
  Parts().readSkipFlag = Settings().IsOneMes() ? 1 : 0;
  autoTime_ = 0;
  Parts().voiceStarted = 0;
  autoFlag_ = Settings().IsAutoRead() ? 1 : 0;
  // The pen as the script left it is kept, because OnDecide puts it back when the next message
  // continues this page.
  startPenX_ = SystemValue(CScriptFlags::kPenX);
  startPenY_ = SystemValue(CScriptFlags::kPenY);
  // Cleared before RedrawLastLog, which copies the speaker's name onto the same sprite and would
  // otherwise lose it.
  if (clearOnOpen_ != 0) ClearTextLayer();
  DrawAllButtons(false);
  voiceTested_ = VoiceTest(0);
  RedrawLastLog();
  if (context_.input) context_.input->SetReadSkipLatch(0);

  // The newest message; a history without one shows an empty page.
  text_.clear();
  CHistoryBuffer* history = context_.engine ? context_.engine->GetHistory() : nullptr;
  const int32_t count = history ? history->CountRecorded() : 0;
  const CHistoryEntry* entry = count > 0 ? history->GetEntry(count - 1) : nullptr;
  if (entry) text_ = entry->text;
  // A page after a reset starts at 0, while a continued one keeps the index OnDecide left and
  // reveals just what follows.
  if (revealIndex_ < 0) revealIndex_ = 0;

  if (SkipInstant()) {
    if (ReadSkipHere()) {
      if (context_.input) context_.input->SetReadSkipLatch(1);
    } else {
      SetSkipLatch(true);
    }
    // ShowWholePage returns at once unless a reveal is running, so the flag is raised even though
    // nothing will be revealed step by step. The text is copied before the opening, so the window
    // fades in with it, and no prompt is started.
    revealing_ = 1;
    ShowWholePage(false);
    ShowWindowAnimated(true);
  } else {
    WaitDecideRelease();
    WaitCancelRelease();
    Parts().voiceStarted = voiceTested_ ? 1 : 0;
    // Auto mode's time grows with the text still to come: 60 bytes from index 39 leave 60 - 39 - 1
    // = 20. The result is held at 0 or above for an empty text, which would give -1.
    const int32_t remaining = static_cast<int32_t>(text_.size()) - revealIndex_ - 1;
    // Counted from the release: a button still held from the page before holds the page too.
    autoTime_ = Host().GetTime() + static_cast<uint32_t>(message_timing::AutoAdvanceDelay(
                                       std::max(remaining, 0), Settings().GetAutoMesSpeed()));
    revealing_ = 1;
    const int32_t speed = Settings().GetMesWndSpeed();
    reveal_.Start(text_, revealIndex_, nextStartPenX_, nextStartPenY_, message_timing::CharacterDelay(speed),
                  Settings().IsPunctuationWait(), Host().GetTime());
    ShowWindowAnimated(true);
    // At speed 100, or with the text speed switched off, the page is completed as soon as the
    // window is open, and the prompt comes with it.
    if (speed == 100 || !Settings().IsShowSpeedEnabled()) ShowWholePage(true);
    // The expression sequence is timed from here, with the voice.
    if (IFaceVoice* sequence = FaceVoice()) sequence->OnMessageOpen();
    // The prompt says the page waits for the click: it comes with the whole page (ShowWholePage),
    // with its voice look while the voice still plays, never while the text still comes.
    ReplayVoice();
  }
  if (entry && !entry->code.empty()) attachedResults_ = AttachScriptWithArg(entry->code);
  readSkipTime_ = Host().GetTime() + static_cast<uint32_t>(message_timing::ReadSkipDelay(Settings().GetOneMesSpeed()));
  // Asked again, since opening the window and attaching the script take time in which the skip
  // state can change.
  if (SkipInstant()) clickedMode_ = 1;
  keepButtons_ = 0;
}

void CMesWnd::End() {
  // A message that was interrupted, or at which scene skipping stopped, stays unread.
  if (skipStopped_ == 0) MarkCurrentMessageRead();
  HideHint();
  if (promptAnime_) promptAnime_->Finish();
  // Hidden with a frame asked for: a script that goes on without drawing (a page that continues
  // by itself) would otherwise keep showing the prompt.
  if (promptSprite_) promptSprite_->Hide();
  promptShown_ = 0;
  // The sequence belonged to this message.
  if (IFaceVoice* sequence = FaceVoice()) sequence->Stop();
  if (context_.gameParts) context_.gameParts->ClearGameStatus(CGameParts::kCaptured | CGameParts::kCaptureAllowed);
}

IFaceVoice* CMesWnd::FaceVoice() { return context_.gameParts ? context_.gameParts->GetFaceVoice() : nullptr; }

IEmoteCharacters* CMesWnd::EmoteStage() {
  return context_.gameParts ? context_.gameParts->GetEmoteCharacters() : nullptr;
}

// --- Reveal ------------------------------------------------------------------------------------

void CMesWnd::ShowWholePage(bool startPrompt) {
  // Does nothing unless a reveal is running, so callers need not test first, and a page is
  // reported whole once per reveal.
  if (revealing_ == 0) return;
  if (CSpriteLayer* page = FindMessageLayer()) {
    ScreenRenderLock lock(*this);
    textSprite_->Copy(0, 0, mes_wnd_look::kWidth, textSprite_->GetHeight(), page, 0, 0, 1);
  }
  textSprite_->Refresh();
  revealing_ = 0;
  // The index ends at the text's size, which OnDecide relies on when the next message continues
  // this page.
  revealIndex_ = static_cast<int32_t>(text_.size());
  if (startPrompt && promptShown_ == 0) StartPrompt();
  // The end-to-end tests turn a page once its text is whole: a click before would complete it.
  // The page's read-already id tells which page it is, for a test that waits past pages that
  // go on by themselves.
  Host().NoteState("message-whole", std::to_string(GetCurrentMessageId()));
}

void CMesWnd::RevealNextChar() {
  CSpriteLayer* page = FindMessageLayer();
  if (!page) {
    // Nothing to copy from: the page counts as shown.
    revealing_ = 0;
    return;
  }
  // The layout is read from the script's values at every step, so the copying follows the same
  // area and cell size as the script's drawing.
  const RevealLayout layout = {SystemValue(CScriptFlags::kCellWidth), SystemValue(CScriptFlags::kLineHeight),
                               SystemValue(CScriptFlags::kTextLeft),  SystemValue(CScriptFlags::kTextTop),
                               SystemValue(CScriptFlags::kTextRight), SystemValue(CScriptFlags::kTextBottom)};
  MessageReveal::StepResult result;
  {
    ScreenRenderLock lock(*this);
    result = reveal_.Step(layout, *page, *textSprite_, Host().GetTime());
  }
  // Taken over before the result is looked at, so that revealIndex_ matches the sprite after each
  // step; a finished step then sets it to the text's size.
  revealIndex_ = reveal_.GetIndex();
  if (result == MessageReveal::StepResult::kCopied) textSprite_->Refresh();
  if (result == MessageReveal::StepResult::kFinished) ShowWholePage(true);
}

int32_t CMesWnd::PromptLook() { return IsVoicePlaying(0) && voiceState_ != 0 ? 0 : 1; }

void CMesWnd::StartPrompt() {
  if (!promptSprite_) return;
  prompt_.Restart(PromptLook());
  // The old steps go first, or each restart would add two more. The first new step plays the
  // prompt's frames and the second jumps back to step 0, so the prompt repeats until it is
  // stopped.
  promptSprite_->ClearSteps();
  CSpriteStep frames(CPronptAnm::kStepTicks);
  frames.kind = CSpriteStep::kSubAnime;
  frames.subAnime = &prompt_;
  CSpriteStep again(1);
  again.kind = CSpriteStep::kJump;
  again.jumpCondition = CSpriteStep::kJumpAlways;
  again.jumpTarget = 0;
  promptSprite_->AddStep(frames);
  promptSprite_->AddStep(again);
  promptSprite_->SetVisible(1);
  promptAnime_->Play(0, 0, 15, 0);
  promptShown_ = 1;
}

void CMesWnd::RedrawLastLog() {
  CHistoryBuffer* history = context_.engine ? context_.engine->GetHistory() : nullptr;
  const int32_t count = history ? history->CountRecorded() : 0;
  const CHistoryEntry* entry = count > 0 ? history->GetEntry(count - 1) : nullptr;
  // A message without a speaker leaves the text sprite alone.
  if (!entry || entry->name.empty() || !context_.flags || !textSprite_) return;
  CSpriteLayer* page = FindMessageLayer();
  if (!page) return;
  // A full copy, because drawing the name borrows the script's text area. The area, the pen and
  // the status are put back below; otherwise the script's next text would be laid out in the
  // name's frame.
  const ScriptValues saved = context_.flags->systemValues;
  ClearStatusBits(kStatusHistoryBits);
  SetSystemValue(CScriptFlags::kTextLeft, kTextLeft);
  SetSystemValue(CScriptFlags::kTextTop, 30);
  SetSystemValue(CScriptFlags::kTextRight, kTextRight);
  SetSystemValue(CScriptFlags::kTextBottom, 166);
  TextRun run;
  run.text = entry->name;
  run.penX = kTextLeft;
  run.penY = 30;
  // Half the font size, so 14 for the 28 pixel name font.
  run.advance = kNameFontSize / 2;
  run.lineHeight = kNameFontSize;
  run.colour = static_cast<uint32_t>(SystemValue(CScriptFlags::kTextColour));
  run.edgeColour = static_cast<uint32_t>(SystemValue(CScriptFlags::kEdgeColour));
  run.frameLeft = kTextLeft;
  run.frameTop = 30;
  run.frameRight = kTextRight;
  run.frameBottom = 166;
  run.target = page;
  {
    ScreenRenderLock lock(*this);
    DrawTextRun(run, nameFont_.get(), nullptr);
  }
  for (size_t n = CScriptFlags::kTextLeft; n <= CScriptFlags::kPenY; ++n) context_.flags->systemValues[n] = saved[n];
  context_.flags->systemValues[CScriptFlags::kStatus] = saved[CScriptFlags::kStatus];
  {
    ScreenRenderLock lock(*this);
    // Copies the strip from y 30 to 60 and from x 280 to 1120 (840 wide). The name is 28 high and
    // the message starts at 66, so the strip holds the name and none of the unrevealed text.
    textSprite_->Copy(kTextLeft, 30, 840, 30, page, kTextLeft, 30, 1);
  }
  textSprite_->Refresh();
}

// --- Frames ------------------------------------------------------------------------------------

void CMesWnd::Update() {
  if (revealing_ != 0) RevealNextChar();
  const uint8_t autoNow = Settings().IsAutoRead() ? 1 : 0;
  // The setting can change outside this class, so the window compares it with its own copy once a
  // frame. A change completes the page and gives it its prompt.
  if (autoNow != autoFlag_) {
    autoFlag_ = autoNow;
    DrawAllButtons(false);
    hover_.Set(kAdvance);
    ShowWholePage(true);
  }
  const uint8_t readSkipNow = Settings().IsOneMes() ? 1 : 0;
  // Turning read-skip on or off this way also leaves the page, hence no prompt. StopReadSkip
  // changes the setting and the flag together, so a click that only stops skipping does not come
  // through here.
  if (readSkipNow != Parts().readSkipFlag) {
    Parts().readSkipFlag = readSkipNow;
    OpenBar(false);
    DrawAllButtons(false);
    Settings().SetMesWndOpen(1);
    hover_.Set(kAdvance);
    ShowWholePage(false);
    OnDecide();
    return;
  }
  if (dragging_ != 0 && DragStep()) return;
  // Auto mode rests while either skip is active or the window is hidden, so the story does not
  // move on behind a bare picture.
  if (autoFlag_ != 0 && !IsSkipLatchOn() && !ReadSkipHere() && shown_ != 0 && AutoAdvance()) return;
  if (autoFlag_ == 0 || IsSkipLatchOn() || ReadSkipHere()) LoopVoice();
  // Waits for both the voice and the whole text, so a short voice cannot cut the text off.
  if (waitMode_ == 2 && !IsVoicePlaying(0) && revealing_ == 0) {
    Advance();
    return;
  }
  // Restarted only when the look changes, as when the voice ends; restarting it in every frame
  // would hold it at its first picture.
  if (promptShown_ != 0 && PromptLook() != prompt_.GetLook()) prompt_.Restart(PromptLook());
  TrackHover(false);
}

bool CMesWnd::AutoAdvance() {
  const bool timeCame = platform::Elapsed(Host().GetTime(), autoTime_) >= 0;
  // With a voice, its end decides, and the time counts only if the player asked for that too.
  // Channels 1 and 2 also hold the page while script value 71 is 0. Without a voice, the text must
  // be whole and the time reached.
  if (Parts().voiceStarted != 0) {
    if (IsVoicePlaying(0)) return false;
    const bool background = ScriptValue(kValueAutoIgnoresBackground) == 0 && (IsVoicePlaying(1) || IsVoicePlaying(2));
    if (background) return false;
    if (Settings().IsAutoVoiceWait() && !timeCame) return false;
  } else if (revealing_ != 0 || !timeCame) {
    return false;
  }
  Advance();
  return true;
}

void CMesWnd::LoopVoice() {
  if (voiceState_ == 0) return;
  const bool looping = Settings().IsVoiceLoop();
  // The lookup works on a copy, so the name played again below stays the one the message gave.
  std::string playable = voiceName_;
  const bool stillPlayable = !Settings().GetPlayableVoiceName(playable).empty();
  if (!looping || ReadSkipHere()) {
    // The speaker's voice was switched off meanwhile: the sequence timed to it is applied at once.
    if (!stillPlayable) {
      if (IFaceVoice* sequence = FaceVoice()) sequence->OnMessageUpdate();
      StopVoice(0, true);
    }
    return;
  }
  if (!IsVoicePlaying(0) && stillPlayable && GetButton(CInput::kCtrl) == 0 && context_.voice) {
    context_.voice->Play(voiceName_, 0);
    if (IEmoteCharacters* stage = EmoteStage()) stage->StartLipSync();
  }
}

void CMesWnd::PlayVoice(int32_t channel) {
  CMesButton::PlayVoice(channel);
  // Lips move only for a voice that can be heard: with no voice, or with Ctrl held, the mouths
  // stay shut.
  if (voiceState_ == 0 || GetButton(CInput::kCtrl) != 0 || !context_.voice) return;
  if (IEmoteCharacters* stage = EmoteStage()) stage->StartLipSync();
  if (face_) face_->StartLipSync();
}

void CMesWnd::StopVoice(int32_t channel, bool force) {
  CMesButton::StopVoice(channel, force);
  // Only a voice that stopped closes the mouths; a forgotten name leaves the voice playing.
  if (!context_.voice || (!force && !Settings().IsVoiceClickEnd())) return;
  if (IEmoteCharacters* stage = EmoteStage()) stage->StopLipSync();
  if (face_) face_->StopLipSync();
}

std::optional<uint32_t> CMesWnd::GetNextDeadline() {
  std::optional<uint32_t> deadline = CMesButton::GetNextDeadline();
  const auto earliest = [&deadline](uint32_t moment) {
    // Compares by elapsed time instead of by size: with a deadline of 1200 a moment of 1000 gives
    // a negative result and replaces it, while 1500 does not.
    if (!deadline || platform::Elapsed(moment, *deadline) < 0) deadline = moment;
  };
  if (revealing_ != 0) earliest(reveal_.NextTime());
  if (autoFlag_ != 0 && shown_ != 0) earliest(autoTime_);
  // A voice that ends wakes the window's wait by itself (its stop wakes the main thread).
  return deadline;
}

void CMesWnd::Advance() {
  // Names the advance explicitly, so that the decide does not press a button the pointer happens
  // to rest on.
  hover_.Set(kAdvance);
  OnDecide();
}

// --- Input -------------------------------------------------------------------------------------

void CMesWnd::StopReadSkip() {
  // The setting and the window's flag change together; with the setting alone, Update would see a
  // difference and leave the page.
  Settings().SetOneMes(false);
  Parts().readSkipFlag = 0;
  if (context_.input) context_.input->SetReadSkipLatch(0);
}

// What a click or a decide does before it reaches the buttons or the text: nothing while
// dragging, completing a page still being revealed, opening a hidden window. True when that was all.
bool CMesWnd::CompletedOrOpened(bool waitAfterOpening) {
  // A drag swallows the press; DragStep decides on release whether it was a click.
  if (dragging_ != 0) return true;
  if (revealing_ != 0 && CompletesPage(hover_.Current())) {
    ShowWholePage(true);
    WaitDecideRelease();
    return true;
  }
  if (shown_ == 0) {
    ShowWindowAnimated(true);
    // The decide path waits for the release here, so the press that opened the window does not
    // also turn the page.
    if (waitAfterOpening) WaitDecideRelease();
    hover_.Forget();
    return true;
  }
  return false;
}

void CMesWnd::OnDecide() {
  if (CompletedOrOpened(true)) return;
  int32_t id = hover_.Current();
  if (!IsWindowArea(id)) HandleButtons(id, false);
  hover_.Set(id);
  if (Settings().IsSceneSkip()) {
    Settings().SetSceneSkip(false);
    Hide();
    Settings().SetSceneSkip(true);
  }
  CGameParts* gameParts = context_.gameParts;
  switch (id) {
    case kHideWindow:
      ShowWholePage(true);
      HideHint();
      WaitDecideRelease();
      Hide();
      hover_.Set(kAdvance);
      // Returns before the part that leaves the page, so the message is still waiting when the
      // window is opened again.
      return;
    case kBacklog:
      ResetClicks();
      HideHint();
      if (gameParts) gameParts->OpenBacklog();
      ShowWindowAnimated(true);
      break;
    case kConfiguration:
      ResetClicks();
      HideHint();
      // The window is hidden before this menu opens and shown again after it. The calls after the
      // other menus have an effect only if the window was hidden meanwhile.
      Hide();
      if (gameParts) gameParts->OpenTopMenu();
      ShowWindowAnimated(true);
      break;
    case kSave:
      HideHint();
      if (gameParts) gameParts->OpenSave();
      ShowWindowAnimated(true);
      break;
    case kLoad:
      HideHint();
      if (gameParts) gameParts->OpenLoad();
      ShowWindowAnimated(true);
      break;
    case kNotebook:
      HideHint();
      if (gameParts) gameParts->RunSystemMenu(CGameParts::kPageNotebook);
      ShowWindowAnimated(true);
      break;
    default:
      break;
  }
  // Only a negative id leaves the page; after a button the wait goes on.
  if (id < 0) {
    if (IFaceVoice* sequence = FaceVoice()) sequence->Finish();
    StopReplayVoice();
    // A decide with nothing under the pointer also stops skipping. Advance sets kAdvance instead,
    // so the modes that turn pages by themselves do not switch themselves off.
    if (id == kNoButton) {
      if (IsSkipLatchOn()) {
        SetSkipLatch(false);
        DrawButton(kSkip, ItemState::kNormal);
      } else if (ReadSkipHere()) {
        StopReadSkip();
        DrawButton(kReadSkip, ItemState::kNormal);
      }
    }
    // The page is kept: the next message starts at this one's pen and the sprite is not cleared.
    // After a whole text of 40 bytes the index goes from 40 to 39, so a following text of 60 has
    // 20 left to reveal.
    if (waitMode_ == 1) {
      SetSystemValue(CScriptFlags::kPenX, startPenX_);
      SetSystemValue(CScriptFlags::kPenY, startPenY_);
      revealIndex_ -= 1;
      nextStartPenX_ = startPenX_;
      nextStartPenY_ = startPenY_;
      clearOnOpen_ = 0;
    } else {
      WaitDecideRelease();
      ResetWindow();
      clearOnOpen_ = 1;
    }
    // Ends the wait; WaitClick then runs End and returns to the script.
    running_ = 0;
  }
  WaitDecideRelease();
  // The pointer may now rest on something else, so the old target is dropped and found afresh.
  hover_.Forget();
}

void CMesWnd::OnKeyDecide() {
  // A key cannot drag, so the window body is dropped as the target before deciding.
  if (hover_.Current() == kWindowBody) hover_.Forget();
  OnDecide();
}

void CMesWnd::OnCtrl() {
  if (shown_ == 0) ShowWindowAnimated(true);
  if (revealing_ != 0) ShowWholePage(true);
  // With the no-skip bit set, Ctrl still opens the window and completes the text but does not
  // leave the page.
  if (TestStatusBits(kStatusNoSkipKeys)) return;
  Advance();
}

void CMesWnd::OnLeftClick() {
  if (CompletedOrOpened(false)) return;
  if (IsSkipLatchOn()) {
    // The click only stops skipping.
    SetSkipLatch(false);
    DrawButton(kSkip, ItemState::kNormal);
    DrawAllButtons(false);
    RefreshWindow();
    if (IFaceVoice* sequence = FaceVoice()) sequence->Finish();
    clickedMode_ = 0;
    return;
  }
  if (ReadSkipHere()) {
    StopReadSkip();
    DrawAllButtons(false);
    clickedMode_ = 0;
    return;
  }
  // A press on the body may be a drag or a click. It begins as a drag, and DragStep turns it into
  // a decide when the pointer has not moved.
  if (hover_.Current() == kWindowBody) {
    StartDrag();
    return;
  }
  OnDecide();
}

void CMesWnd::OnCancel() {
  if (ReadSkipHere() || autoFlag_ != 0 || IsSkipLatchOn()) {
    // A cancel stops the first mode that is on, and nothing more.
    if (IsSkipLatchOn()) {
      SetSkipLatch(false);
      DrawAllButtons(false);
      // A page shown while skipping came without its prompt, so it gets one now that it waits for
      // a click.
      if (promptShown_ == 0) StartPrompt();
    } else if (ReadSkipHere()) {
      StopReadSkip();
      DrawAllButtons(false);
      hover_.Forget();
    } else {
      Settings().SetAutoRead(false);
      autoFlag_ = 0;
      DrawAllButtons(false);
    }
    clickedMode_ = 0;
    RefreshWindow();
  } else if (shown_ == 0) {
    ShowWindowAnimated(true);
    hover_.Forget();
  } else {
    WaitCancelRelease();
    const int32_t forced = ScriptValue(CScriptFlags::kValueNoSave);
    const int32_t toTitle = ScriptValue(kValueReturnToTitle);
    CGameParts* gameParts = context_.gameParts;
    // Values 1 and any, or 0 and 1, ask about the title; 0 and 0 follow the player's right-click
    // setting. Any other pair, such as 2 and 0, does nothing.
    if (forced == 1 || (forced == 0 && toTitle == 1)) {
      if (gameParts) gameParts->ConfirmReturnToTitle(1, 0);
    } else if (forced == 0 && toTitle == 0) {
      RunRightClickRule(context_, *this);
    }
  }
  // A cancel key still held would count as a new cancel and undo what this one did, so its release
  // is awaited whichever way was taken.
  for (uint32_t code : cancelKeys_) WaitKeyRelease(code);
}

void CMesWnd::HideByRightClick() {
  if (shown_ == 0) return;
  ShowWholePage(true);
  HideHint();
  Hide();
  hover_.Set(kAdvance);
}

void CMesWnd::AutoReadSwitched(bool on) {
  // Update's copy is set here as well, so the next frame does not take the switch for a change it
  // has yet to handle.
  autoFlag_ = on ? 1 : 0;
  DrawAllButtons(false);
  RefreshWindow();
}

void CMesWnd::ReadSkipSwitched(bool on) {
  Parts().readSkipFlag = on ? 1 : 0;
  if (!on && context_.input) context_.input->SetReadSkipLatch(0);
  DrawAllButtons(false);
  // Turned on, read-skip starts with this message.
  if (on) Advance();
}

void CMesWnd::ShowAfterMenu() { ShowWindowAnimated(true); }

void CMesWnd::ResetClicks() {
  if (IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr) mouse->ClearClicks();
}

void CMesWnd::OpenBacklog() {
  // With an empty history no backlog opens, but a hidden window is still shown.
  if (CountBacklogEntries() > 0 && context_.gameParts) context_.gameParts->OpenBacklog();
  ShowWindowAnimated(true);
}

void CMesWnd::OnKeyBackspace() {
  if (shown_ != 0) {
    if (IsSkipLatchOn()) return;
    ResetClicks();
    HideHint();
    OpenBacklog();
  } else {
    ShowWindowAnimated(true);
  }
  // Clicks made inside the backlog are dropped, or they would turn the page on return.
  ResetClicks();
  WaitKeyRelease(kScanBackspace);
}

void CMesWnd::OnWheel(int32_t value) {
  ISelect::OnWheel(value);
  if (!IsSkipLatchOn()) {
    // Up opens the backlog and down goes on; while the skip latch is on, both are ignored.
    if (value > 0) {
      HideHint();
      OpenBacklog();
    } else if (value < 0) {
      Advance();
    }
  }
  ResetClicks();
}

// --- Arrow keys --------------------------------------------------------------------------------

void CMesWnd::OnArrow(Arrow arrow) {
  const std::optional<int32_t> target = arrow_keys::Target(arrow, hover_.Current(), Parts().barOpen == 1);
  // The list the hover tracker reads, so that the next frame finds the pointer where it was put.
  CHitAreaList* list = HoverList(false);
  if (target == arrow_keys::kWindowPoint) {
    const HitAreaRecord* body = list ? list->Find(kWindowBody) : nullptr;
    IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr;
    if (body && mouse) {
      // Hit areas are kept in logical coordinates and the mouse is set in window coordinates, so
      // the point is converted first.
      const platform::Point point =
          Host().LogicalToWindow({body->left + arrow_keys::kWindowPointX, body->top + arrow_keys::kWindowPointY});
      mouse->SetPos(point.x, point.y);
    }
  } else if (target && list) {
    list->MoveCursorToArea(static_cast<uint32_t>(*target));
  }
  // Runs a frame at once, so the hover follows the moved pointer before the wait for the key's
  // release begins.
  Update();
  if (!IsSkipLatchOn()) WaitKeyRelease(ScanCodeOf(arrow));
}

// --- Dragging ----------------------------------------------------------------------------------

void CMesWnd::OnMouseDrag() {
  // Further drag events are ignored once dragging, since starting again would move the press point
  // and make a real drag look like a click.
  if (dragging_ == 0 && !Settings().IsMesWndFixed()) StartDrag();
}

void CMesWnd::StartDrag() {
  dragging_ = 1;
  dragLastY_ = GetCursorPoint().y;
  // The press point stays fixed while dragLastY_ follows the pointer; comparing the two at the end
  // tells a click from a drag.
  dragPressY_ = dragLastY_;
  windowTop_ = Settings().GetMesWndPos();
}

bool CMesWnd::DragStep() {
  const bool held = GetButton(CInput::kLeftButton) != 0 || GetButton(CInput::kTouchDrag) != 0;
  if (held && !Settings().IsMesWndFixed()) {
    const int32_t y = GetCursorPoint().y;
    const int32_t top = mes_wnd_look::DraggedTop(windowTop_, y - dragLastY_);
    // Taken from the top actually reached, not from the pointer's movement, so the hit areas shift
    // exactly as far as the sprites.
    const int32_t delta = top - windowTop_;
    PlaceWindow(top);
    if (delta != 0) Parts().MoveWindowAreas(delta);
    RefreshWindow();
    dragLastY_ = y;
    return true;
  }
  hover_.Forget();
  // Cleared before OnDecide, which does nothing while a drag is on. Pressed and released at 600
  // the values match and it is a click; released at 640, only the new position is saved.
  dragging_ = 0;
  if (dragLastY_ == dragPressY_) OnDecide();
  Settings().SetMesWndPos(windowTop_);
  return false;
}

// --- Registration ------------------------------------------------------------------------------

void RegisterMessageWindowScreens(ScreenContext (*makeContext)()) {
  // The maker is captured by value and called when the screen is created, so the context is built
  // then and not at registration.
  RegisterScreen<ScreenId::kMessageWindow>(
      [makeContext] { return std::unique_ptr<IMesWnd>(std::make_unique<CMesWnd>(makeContext())); });
  RegisterChoiceMenuScreen(makeContext);
}
