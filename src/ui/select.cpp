/*
 * Runs a screen's modal loop and gives its handlers their input, script, sprite and sound helpers.
 * DoModal clears the wheel, runs ModalLoop, calls End and returns result_. Each turn of the loop
 * updates the screen, runs at most one entry of the key table, and then either goes straight on or
 * blocks until something arrives or a deadline passes. The outside world is reached through
 * context_, whose host must be set, while the input, sound, document, engine and flags may be
 * null. Handlers may pump messages themselves, so running_ and the count of arrivals can change
 * while one runs.
 */
#include "ui/select.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/text_util.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/wait_turn.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/frame_record.h"
#include "platform/text_codec.h"
#include "script/history.h"
#include "script/screen_document.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"

namespace {

// Marks the wheel's place in the key table. The wheel is read as an amount and not as a button, so
// its entry has a null handler, and the loop must test for this code before it calls through
// key.handler.
constexpr uint32_t kWheel = ISelect::kWheelCode;

// The modal loop's keys in the order they are tested; the first one on is the frame's only one.
constexpr ISelect::KeyBinding kKeyTable[] = {
    {kScanEnter, &ISelect::OnKeyDecide},
    {kScanKeypadEnter, &ISelect::OnKeyDecide},
    {kScanEscape, &ISelect::OnKeyCancel},
    {kScanKeypad0, &ISelect::OnKeyCancel},
    {kScanDelete, &ISelect::OnKeyDelete},
    {kScanBackspace, &ISelect::OnKeyBackspace},
    {kScanSpace, &ISelect::OnKeySpace},
    {kScanTab, &ISelect::OnKeyTab},
    {kScanHome, &ISelect::OnKeyHome},
    {kScanEnd, &ISelect::OnKeyEnd},
    {kScanPageUp, &ISelect::OnKeyPageUp},
    {kScanPageDown, &ISelect::OnKeyPageDown},
    {kScanUp, &ISelect::OnKeyUp},
    {kScanDown, &ISelect::OnKeyDown},
    {kScanLeft, &ISelect::OnKeyLeft},
    {kScanRight, &ISelect::OnKeyRight},
    {CInput::kLeftButton, &ISelect::OnLeftClick},
    {CInput::kRightButton, &ISelect::OnRightClick},
    {CInput::kMiddleButton, &ISelect::OnMiddleClick},
    {kWheel, nullptr},
    {CInput::kTouchDrag, &ISelect::OnMouseDrag},
};

}  // namespace

// WaitDecideRelease and WaitCancelRelease go through these two lists. They are separate from the
// key table: Delete, for example, is waited for as a cancel key although the table gives it a
// handler of its own.
ISelect::ISelect(const ScreenContext& context)
    : decideKeys_{kScanEnter, kScanKeypadEnter, CInput::kLeftButton},
      cancelKeys_{kScanEscape, kScanDelete, CInput::kRightButton, kScanKeypad0},
      context_(context) {}

ISelect::~ISelect() {
  // A screen destroyed by an exception between its lock and unlock must not keep the lock.
  while (renderLocks_ > 0) UnlockRender();
}

// --- The loop ----------------------------------------------------------------------------------

CScriptValue ISelect::DoModal() {
  // A wheel amount left from before would otherwise be handled as a turn made on this screen.
  SetWheel(0);
  ModalLoop();
  End();
  return result_;
}

// Calls End only when a tagDOCUMENT_CODE leaves run, because that exception jumps over the End in
// DoModal. It is thrown on so that it still reaches its own handler further out; a normal return
// and other exceptions pass through without End.
CScriptValue ISelect::PutAwayOnLeave(const std::function<CScriptValue()>& run) {
  try {
    return run();
  } catch (const tagDOCUMENT_CODE&) {
    End();
    throw;
  }
}

