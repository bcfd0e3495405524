#include "script/func_backlog.h"

#include "script/func_onemes.h"
#include "script/history.h"
#include "script/script_engine.h"

void CFuncBackLog::Execute(CScript*) {
  CHistoryBuffer* history = engine_ ? engine_->GetHistory() : nullptr;
  switch (PopInt()) {
    case 0: {
      const int32_t count = PopInt();
      if (history) history->Create(count);
      break;
    }
    case 1:
      if (history) history->Clear();
      break;
    case 2:
      if (history) history->BeginEntry();
      break;
    case 3:
      if (history) history->EndEntry();
      break;
    case 4:
      PushInt(history ? history->CountRecorded() : 0);
      break;
    case 5: {
      const int32_t n = PopInt();
      PushInt(history ? history->GetCodeHandle(n) : 0);
      break;
    }
    case 6: {
      const int32_t n = PopInt();
      const CHistoryEntry* entry = history ? history->GetEntry(n) : nullptr;
      PushInt(entry && entry->mark != 0 ? 1 : 0);
      break;
    }
    case 7: {
      const int32_t n = PopInt();
      PushInt(history ? history->GetNameHandle(n) : 0);
      break;
    }
    default:
      break;
  }
}

void RegisterHistoryAndReadLibraries() {
  RegisterLibrary(22, [] { return std::make_unique<CFuncBackLog>(); });
  RegisterLibrary(24, [] { return std::make_unique<CFuncOneMes>(); });
}
