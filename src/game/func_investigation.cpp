// The commands that run the investigation screens. Each screen is made for the one run; one whose
// parts cannot be made has told the player which, is not run, and the script finds -1.
#include "game/func_exec.h"
#include "game/screen_command.h"
#include "meswnd/mes_button_parts.h"
#include "meswnd/mes_wnd.h"
#include "platform/frame_record.h"
#include "script/screen_registry.h"

namespace {

// What the screen gave the script, for a run that records its frames: "COMMAND RESULT".
CScriptValue Noted(GameCommand command, const CScriptValue& result) {
  platform::NoteTestState("screen-result", std::to_string(ToInt(command)) + " " + std::to_string(result.integer));
  return result;
}

}  // namespace

void CFuncExec::AreaSelect() {
  const std::string map = PopValue().text;
  const int32_t number = PopInt();
  PushValue(Noted(GameCommand::kAreaSelect,
                  RunCommandScreen(
                      MakeScreen<ScreenId::kAreaSelect>(), [](IAreaSelect& screen) { return screen.Create() != 0; },
                      [&](IAreaSelect& screen) { return screen.Run(map, number); })));
}

void CFuncExec::ActSelect() {
  const int32_t skip = PopInt();
  PushValue(Noted(GameCommand::kActSelect,
                  RunCommandScreen(
                      MakeScreen<ScreenId::kActSelect>(), [](IActSelect& screen) { return screen.Create() != 0; },
                      [skip](IActSelect& screen) { return screen.Run(skip); })));
}

void CFuncExec::MapSelect() {
  const int32_t back = PopInt();
  PushValue(Noted(GameCommand::kMapSelect,
                  RunCommandScreen(
                      MakeScreen<ScreenId::kMapSelect>(), [](IMapSelect& screen) { return screen.Create() != 0; },
                      [back](IMapSelect& screen) { return screen.Run(back); })));
}

void CFuncExec::ItemSelect() {
  PushValue(Noted(GameCommand::kItemSelect,
                  RunCommandScreen(
                      MakeScreen<ScreenId::kItemSelect>(), [](IItemSelect& screen) { return screen.Create() != 0; },
                      [](IItemSelect& screen) { return screen.DoModal(); })));
}

void CFuncExec::ExSelect() {
  // The bars are the choice menu's, from the message window's parts picture. The window makes its
  // parts at its first page: a script that asks before any page (or a game loaded straight into
  // the questions) has them made here.
  CGameParts* parts = FindGameParts();
  if (auto* window = dynamic_cast<CMesWnd*>(parts ? parts->GetMessageWindow() : nullptr)) window->CreateParts();
  CSpriteLayer* bars = SharedMesButtonParts().Get().sheet.get();
  PushValue(Noted(GameCommand::kExSelect,
                  RunCommandScreen(
                      MakeScreen<ScreenId::kExSelect>(), [bars](IExSelect& screen) { return screen.Create(bars) != 0; },
                      [](IExSelect& screen) { return screen.DoModal(); })));
}
