/*
 * Each call pops a function number and turns it into one call on the message window, asking the
 * game parts for the window anew, so a window made later is picked up without registering again.
 */
#include "script/func_meswnd.h"

#include "script/game_parts.h"

void CFuncMesWnd::Execute(CScript*) {
  const int32_t function = PopInt();
  IMesWnd* window = GetGameParts()->GetMessageWindow();
  switch (static_cast<MessageWindowFunction>(function)) {
    case MessageWindowFunction::kApplyColour:
      if (window) window->ApplyWindowColor();
      break;
    case MessageWindowFunction::kReset:
      if (window) window->ResetWindow();
      break;
    case MessageWindowFunction::kShow: {
      const int32_t flag = PopInt();
      if (!window) break;
      if (flag == 1) {
        window->Show();
      } else {
        window->Hide();
      }
      break;
    }
    case MessageWindowFunction::kWaitClick: {
      const CScriptValue messageId = PopValue();
      const CScriptValue argument = PopValue();
      // The message id lies on top of the stack, so a script pushes the argument first. A result
      // is pushed even without a window.
      PushValue(window ? window->WaitClick(messageId, argument) : CScriptValue(-1));
      break;
    }
    default:
      // Like every library: a number without a function does nothing.
      break;
  }
}

void RegisterMesWndLibrary() {
  RegisterLibrary(LibraryId::kMessageWindow, [] { return std::make_unique<CFuncMesWnd>(); });
}
