/*
 * Supplies the menu tree and the shortcut keys. Both use the same command ids, so Alt+F4 and the
 * quit item name one command.
 */
#include "frame/resources.h"

std::vector<platform::MenuItemSpec> MainMenuResource() {
  using Item = platform::MenuItemSpec;
  // Entries that only open a submenu, and the one with empty text, carry id 0 instead of a
  // command.
  return {
      Item{"終了", 0, {Item{"ゲームの終了", ID_QUIT, {}}, Item{"タイトルへ戻る", ID_RETURN_TO_TITLE, {}}}},
      Item{"ウィンドウ",
           0,
           {Item{"最小化", ID_MINIMIZE, {}}, Item{"最大化", ID_MAXIMIZE, {}}, Item{"元のサイズに戻す", ID_RESTORE, {}},
            Item{"", 0, {}}, Item{"ウィンドウ設定", ID_WINDOW_SETTINGS, {}}}},
      Item{"メッセージ", 0, {Item{"既読スキップ", ID_READ_SKIP, {}}, Item{"文章自動再生", ID_AUTO_READ, {}}}},
      Item{"環境設定", ID_CONFIGURATION, {}},
      Item{"ヘルプ", 0, {Item{"電子マニュアル", ID_MANUAL, {}}, Item{"バージョン情報", ID_VERSION, {}}}},
  };
}

const std::vector<platform::Accelerator>& MainAccelerators() {
  // Built once, so the returned reference stays valid between calls.
  static const std::vector<platform::Accelerator> table = {
      {FVIRTKEY | FALT, VK_F4, ID_QUIT},
      {FVIRTKEY | FALT, VK_RETURN, ID_TOGGLE_SCREEN},
      {FVIRTKEY, VK_F1, ID_AUTO_READ},
  };
  return table;
}