void ISelect::ModalLoop() {
  Begin();
  // Mode 1 lasts for one turn: the count set here falls to 0 at the end of the first turn, and
  // that clears the mode. A mode whose count is already 0 is left on by the loop.
  if (clickedMode_ == 1) clickedModeFrames_ = 1;
  // For the end-to-end runs: from here on every press is read by a turn of this loop. One made
  // while Begin played the screen's opening was pumped by that animation's turns, which read no
  // buttons, and is gone.
  platform::NoteTestState("screen-ready");
  if (PumpFrame() != 0) {
    uint32_t arrivals = context_.host->CountArrivals();
    bool waited = true;  // the first frame reads everything anew
    do {
      // WaitKeyRepeat sets this from within a handler, so it must be cleared before the turn's
      // handlers run.
      repeatDelayCame_ = false;
      Update();
      if (running_ == 0) break;
      if (GetButton(CInput::kCtrl)) OnCtrl();
      if (GetButton(CInput::kShift)) OnShift();
      // Ctrl and Shift do not use up the turn, so another key can still act with them; but if one
      // of their handlers ended the screen, no key handler may run on it.
      if (running_ == 0) break;

      bool handled = false;
      for (const KeyBinding& key : GetKeyTable()) {
        if (key.code == kWheel) {
          IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr;
          const int32_t wheel = mouse ? mouse->GetWheel() : 0;
          if (wheel == 0) continue;
          OnWheel(wheel);
        } else {
          if (GetButton(key.code) == 0) continue;
          (this->*key.handler)();
        }
        handled = true;
        break;
      }
      // OnNoKey's answer counts like a key's: true lets the loop go on without waiting if the turn
      // had new input.
      if (!handled) handled = OnNoKey();
      // Counted after the handlers, so that what arrived while one of them pumped messages also
      // marks this turn as changed.
      const uint32_t arrivedBy = context_.host->CountArrivals();
      // With a button held and nothing new arriving, the first turn is handled as changed and goes
      // on at once; the second finds no change and blocks. When that wait ends, waited makes the
      // next turn count as changed again. A repeat delay that ran out counts too, or a held arrow
      // key would move once and then stall.
      const bool changed = waited || repeatDelayCame_ || arrivedBy != arrivals;
      arrivals = arrivedBy;
      waited = WaitAfterFrame(handled, changed);

      if (clickedMode_ != 0 && clickedModeFrames_ != 0 && --clickedModeFrames_ == 0) clickedMode_ = 0;
    } while (PumpFrame() != 0);
  }
  if (!context_.settings->IsSceneSkip()) context_.host->WaitNextFrame();
  // Clicks this screen did not use must not act on whatever reads the mouse next.
  if (IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr) mouse->ClearClicks();
  // For the end-to-end runs: the frames reported before this were the screen's own.
  platform::NoteTestState("screen-left");
}

std::span<const ISelect::KeyBinding> ISelect::GetKeyTable() const { return kKeyTable; }

// Returns whether it blocked. The loop keeps the answer in waited, which makes the next turn count
// as having new input.
bool ISelect::WaitAfterFrame(bool handled, bool changed) {
  // A screen that ends, and a script that asked for frames without pause, go on at once.
  if (running_ == 0 || TestStatusBits(CScriptFlags::kStatusNoIdlePause)) return false;
  // What a handler did on new input is shown by the next Update; a handler that runs again on
  // the same input with nothing new has nothing more to show.
  if (handled && changed) return false;
  context_.host->WaitForChange(UntilNextDeadline());
  return true;
}

// The time to the nearer of the clicked mode's frame and the screen's own deadline, or kNoDeadline
// with neither. A deadline at 1000 with the clock at 1040 leaves -40, which is raised to 0 so that
// the wait returns at once; cast unclamped, it would become a wait of over 49 days.
uint32_t ISelect::UntilNextDeadline() {
  uint32_t timeout = kNoDeadline;
  if (clickedMode_ != 0 && clickedModeFrames_ != 0) timeout = kClickedModeFrameMs;
  if (const std::optional<uint32_t> deadline = GetNextDeadline()) {
    const int32_t left = platform::Elapsed(*deadline, context_.host->GetTime());
    timeout = std::min(timeout, static_cast<uint32_t>(std::max(left, 0)));
  }
  return timeout;
}

// Gives 0 both when the program is ending and when the screen has ended. running_ is read after
// the pump because the messages served there may clear it.
int ISelect::PumpFrame() {
  if (!context_.host->PumpWaitTurn()) return 0;
  return static_cast<int>(running_);
}

// --- Default handlers --------------------------------------------------------------------------

void ISelect::OnArrow(Arrow arrow) { WaitKeyRepeat(ScanCodeOf(arrow)); }

