/*
 * Runs the backlog as a modal loop on the script's live flags and gives the script its registers
 * back afterwards. Run copies the flags before the loop, Begin changes registers and status bits
 * for the backlog's use, and End undoes this unless a restored script state is taking over.
 * position_ counts from 0 at the newest entries up to maximumScroll_ and is moved by the wheel.
 * Entry text is drawn from the same registers, so their values decide its place and look.
 */
#include "screens/system/backlog_base.h"

#include <algorithm>

#include "frame/scan_codes.h"
#include "graphics/sprite_layer.h"
#include "screens/system/backlog_layout.h"
#include "script/history.h"
#include "script/screen_document.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/text_run.h"
#include "ui/hit_id.h"

namespace {

// The longest voice name the replay takes.
constexpr size_t kMaxVoiceName = 259;

}  // namespace

IBackLogBase::IBackLogBase(const ScreenContext& context) : ISystemParts(context) {}

IBackLogBase::~IBackLogBase() = default;

// --- The run --------------------------------------------------------------------------------------

CScriptValue IBackLogBase::Run(int32_t startPosition) {
  if (!MakeReady()) return CScriptValue(-1);
  partsMade_ = true;
  CScriptFlags* flags = context_.flags;
  // The copy must be taken before Begin overwrites the text layer register. Without flags an empty
  // one stands in, and WriteBackRegisters then returns early.
  snapshot_ = flags ? *flags : CScriptFlags();
  recordingWasOn_ = flags && flags->TestStatus(CScriptFlags::kStatusRecording);
  position_ = startPosition;
  leavingToRestoredState_ = false;
  // Recording is off while the backlog is up; End turns it on again only if it was on here.
  ClearStatusBits(CScriptFlags::kStatusRecording);
  try {
    ModalLoop();
  } catch (const tagDOCUMENT_CODE& code) {
    // With this code the registers already belong to the restored state, and End must not write
    // the old values over them. Other codes get the normal write-back.
    leavingToRestoredState_ = code.code == tagDOCUMENT_CODE::kRestoreScriptStack;
    End();
    throw;
  }
  End();
  return result_;
}

void IBackLogBase::Begin() {
  SetStatusBits(CScriptFlags::kStatusNoVoiceMark);
  running_ = 1;
  hover_.Forget();
  closeMode_ = 0;
  modeWord_ = 2;
  SetRegister(CScriptFlags::kTextLayer, backlog::kTextLayer);
  ClearWheel();
  // A Backspace still held from before is waited out, since that key also leaves the backlog.
  WaitKeyRelease(kScanBackspace);
  if (CSpriteLayer* layer = FindSpriteLayer(backlog::kTextLayer)) {
    ScreenRenderLock lock(*this);
    layer->FillRect(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, 0, 1);
  }
  entryCount_ = CountBacklogEntries();
  // With 10 entries and a page of 3 the scroll ends at 7; when all entries fit on one page it is
  // 0.
  maximumScroll_ = std::max(0, entryCount_ - GetPageSize());
  position_ = std::clamp(position_, 0, maximumScroll_);
}

void IBackLogBase::End() {
  if (context_.voice) {
    context_.voice->ForgetName(0);
    context_.voice->ClearListedNames();
  }
  if (!leavingToRestoredState_) {
    WriteBackRegisters();
    if (recordingWasOn_) SetStatusBits(CScriptFlags::kStatusRecording);
  }
  CloseAnimation(closeMode_ != 0);
  ClearStatusBits(CScriptFlags::kStatusNoVoiceMark);
}

void IBackLogBase::WriteBackRegisters() {
  CScriptFlags* flags = context_.flags;
  if (!flags) return;
  // Only the registers named in kWriteBackOrder are copied back, in that order. Both sizes are
  // tested because the live list need not be as long as the snapshot's.
  for (size_t n : kWriteBackOrder) {
    if (n < flags->systemValues.size() && n < snapshot_.systemValues.size()) {
      flags->systemValues[n] = snapshot_.systemValues[n];
    }
  }
}

// --- Input ----------------------------------------------------------------------------------------

void IBackLogBase::Update() {
  StepHover(hover_, HitTestCursor(), [this](int32_t id, ItemState state) { SetHighlight(id, state, true); });
}

