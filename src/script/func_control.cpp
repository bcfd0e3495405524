#include "script/func_control.h"

#include <memory>
#include <set>
#include <string>

#include "frame/effect_wait.h"
#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/screen_mapping.h"
#include "frame/user_config.h"
#include "frame/view.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "frame/xml_document.h"
#include "platform/clock.h"
#include "platform/frame_record.h"
#include "platform/win_constants.h"
#include "platform/window_host.h"
#include "script/document.h"
#include "script/script.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"

namespace {

void ClearValueStack(CScriptEngine* engine) {
  if (!engine) return;
  while (engine->GetStackSize() > 0) engine->Pop();
}

// A script of the script archive, or null after the archive's complaint was shown.
std::unique_ptr<CScript> OpenScript(CTalvirDoc& document, const std::string& name) {
  try {
    return document.LoadScript(name);
  } catch (const CString& failure) {
    ShowScriptError(failure.GetText());
  }
  return nullptr;
}

}  // namespace

// --- 21: scripts --------------------------------------------------------------------------------

void CFuncScript::Execute(CScript*) {
  const int32_t function = PopInt();
  if (function < ToInt(ScriptControlFunction::kJump) || function > ToInt(ScriptControlFunction::kCallResident)) return;
  const CScriptValue name = PopValue();
  CTalvirDoc* document = GetTalvirDoc();
  if (!document) return;
  std::unique_ptr<CScript> script = OpenScript(*document, name.text);
  switch (static_cast<ScriptControlFunction>(function)) {
    case ScriptControlFunction::kJump:
      // The jump leaves nothing of the old script's values behind, even when the name fails.
      if (script) document->SetMainScript(std::move(script));
      ClearValueStack(engine_);
      break;
    case ScriptControlFunction::kCall:
      // A script that does not open is refused; the caller goes on with its values.
      if (!script || !document->CallScriptOwned(std::move(script))) return;
      ClearValueStack(engine_);
      break;
    case ScriptControlFunction::kCallResident:
      if (!script) return;
      if (CScript* resident = document->AddResidentScript(std::move(script))) document->CallScript(resident);
      break;
  }
}

// --- 12: the mouse --------------------------------------------------------------------------------

void CFuncMouse::Execute(CScript*) {
  const int32_t function = PopInt();
  IMouse* mouse = input_ ? input_->GetMouse() : nullptr;
  switch (static_cast<MouseFunction>(function)) {
    case MouseFunction::kShowCursor:
    case MouseFunction::kHideCursor:
      if (mouse) mouse->ShowCursor(function == ToInt(MouseFunction::kShowCursor) ? 1 : 0);
      break;
    case MouseFunction::kReadPosition: {
      if (!mouse || !flags_ || flags_->systemValues.size() <= CScriptFlags::kMouseY) return;
      const platform::Point logical = WindowToLogical(mouse->GetPos());
      flags_->systemValues[CScriptFlags::kMouseX] = CScriptValue(logical.x);
      flags_->systemValues[CScriptFlags::kMouseY] = CScriptValue(logical.y);
      break;
    }
    case MouseFunction::kSetPosition: {
      const int32_t x = PopInt();
      const int32_t y = PopInt();
      if (!mouse) return;
      const ScreenMapping mapping = GetScreenMapping();
      if (mapping.scaleX == 0.0f || mapping.scaleY == 0.0f) return;
      const platform::Point client = LogicalToWindow({x, y});
      mouse->SetPos(client.x, client.y);
      break;
    }
    case MouseFunction::kWheel:
      PushInt(mouse ? mouse->GetWheel() : 0);
      break;
    case MouseFunction::kSetWheel: {
      const int32_t value = PopInt();
      if (mouse) mouse->SetWheel(value);
      break;
    }
    default:
      break;
  }
}

// --- 26: input and the main window ------------------------------------------------------------------

bool CFuncUI::ModifiersOff() { return flags_ && flags_->TestStatus(CInput::kNoModifierFlag); }

bool CFuncUI::CtrlDown() {
  return input_ && (input_->GetButton(kScanLeftControl, false) || input_->GetButton(kScanRightControl, false));
}

bool CFuncUI::SkipHeld() {
  if (ModifiersOff() || !input_) return false;
  return CtrlDown() || input_->GetSkipLatch() || input_->GetReadSkipLatch();
}

bool CFuncUI::DecisionDown() {
  if (!input_) return false;
  if (input_->GetButton(kScanEnter, false) || input_->GetButton(kScanKeypadEnter, false)) return true;
  IMouse* mouse = input_->GetMouse();
  return mouse && (mouse->IsLeftDown() || mouse->IsTapped());
}

