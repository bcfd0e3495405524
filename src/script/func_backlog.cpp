/*
 * Serves the scripts' calls on the message history: each call pops a function number, then that
 * function's argument if it takes one, and the queries push one integer back. Without a history
 * the same values are popped and pushed, so the script's stack stays balanced and its queries read
 * 0.
 */
#include "script/func_backlog.h"

#include "script/func_onemes.h"
#include "script/history.h"
#include "script/script_engine.h"

void CFuncBackLog::Execute(CScript*) {
  CHistoryBuffer* history = engine_ ? engine_->GetHistory() : nullptr;
  switch (static_cast<BackLogFunction>(PopInt())) {
    case BackLogFunction::kCreate: {
      // Popped before the history is tested, or the count would stay behind for a later pop to
      // take.
      const int32_t count = PopInt();
      if (history) history->Create(count);
      break;
    }
    case BackLogFunction::kClear:
      if (history) history->Clear();
      break;
    case BackLogFunction::kBeginEntry:
      if (history) history->BeginEntry();
      break;
    case BackLogFunction::kEndEntry:
      if (history) history->EndEntry();
      break;
    case BackLogFunction::kCount:
      PushInt(history ? history->CountRecorded() : 0);
      break;
    case BackLogFunction::kCode: {
      const int32_t n = PopInt();
      PushInt(history ? history->GetCodeHandle(n) : 0);
      break;
    }
    case BackLogFunction::kMark: {
      const int32_t n = PopInt();
      const CHistoryEntry* entry = history ? history->GetEntry(n) : nullptr;
      // Reduces any nonzero mark to 1; a missing entry reads as unmarked.
      PushInt(entry && entry->mark != 0 ? 1 : 0);
      break;
    }
    case BackLogFunction::kName: {
      const int32_t n = PopInt();
      PushInt(history ? history->GetNameHandle(n) : 0);
      break;
    }
    default:
      break;
  }
}

void RegisterHistoryAndReadLibraries() {
  RegisterLibrary(LibraryId::kBackLog, [] { return std::make_unique<CFuncBackLog>(); });
  RegisterLibrary(LibraryId::kReadRecord, [] { return std::make_unique<CFuncOneMes>(); });
}
