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
  switch (function) {
    case 0:
      window->ApplyWindowColor();
      break;
    case 1:
      window->ResetWindow();
      break;
    case 2: {
      const int32_t flag = PopInt();
      if (flag == 1) {
        window->Show();
      } else {
        window->Hide();
      }
      break;
    }
    case 3: {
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
  RegisterLibrary(2, [] { return std::make_unique<CFuncMesWnd>(); });
}