void CFuncUI::WaitInput(int32_t ms) {
  if (ms < 1) {
    // The end-to-end tests give their decision once the wait takes it: one given while the
    // script still prepares the page would be over before the wait looks.
    platform::NoteTestState("input-wait");
    // Until a decision is given (or skipping starts) ...
    // Only a message, a wake-up or a lapsing click can change this: the loops block between turns.
    for (;;) {
      if (!PumpWaitTurn()) return;
      if (!ModifiersOff() && SkipHeld()) return;
      if (DecisionDown()) break;
      WaitForChange(kNoDeadline);
    }
    // ... and released, so that it is not taken again by what follows.
    while (DecisionDown() && PumpWaitTurn()) {
      const bool latched = input_ && input_->GetButton(CInput::kLatch, false);
      if (ModifiersOff() ? latched : CtrlDown() || latched) return;
      if (DecisionDown()) WaitForChange(kNoDeadline);
    }
    return;
  }
  if (!ModifiersOff()) {
    const bool shift =
        input_ && (input_->GetButton(kScanLeftShift, false) || input_->GetButton(kScanRightShift, false));
    if (shift || SkipHeld()) return;
  }
  if (DecisionDown()) return;
  CEffectWait wait;
  wait.SetFlags(CEffectWait::kSkipOnDecide | CEffectWait::kSkipOnLatch | CEffectWait::kSkipOnControl |
                CEffectWait::kSkipOnShift);
  wait.SetStartTime(GetTime());
  wait.Wait(static_cast<uint32_t>(ms), 1);
}

namespace {

// A script that polls a button between its waits sees only what is held when it asks: the
// end-to-end tests hold the button until the script has read it down. Each press is noted at its
// first reading, not at every poll while it stays down.
void NoteButtonReading(int32_t code, bool down) {
  if (!platform::ActiveFrameRecord()) return;
  static std::set<int32_t> readDown;
  if (!down) {
    readDown.erase(code);
  } else if (readDown.insert(code).second) {
    platform::NoteTestState("button-down", std::to_string(code));
  }
}

}  // namespace

void CFuncUI::Execute(CScript*) {
  const int32_t function = PopInt();
  switch (static_cast<UserInterfaceFunction>(function)) {
    case UserInterfaceFunction::kWaitInput:
      WaitInput(PopInt());
      break;
    case UserInterfaceFunction::kButton: {
      const int32_t code = PopInt();
      const int32_t down = input_ ? static_cast<int32_t>(input_->GetButton(static_cast<uint32_t>(code), false)) : 0;
      NoteButtonReading(code, down != 0);
      PushInt(down);
      break;
    }
    case UserInterfaceFunction::kDrawMenuBar:
      // Painting the frame is a message the window's menu handler sees, and it brings the items'
      // greyed and checked states up to date before each one; the band is then drawn with the
      // window's next frame.
      if (CTalvirView* view = FindView(); view && view->GetHandle()) {
        platform::SendAppMessage(view->GetHandle(), WM_NCPAINT, 0, 0);
        platform::PresentWindow(view->GetHandle());
      }
      break;
    case UserInterfaceFunction::kShowWindow:
      if (CTalvirView* view = FindView()) view->Show(SW_SHOW);
      break;
    case UserInterfaceFunction::kSetSkipLatches: {
      const uint32_t on = PopInt() != 0 ? 1 : 0;
      if (input_) {
        input_->SetSkipLatch(on);
        input_->SetReadSkipLatch(on);
      }
      break;
    }
    default:
      break;
  }
}

// --- 28: timed waits ----------------------------------------------------------------------------------

void CFuncWait::Execute(CScript*) {
  const int32_t function = PopInt();
  if (function != ToInt(WaitFunction::kWait) && function != ToInt(WaitFunction::kSkippableWait)) return;
  const int32_t ms = PopInt();
  const int32_t check = PopInt();
  CEffectWait wait;
  wait.SetFlags(function == ToInt(WaitFunction::kWait) ? 0u
                              : CEffectWait::kSkipOnLatch | CEffectWait::kSkipOnControl | CEffectWait::kSkipOnShift);
  wait.SetStartTime(GetTime());
  wait.Wait(static_cast<uint32_t>(ms), check);
}

// --- 25: the user configuration ---------------------------------------------------------------------

void CFuncXML::Execute(CScript*) {
  const int32_t function = PopInt();
  switch (static_cast<ConfigFunction>(function)) {
    case ConfigFunction::kGet: {
      const CScriptValue path = PopValue();
      const CScriptValue fallback = PopValue();
      if (fallback.type == CScriptValue::kString) {
        CWinApp* app = GetApp();
        PushValue(CScriptValue(app ? app->GetConfigString(path.text, fallback.text.c_str()) : fallback.text));
      } else {
        CXMLDocument* config = GetUserConfig();
        PushInt(config ? config->GetInt(path.text, fallback.integer) : fallback.integer);
      }
      break;
    }
    case ConfigFunction::kSet: {
      const CScriptValue path = PopValue();
      const CScriptValue value = PopValue();
      CXMLDocument* config = GetUserConfig();
      if (!config) return;
      if (value.type == CScriptValue::kString) {
        config->SetString(path.text, value.text);
      } else {
        config->SetInt(path.text, value.integer);
      }
      break;
    }
    default:
      break;
  }
}

void RegisterControlLibraries() {
  RegisterLibrary(LibraryId::kScript, [] { return std::make_unique<CFuncScript>(); });
  RegisterLibrary(LibraryId::kMouse, [] { return std::make_unique<CFuncMouse>(); });
  RegisterLibrary(LibraryId::kUserInterface, [] { return std::make_unique<CFuncUI>(); });
  RegisterLibrary(LibraryId::kWait, [] { return std::make_unique<CFuncWait>(); });
  RegisterLibrary(LibraryId::kConfig, [] { return std::make_unique<CFuncXML>(); });
}
