#include "script/func_meswnd.h"

#include "frame/text_util.h"
#include "platform/text_codec.h"
#include "script/script_document.h"

namespace {

void ReportMissingWindow(const char* operationUtf8) {
  ShowScriptError(platform::Sjis("メッセージウィンドウはまだ用意されていません") + " (" +
                  platform::Sjis(operationUtf8) + ")");
}

}  // namespace

void CFuncMesWnd::Execute(CScript*) {
  const int32_t function = PopInt();
  switch (function) {
    case 0:
      ReportMissingWindow("色の設定");
      break;
    case 1:
      ReportMissingWindow("リセット");
      break;
    case 2:
      ReportMissingWindow(PopInt() == 1 ? "表示" : "非表示");
      break;
    case 3: {
      PopValue();  // the message id
      PopValue();  // its argument
      ReportMissingWindow("クリック待ち");
      PushInt(-1);
      break;
    }
    default:
      ShowScriptError(Format(platform::Sjis("メッセージウィンドウライブラリに%d番の関数はありません。").c_str(), function));
      break;
  }
}

void RegisterMesWndLibrary() {
  RegisterLibrary(2, [] { return std::make_unique<CFuncMesWnd>(); });
}
