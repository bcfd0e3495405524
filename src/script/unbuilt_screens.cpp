/*
 * Stands in for the message window, backlog, save screen and other screens with classes that
 * report a script error in place of their work. Modal calls return kClose once the report is made,
 * so a caller gets a result although no click or choice was taken. Text stays UTF-8 until the
 * whole message is joined, then becomes Shift-JIS for the error path. The factories pass ownership
 * to the caller.
 */
#include "script/unbuilt_screens.h"

#include <string>

#include "platform/text_codec.h"
#include "script/script_document.h"

namespace {

const CScriptValue kClose(-1);

class CUnbuiltScreen final : public IScreen {
 public:
  // Keeps the pointer, not a copy, so the string must outlive the screen; a literal does.
  explicit CUnbuiltScreen(const char* name) : name_(name) {}
  CScriptValue DoModal() override {
    ReportUnbuiltScreen(name_);
    return kClose;
  }

 private:
  const char* name_;
};

// Never shown, so the system menu neither hides nor brings it back.
class CUnbuiltMessageWindow final : public IMesWnd {
 public:
  // Reports once, through WaitClick, which ignores both values.
  CScriptValue DoModal() override { return WaitClick(CScriptValue(), CScriptValue()); }
  void Show() override { Report("表示"); }
  void Hide() override { Report("非表示"); }
  void ShowWindowAnimated(bool) override { Report("表示"); }
  void ApplyWindowColor() override { Report("色の設定"); }
  void ResetWindow() override { Report("リセット"); }
  CScriptValue WaitClick(const CScriptValue&, const CScriptValue&) override {
    Report("クリック待ち");
    return kClose;
  }
  void ShowNotebookHint() override { Report("手帳のヒント"); }

 private:
  // The operation goes in the brackets: Show ends the message with "(表示)".
  static void Report(const char* operationUtf8) {
    ShowScriptError(
        platform::Sjis(std::string("メッセージウィンドウはまだ用意されていません (") + operationUtf8 + ")"));
  }
};

class CUnbuiltBacklog final : public IBackLog {
 public:
  // Run ignores its argument, so the 0 selects nothing.
  CScriptValue DoModal() override { return Run(0); }
  CScriptValue Run(int32_t) override {
    ReportUnbuiltScreen("履歴画面");
    return kClose;
  }
  // A plain query, answered without a report.
  int32_t GetScrollPosition() override { return 0; }
};

class CUnbuiltSaveScreen final : public ISaveScreen {
 public:
  CScriptValue DoModal() override {
    ReportUnbuiltScreen("セーブ画面");
    return kClose;
  }
  void AutoSave() override { ReportUnbuiltScreen("オートセーブ"); }
  void QuickSave(int32_t) override { ReportUnbuiltScreen("クイックセーブ"); }
  void QuickLoad() override { ReportUnbuiltScreen("クイックロード"); }
  void Continue() override { ReportUnbuiltScreen("コンティニュー"); }
};

}  // namespace

// The name must not be null, since a std::string is built from it.
void ReportUnbuiltScreen(const char* nameUtf8) {
  ShowScriptError(platform::Sjis(std::string(nameUtf8) + "はまだ用意されていません"));
}

std::unique_ptr<IMesWnd> MakeUnbuiltMessageWindow() { return std::make_unique<CUnbuiltMessageWindow>(); }
std::unique_ptr<IBackLog> MakeUnbuiltBacklog() { return std::make_unique<CUnbuiltBacklog>(); }
std::unique_ptr<ISaveScreen> MakeUnbuiltSaveScreen() { return std::make_unique<CUnbuiltSaveScreen>(); }
std::unique_ptr<IScreen> MakeUnbuiltScreen(const char* nameUtf8) { return std::make_unique<CUnbuiltScreen>(nameUtf8); }
