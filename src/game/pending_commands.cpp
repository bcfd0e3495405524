// The commands whose screens and parts are not built yet. Each takes exactly the arguments it
// will take when it is built, so that a script runs on with its stack as it expects, and then
// says through the script-error path that it is not there (pushing -1 where a result is due)
// rather than seeming to work. While the scene is skipped a command takes what it takes then,
// and reports only when it would have acted.
#include <cstdint>
#include <span>

#include "frame/text_util.h"
#include "game/func_exec.h"
#include "platform/text_codec.h"
#include "script/script_document.h"

namespace {

struct SubCommand {
  int32_t sub;
  int32_t arguments;
  bool actsWhenSkipping;
  bool hasResult = false;
};

// 12: the CG registry's own sub-commands (the screen picture's are built, func_exec.cpp); the
// registry is kept up to date also while skipping.
constexpr SubCommand kScreenImageRegistry[] = {{10, 1, true}, {11, 0, true}, {13, 1, true}};
// 35: the letter.
constexpr SubCommand kLetter[] = {{0, 0, false}, {1, 8, false}, {2, 0, false}, {3, 0, false}};

const SubCommand* FindSub(std::span<const SubCommand> table, int32_t sub) {
  for (const SubCommand& entry : table) {
    if (entry.sub == sub) return &entry;
  }
  return nullptr;
}

}  // namespace

void CFuncExec::DropArguments(int32_t count) {
  for (int32_t i = 0; i < count; ++i) PopValue();
}

void CFuncExec::ReportPending(int32_t command, bool hasResult) {
  ShowScriptError(Format(platform::Sjis("ゲームコマンド%dはまだ用意されていません").c_str(), command));
  if (hasResult) PushInt(-1);
}

void CFuncExec::RunPendingScreenImageCommand(int32_t sub) {
  const SubCommand* entry = FindSub(kScreenImageRegistry, sub);
  if (!entry) return;
  DropArguments(entry->arguments);
  ReportPending(ToInt(GameCommand::kScreenImage), entry->hasResult);
}

void CFuncExec::RunPendingCommand(int32_t command, bool skipping) {
  // A command with sub-commands: what it takes by its table (also while skipping, so that the
  // script's stack does not grow across a skipped scene), and whether it reports.
  auto withSubs = [&](std::span<const SubCommand> table) {
    const int32_t sub = PopInt();
    const SubCommand* entry = FindSub(table, sub);
    if (!entry) return;
    const bool acts = !skipping || entry->actsWhenSkipping;
    DropArguments(entry->arguments);
    if (acts) ReportPending(command, entry->hasResult);
  };
  // A command that takes a fixed number of arguments and acts also while skipping.
  auto plain = [&](int32_t arguments, bool hasResult) {
    DropArguments(arguments);
    ReportPending(command, hasResult);
  };

  switch (command) {
    case 30:
    case 31:
    case 32:
    case 33:
      return plain(0, true);  // the extras screens
    case 35:
      return withSubs(kLetter);
    case 43:
      return plain(1, true);  // the room-movement screen: n
    case 46:
      return plain(0, true);  // the evidence screen
    case 47: {
      // One evidence item: mode, item, and a value unless the mode is 0.
      const int32_t mode = PopInt();
      PopValue();
      if (mode != 0) PopValue();
      ReportPending(command, false);
      return;
    }
    default:
      return;  // no command: nothing more is taken
  }
}