// Setting the amount to 0 is what uses it up: while it is not 0, the wheel's entry in the key
// table matches again.
void ISelect::OnWheel(int32_t) { SetWheel(0); }

void ISelect::WaitDecideRelease() {
  for (uint32_t code : decideKeys_) WaitKeyRelease(code);
}

void ISelect::WaitCancelRelease() {
  for (uint32_t code : cancelKeys_) WaitKeyRelease(code);
}

void ISelect::PlayDecideSound(int32_t channel) {
  if (context_.sound) context_.sound->PlayEffect(context_.settings->GetDecideSoundName(), channel);
}

void ISelect::PlayCancelSound(int32_t channel) {
  if (context_.sound) context_.sound->PlayEffect(context_.settings->GetCancelSoundName(), channel);
}

// --- Input -------------------------------------------------------------------------------------

uint32_t ISelect::GetButton(uint32_t code) {
  // Each read made here passes on whether clicked mode is on. Without an input object nothing
  // counts as pressed, so the loops that wait for a release end at once.
  return context_.input ? context_.input->GetButton(code, clickedMode_ != 0) : 0;
}

void ISelect::WaitKeyRelease(uint32_t code) {
  // Asked once a turn: asking takes a tap.
  for (bool first = true; GetButton(code) != 0; first = false) {
    // The first round pumps without blocking, since the release may already be among the waiting
    // messages; later rounds sleep until something arrives.
    if (!first) context_.host->WaitForChange(kNoDeadline);
    if (!context_.host->PumpWaitTurn()) return;
  }
}

// Returns 0 if the key is let go before the repeat delay is over, and 1 once it is over or the
// program is ending. The wait may return early, so each round measures from start again: with a
// delay of 200 ms and 50 ms gone, it waits for 150 ms at most.
int ISelect::WaitKeyRepeat(uint32_t code) {
  const uint32_t start = context_.host->GetTime();
  for (;;) {
    if (!context_.host->PumpWaitTurn()) return 1;
    const int32_t waited = platform::Elapsed(context_.host->GetTime(), start);
    if (waited >= static_cast<int32_t>(keyRepeatDelay_)) {
      repeatDelayCame_ = true;
      return 1;
    }
    if (GetButton(code) == 0) return 0;
    context_.host->WaitForChange(static_cast<uint32_t>(static_cast<int32_t>(keyRepeatDelay_) - waited));
  }
}

void ISelect::SetWheel(int32_t value) {
  if (IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr) mouse->SetWheel(value);
}

platform::Point ISelect::GetCursorPoint() {
  IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr;
  return mouse ? context_.host->WindowToLogical(mouse->GetPos()) : platform::Point{};
}

void ISelect::MovePointerTo(platform::Point logical) {
  IMouse* mouse = context_.input ? context_.input->GetMouse() : nullptr;
  if (!mouse) return;
  const platform::Point client = context_.host->LogicalToWindow(logical);
  mouse->SetPos(client.x, client.y);
}

// Puts the pointer at the middle of the area: left 100 and right 201 give x 150. A negative id,
// which is HitTestCursor's answer for no area, and an id not in the list leave the pointer where
// it is.
void ISelect::MovePointerToArea(int32_t id) {
  if (id < 0) return;
  const HitAreaRecord* area = hitAreas_.Find(static_cast<uint32_t>(id));
  if (!area) return;
  // Halved in 64 bits so that coordinates near the 32-bit limits cannot overflow the sum.
  MovePointerTo({static_cast<int32_t>((int64_t{area->left} + area->right) / 2),
                 static_cast<int32_t>((int64_t{area->top} + area->bottom) / 2)});
}

// Leaves the file's contents in bytes for the caller to parse, or throws a CString that gives the
// fault and the file: a size that is not a whole number of records, or an id that known does not
// cover.
void ISelect::ReadHitAreaFile(const std::string& name, std::span<const HitAreaGroup> known,
                              std::vector<uint8_t>& bytes) {
  ReadDataFile(name, bytes);
  const HitAreaFault fault = CHitAreaList::Check(bytes.data(), bytes.size(), known);
  switch (fault.kind) {
    case HitAreaFault::Kind::kNone:
      return;
    case HitAreaFault::Kind::kNotWholeRecords:
      throw CString(Format(platform::Sjis("当たり判定ファイルが壊れています（%zu バイト）\n%s").c_str(), bytes.size(),
                           platform::DisplayPath(name).c_str()));
    case HitAreaFault::Kind::kUnknownId:
      throw CString(Format(platform::Sjis("当たり判定ファイルにこの画面にない項目 %u があります\n%s").c_str(), fault.id,
                           platform::DisplayPath(name).c_str()));
  }
}

