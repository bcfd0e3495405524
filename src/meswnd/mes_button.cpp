#include "meswnd/mes_button.h"

#include <array>
#include <iterator>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/win_app.h"
#include "platform/clock.h"
#include "script/history.h"
#include "script/read_buffer.h"
#include "script/script_engine.h"
#include "script/script_flags.h"

CMesButton::CMesButton(const ScreenContext& context, bool advanceAllowed)
    : ISelect(context), advanceAllowed_(advanceAllowed ? 1 : 0) {}

std::span<const ISelect::KeyBinding> CMesButton::GetKeyTable() const {
  using Handler = void (ISelect::*)();
  constexpr Handler kSkipLatch = static_cast<Handler>(&CMesButton::OnSkipLatchKey);
  // The mouse buttons come before the keys that follow them in the base's order.
  static constexpr KeyBinding kAdvancing[] = {
      {kScanEnter, &ISelect::OnKeyDecide},
      {kScanKeypadEnter, &ISelect::OnKeyDecide},
      {CInput::kLeftButton, &ISelect::OnLeftClick},
      {kScanEscape, &ISelect::OnKeyCancel},
      {kScanKeypad0, &ISelect::OnKeyCancel},
      {CInput::kRightButton, &ISelect::OnRightClick},
      {kScanDelete, &ISelect::OnKeyDelete},
      {CInput::kSkipLatch, kSkipLatch},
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
      {CInput::kMiddleButton, &ISelect::OnMiddleClick},
      {kWheelCode, nullptr},
      {CInput::kTouchDrag, &ISelect::OnMouseDrag},
  };
  constexpr size_t kSkipLatchEntry = 7;
  static_assert(kAdvancing[kSkipLatchEntry].code == CInput::kSkipLatch);
  // Where the screen does not advance, the latch's entry is left out.
  static const auto kStill = [] {
    std::array<KeyBinding, std::size(kAdvancing) - 1> table{};
    size_t to = 0;
    for (size_t from = 0; from < std::size(kAdvancing); ++from) {
      if (from != kSkipLatchEntry) table[to++] = kAdvancing[from];
    }
    return table;
  }();
  if (advanceAllowed_ != 0) return kAdvancing;
  return kStill;
}

void CMesButton::OnSkipLatchKey() {
  hovered_ = mes_button::kAdvance;
  OnDecide();
}

bool CMesButton::ReadSkipApplies() { return readSkipFlag_ != 0 && IsCurrentMessageRead(); }

bool CMesButton::OnNoKey() {
  if (advanceAllowed_ == 0 || !ReadSkipApplies()) return false;
  if (platform::Elapsed(GetTime(), readSkipTime_) < 0) return false;
  hovered_ = mes_button::kAdvance;
  OnDecide();
  return true;
}

std::optional<uint32_t> CMesButton::GetNextDeadline() {
  if (advanceAllowed_ != 0 && ReadSkipApplies()) return readSkipTime_;
  return std::nullopt;
}

int32_t CMesButton::ScriptValue(size_t n) {
  CScriptFlags* flags = context_.flags;
  if (!flags || n >= flags->values.size()) return 0;
  return flags->values[n].integer;
}

bool CMesButton::IsForcedRead() { return ScriptValue(CScriptFlags::kValueNoSave) != 0; }

bool CMesButton::IsCurrentMessageRead() {
  if (IsForcedRead() || messageId_ < 0) return true;
  CReadBuffer* record = context_.engine ? context_.engine->GetReadBuffer() : nullptr;
  if (!record) return false;
  const uint32_t id = static_cast<uint32_t>(messageId_);
  if (id / 8 < record->Bytes().size()) return record->Test(id);
  // Asked every frame while read-skip is on: the record's message comes once per message.
  if (reportedOverrun_ != messageId_) {
    reportedOverrun_ = messageId_;
    record->Test(id);
  }
  return false;
}

void CMesButton::MarkCurrentMessageRead() {
  if (messageId_ < 0) return;
  if (CReadBuffer* record = context_.engine ? context_.engine->GetReadBuffer() : nullptr) {
    record->Mark(static_cast<uint32_t>(messageId_));
  }
}

bool CMesButton::IsSkipLatchOn() { return context_.input && context_.input->GetSkipLatch() != 0; }

void CMesButton::SetSkipLatch(bool on) {
  if (context_.input) context_.input->SetSkipLatch(on ? 1 : 0);
}

int32_t CMesButton::CountHistoryEntries() {
  CHistoryBuffer* history = context_.engine ? context_.engine->GetHistory() : nullptr;
  return history ? history->CountRecorded() : 0;
}

mes_button::Conditions CMesButton::ReadConditions(bool fromChoice) {
  mes_button::Conditions c;
  c.skip = IsSkipLatchOn();
  c.fromChoice = fromChoice;
  c.readSkipFlag = readSkipFlag_ != 0;
  c.messageRead = IsCurrentMessageRead();
  c.loadAllowed = ScriptValue(CScriptFlags::kValueSaveExists) != 0;
  c.quickLoadAllowed = ScriptValue(CScriptFlags::kValueQuickSaveExists) != 0;
  c.jumpDisabled = ScriptValue(kValueJumpDisabled) != 0;
  c.noSave = IsForcedRead();
  c.historyEmpty = CountHistoryEntries() == 0;
  // A store with fewer byte flags reads the flag as 0: the notebook stays closed.
  c.notebookOpen = GetFlagByte(kNotebookFlag) != 0;
  c.voiceLoop = GetConfigInt("/Config/Voice/Loop", 0) != 0;
  c.autoRead = GetConfigInt("/Config/AutoRead", 0) == 1;
  c.oneMes = GetConfigInt("/Config/OneMes", 0) == 1;
  return c;
}

int32_t CMesButton::GetButtonState(int32_t id, bool fromChoice) {
  return mes_button::ButtonState(id, ReadConditions(fromChoice));
}
