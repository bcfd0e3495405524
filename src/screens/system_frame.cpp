/*
 * Keeps the system screens' common parts in one process-wide object, frees them in one place, and
 * finds a tab's help text and position by its number.
 */
#include "screens/system_frame.h"

#include "graphics/glyph_font.h"
#include "graphics/sprite_layer.h"
#include "ui/text_table.h"

namespace system_frame {

namespace {

constexpr ScreenText kTabHelpTexts[] = {
    {kTabSettings, "システム設定を開きます"}, {kTabSoundSettings, "サウンド設定を開きます"},
    {kTabBacklog, "履歴画面を開きます"},      {kTabSave, "セーブ画面を開きます"},
    {kTabLoad, "ロード画面を開きます"},       {kTabNotebook, "捜査手帳を開きます"},
    {kTabTitle, "タイトル画面に戻ります"},    {kTabQuit, "ゲームを終了します"},
};

}  // namespace

std::string TabHelpText(int32_t tab) { return FindScreenText(kTabHelpTexts, tab); }

const TabPlace* FindTabPlace(int32_t tab) {
  for (const TabPlace& place : kTabPlaces) {
    if (place.tab == tab) return &place;
  }
  return nullptr;
}

Parts::Parts() = default;
Parts::~Parts() = default;

void Parts::Free() {
  for (auto& tab : tabs) tab.reset();
  basePicture.reset();
  baseCopy.reset();
  upperWork.reset();
  lowerWork.reset();
  // Skipped when no font was made, so Free also works on a partly built or already emptied set.
  if (font) font->Release();
  font.reset();
  helpBar.reset();
  // Only forgotten, not destroyed, because the frame does not own the attached sheet.
  sheet = nullptr;
}

Parts& SharedParts() {
  static Parts parts;
  return parts;
}

}  // namespace system_frame
