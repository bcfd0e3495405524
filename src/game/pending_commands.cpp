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

void CFuncExec::RunPendingCommand(int32_t command) {
  switch (command) {
    case 30:
    case 31:
    case 32:
    case 33:
      // The extras screens take nothing and act also while skipping.
      ReportPending(command, true);
      return;
    default:
      return;  // no command: nothing more is taken
  }
}
