#include "script/confirm_dialog.h"

#include <iterator>
#include <string>

#include "frame/settings.h"
#include "frame/win_app.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace {

// The question of each dialog kind (UTF-8).
constexpr const char* kQuestions[] = {
    "セーブしますか？",              // 0 save to an empty slot
    "上書きしてセーブしますか？",    // 1 overwrite a slot
    "ロードしますか？",              // 2 load
    "すべて削除しますか？",          // 3 delete all
    "ゲームを終了しますか？",        // 4 quit
    "削除しますか？",                // 5 delete one
    "タイトルに戻りますか？",        // 6 back to the title
    "シーン回想選択に戻りますか？",  // 7 back to the scene-replay selection
    "この場面に戻りますか？",        // 8 backlog jump
};

}  // namespace

int32_t CQuestionDialog::Create(int32_t kind, int32_t) {
  if (!IsDialogEnabled(kind)) return 0;
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kQuestions))) return -1;
  kind_ = kind;
  return 1;
}

CScriptValue CQuestionDialog::DoModal() {
  const std::string caption = platform::ToDisplayUtf8(GetAppTitle());
  const int answer =
      platform::ShowMessageBox(kQuestions[kind_], caption, platform::kMbYesNo | platform::kMbIconQuestion);
  return CScriptValue(answer == platform::kIdYes ? 0 : 1);
}