void IBackLogBase::OnKeyBackspace() {
  OnCancel();
  WaitKeyRelease(kScanBackspace);
}

// Positive values scroll to older entries, negative ones to newer. From position 1 a value of -3
// stops at 0 and redraws; the next negative turn leaves the backlog.
void IBackLogBase::OnWheel(int32_t value) {
  if (value == 0) return;
  if (value < 0 && position_ == 0) {
    // Towards the player at the newest entries: the backlog is left.
    OnCancel();
    return;
  }
  const int32_t moved = std::clamp(position_ + value, 0, maximumScroll_);
  if (moved != position_) {
    position_ = moved;
    DrawPage(ItemState::kNormal, true);
  }
  ClearWheel();
}

void IBackLogBase::OnCancel() {
  // While the page is hidden, the first cancel only shows it again; leaving takes another one.
  if (shown_ != 0) {
    running_ = 0;
    result_ = CScriptValue(-1);
  } else {
    Show();
  }
  ClearWheel();
  ISelect::OnCancel();
}

// --- Voices and entries ---------------------------------------------------------------------------

int32_t IBackLogBase::PlayVoice(int32_t i) {
  if (!context_.voice) return 0;
  const std::vector<std::string> names = context_.voice->GetListedNames();
  // i indexes the names currently listed, not the history entries.
  if (i < 0 || static_cast<size_t>(i) >= names.size()) return 0;
  const std::string name = names[static_cast<size_t>(i)].substr(0, kMaxVoiceName);
  // The check works on a copy, so whatever it does to its argument, Play gets the listed name. The
  // function returns 2 once playback was asked for and 0 otherwise.
  std::string asked = name;
  if (Settings().GetPlayableVoiceName(asked).empty()) return 0;
  context_.voice->Play(name, 0);
  return 2;
}

void IBackLogBase::StopVoice() {
  if (context_.voice) context_.voice->Stop(0);
}

CHistoryBuffer* IBackLogBase::History() const { return context_.engine ? context_.engine->GetHistory() : nullptr; }

bool IBackLogBase::EntryHasVoice(int32_t entry) {
  CHistoryBuffer* history = History();
  const CHistoryEntry* found = history ? history->GetEntry(entry) : nullptr;
  // A missing history or entry counts as having no voice.
  return found && found->mark != 0;
}

int32_t IBackLogBase::EntryFromDisplay(int32_t display) const { return backlog::EntryOfDisplay(display, entryCount_); }

// The caller must have set the pen, colour and frame registers beforehand, as nothing is passed in
// but the text.
void IBackLogBase::DrawEntryText(const std::string& text) {
  if (!context_.document) return;
  TextRun run;
  run.text = text;
  run.penX = GetRegister(CScriptFlags::kPenX);
  run.penY = GetRegister(CScriptFlags::kPenY);
  // The advance is half a cell, so a cell width of 24 gives 12.
  run.advance = GetRegister(CScriptFlags::kCellWidth) / 2;
  run.lineHeight = GetRegister(CScriptFlags::kLineHeight);
  run.colour = static_cast<uint32_t>(GetRegister(CScriptFlags::kTextColour));
  run.edgeColour = static_cast<uint32_t>(GetRegister(CScriptFlags::kEdgeColour));
  run.style = static_cast<uint32_t>(GetRegister(CScriptFlags::kTextStyle));
  run.frameLeft = GetRegister(CScriptFlags::kTextLeft);
  run.frameTop = GetRegister(CScriptFlags::kTextTop);
  run.frameRight = GetRegister(CScriptFlags::kTextRight);
  run.frameBottom = GetRegister(CScriptFlags::kTextBottom);
  run.layerNumber = GetRegister(CScriptFlags::kTextLayer);
  context_.document->DrawTextRun(run);
}

// A write without flags or past the end is dropped, and GetRegister answers 0 in the same cases.
void IBackLogBase::SetRegister(size_t n, int32_t value) {
  if (context_.flags && n < context_.flags->systemValues.size()) context_.flags->systemValues[n] = CScriptValue(value);
}

int32_t IBackLogBase::GetRegister(size_t n) const {
  return context_.flags && n < context_.flags->systemValues.size() ? context_.flags->systemValues[n].integer : 0;
}