void ISelect::LoadHitAreas(const std::string& name, std::span<const HitAreaGroup> known) {
  std::vector<uint8_t> bytes;
  // Throws before Parse is reached, so a faulty file leaves the areas loaded earlier as they were.
  ReadHitAreaFile(name, known, bytes);
  hitAreas_.Parse(bytes.data(), bytes.size());
}

// Each round tests the hold, pumps messages so that the cursor is current, runs pass and then
// sleeps. It also stops when the screen or the program ends, so a caller cannot take its return as
// proof that the button was let go.
void ISelect::DragWhileHeld(const std::function<void()>& pass, DragHold hold,
                            const std::function<std::optional<uint32_t>()>& nextDeadline) {
  const auto held = [this, hold] {
    return GetButton(CInput::kDecide) != 0 || (hold == DragHold::kDecideOrTouch && GetButton(CInput::kTouchDrag) != 0);
  };
  while (held() && PumpFrame() != 0) {
    pass();
    uint32_t timeout = kNoDeadline;
    // Asked after each pass, so pass may move the deadline. This lets a drag go on working, for
    // example scrolling, while the pointer is still; a deadline already past gives 0.
    if (nextDeadline) {
      if (const std::optional<uint32_t> deadline = nextDeadline()) {
        const int32_t left = platform::Elapsed(*deadline, context_.host->GetTime());
        timeout = static_cast<uint32_t>(std::max(left, 0));
      }
    }
    context_.host->WaitForChange(timeout);
  }
}

int32_t ISelect::HitTestCursor() {
  const platform::Point point = GetCursorPoint();
  const HitAreaRecord* area = hitAreas_.HitTest(point.x, point.y);
  return area ? static_cast<int32_t>(area->id) : -1;
}

// --- The script --------------------------------------------------------------------------------

void ISelect::PushScriptValue(const CScriptValue& value) {
  if (context_.engine) context_.engine->Push(value);
}

CScriptValue ISelect::PopScriptValue() { return context_.engine ? context_.engine->Pop() : CScriptValue(0); }

void ISelect::RunScriptToEnd(const std::vector<uint8_t>& code) {
  if (context_.document) context_.document->RunCodeBlock(code);
}

std::vector<uint32_t> ISelect::AttachScriptWithArg(const std::vector<uint8_t>& code) {
  return context_.document ? context_.document->AttachScriptValues(code) : std::vector<uint32_t>{};
}

uint32_t ISelect::AttachScript(const std::vector<uint8_t>& code) {
  return context_.document ? context_.document->AttachScript(code) : 0;
}

// Replaces the buffer's contents with the whole file. Without a document or a data archive the
// buffer is left as it was, so a caller that reuses one can still find older bytes in it.
void ISelect::ReadDataFile(const std::string& name, std::vector<uint8_t>& buffer) {
  CArchiveManager* archive = context_.document ? context_.document->GetDataArchive() : nullptr;
  if (!archive) return;
  archive->OpenFile(name);
  // Read is given no length, so the buffer must have the file's full size before the call.
  buffer.resize(archive->GetSize());
  archive->Read(buffer.data());
  archive->CloseFile();
}

// An index past the end reads as 0, and SetSystemValue drops a write there: neither makes the
// store grow.
int32_t ISelect::SystemValue(size_t n) const {
  const CScriptFlags* flags = context_.flags;
  return flags && n < flags->systemValues.size() ? flags->systemValues[n].integer : 0;
}

void ISelect::SetSystemValue(size_t n, int32_t value) {
  CScriptFlags* flags = context_.flags;
  if (flags && n < flags->systemValues.size()) flags->systemValues[n] = CScriptValue(value);
}

bool ISelect::TestStatusBits(uint32_t mask) { return context_.flags && context_.flags->TestStatus(mask); }

