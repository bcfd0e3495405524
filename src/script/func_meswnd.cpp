#include "script/func_meswnd.h"

#include "script/game_parts.h"
#include "script/unbuilt_screens.h"

void CFuncMesWnd::Execute(CScript*) {
  const int32_t function = PopInt();
  // Before the game parts are made there is no window: the stand-in says so.
  std::unique_ptr<IMesWnd> missing;
  IMesWnd* window = GetGameParts()->GetMessageWindow();
  if (!window) {
    missing = MakeUnbuiltMessageWindow();
    window = missing.get();
  }
  switch (static_cast<MessageWindowFunction>(function)) {
    case MessageWindowFunction::kApplyColour:
      window->ApplyWindowColor();
      break;
    case MessageWindowFunction::kReset:
      window->ResetWindow();
      break;
    case MessageWindowFunction::kShow: {
      const int32_t flag = PopInt();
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
      PushValue(window->WaitClick(messageId, argument));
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