void ISelect::SetStatusBits(uint32_t mask) {
  if (context_.flags) context_.flags->SetStatusBits(mask);
}

void ISelect::ClearStatusBits(uint32_t mask) {
  if (context_.flags) context_.flags->ClearStatusBits(mask);
}

// The store holds unsigned bytes and screens see signed ones: SetFlagByte with -1 stores 255,
// which comes back here as -1. An index out of range reads as 0.
int8_t ISelect::GetFlagByte(int32_t n) {
  if (!context_.flags || n < 0 || static_cast<size_t>(n) >= context_.flags->byteFlags.size()) return 0;
  return static_cast<int8_t>(context_.flags->byteFlags[static_cast<size_t>(n)]);
}

void ISelect::SetFlagByte(int32_t n, int8_t value) {
  if (!context_.flags || n < 0 || static_cast<size_t>(n) >= context_.flags->byteFlags.size()) return;
  context_.flags->byteFlags[static_cast<size_t>(n)] = static_cast<uint8_t>(value);
}

uint32_t ISelect::GetTextStyleFlags() {
  const CScriptFlags* flags = context_.flags;
  if (!flags || flags->systemValues.size() <= CScriptFlags::kTextStyle) return 0;
  return static_cast<uint32_t>(flags->systemValues[CScriptFlags::kTextStyle].integer);
}

// Entries without text are passed over, so the result can be smaller than GetEntryCount and does
// not serve as an index into the history.
int32_t ISelect::CountBacklogEntries() {
  CHistoryBuffer* history = context_.engine ? context_.engine->GetHistory() : nullptr;
  if (!history) return 0;
  int32_t count = 0;
  for (int32_t n = 0; n < history->GetEntryCount(); ++n) {
    const CHistoryEntry* entry = history->GetEntry(n);
    if (entry && !entry->text.empty()) ++count;
  }
  return count;
}

// --- Sprites and pictures ----------------------------------------------------------------------

CSpriteLayer* ISelect::CreateSprite(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t priority, int type) {
  // Held by a unique_ptr so that a sprite whose Create fails is deleted; after a success the raw
  // pointer goes to the caller and is no longer deleted here.
  std::unique_ptr<CSpriteLayer> sprite(CreateSpriteLayer(type));
  if (!sprite || !sprite->Create(x, y, width, height, priority)) return nullptr;
  return sprite.release();
}

CSpriteLayer* ISelect::LoadPictureSprite(const std::string& name, CSpriteLayer* sprite, int type, uint32_t priority,
                                         platform::Rect* rectOut, int32_t x, int32_t y) {
  return LoadFrom(context_.layerFile, name, sprite, type, priority, rectOut, x, y);
}

CSpriteLayer* ISelect::LoadPictureSpriteAlt(const std::string& name, CSpriteLayer* sprite, int type, uint32_t priority,
                                            platform::Rect* rectOut, int32_t x, int32_t y) {
  return LoadFrom(context_.secondLayerFile, name, sprite, type, priority, rectOut, x, y);
}

CSpriteLayer* ISelect::LoadFrom(CLayerFile* file, const std::string& name, CSpriteLayer* sprite, int type,
                                uint32_t priority, platform::Rect* rectOut, int32_t x, int32_t y) {
  // The second file is null until a screen sets it. The sprite passed in is then neither changed
  // nor returned.
  if (!file) return nullptr;
  return LoadSpriteFrom(*file, name, sprite, type, priority, rectOut, x, y, 0);
}

CSpriteLayer* ISelect::FindSpriteLayer(int32_t number) {
  return context_.document ? context_.document->FindSpriteLayer(number) : nullptr;
}

// Counts only the locks really taken. When drawing is not ready nothing is entered, and with no
// other lock held the matching UnlockRender does nothing, so callers can pair the two without
// asking.
void ISelect::LockRender() {
  if (!context_.host->IsDrawingReady()) return;
  context_.host->GetRenderLock().Enter();
  ++renderLocks_;
}

// The count decides here and not IsDrawingReady, so a lock taken earlier is still released if
// drawing has stopped being ready since.
void ISelect::UnlockRender() {
  if (renderLocks_ == 0) return;
  --renderLocks_;
  context_.host->GetRenderLock().Leave();
}
