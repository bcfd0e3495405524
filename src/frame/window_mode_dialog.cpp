/*
 * Shows the window settings on two tabbed pages and carries out what the player chooses. Draw only
 * notes the choice as a pending action; Act takes it up afterwards and hands it to the full-screen
 * page, the window-size page or the dialog itself. This keeps the settings from changing halfway
 * through a drawn frame. The exception is slider_, the slider's own position, which the control
 * writes while drawing and which is brought back in line with the window-size page on opening and
 * after a reset. Open has to run before the first Draw.
 */
#include "frame/window_mode_dialog.h"

#include <utility>

namespace {

const char* const kTabs[] = {"フルスクリーンモード設定", "ウィンドウサイズ設定"};
// Entry 0 belongs to draw mode 1 and entry 3 to draw mode 4; kDrawModeTips follows the same order,
// so the two have to be changed together.
const char* const kDrawModeLabels[] = {
    "ディスプレイ解像度に合わせる（縦横比を維持）",
    "横幅に合わせる（縦横比を維持）",
    "縦幅に合わせる（縦横比を維持）",
    "画面全体に引き伸ばす（縦横比を無視）",
};
const char* const kDrawModeTips[] = {
    "フルスクリーン時のゲーム画面サイズを相対縦横比を維持したまま、ディスプレイ解像度に合わせて拡大縮小します。",
    "フルスクリーン時のゲーム画面サイズを相対縦横比を維持したまま、ディスプレイ解像度の横幅に合わせて拡大縮小します。\n"
    "※解像度によっては、ゲーム画面の上下が画面からはみ出る場合があります。",
    "フルスクリーン時のゲーム画面サイズを相対縦横比を維持したまま、ディスプレイ解像度の縦幅に合わせて拡大縮小します。\n"
    "※解像度によっては、ゲーム画面の左右が画面からはみ出る場合があります。",
    "フルスクリーン時のゲーム画面サイズを、ディスプレイ解像度に合わせて拡大縮小します。\n"
    "※相対縦横比を無視して拡大縮小します。",
};
const char kVirtualLabel[] = "仮想フルスクリーン";
const char kVirtualTip[] = "現在のディスプレイ解像度のまま、ゲーム画面を拡大縮小して表示します。";
const char kHardwareLabel[] = "フルスクリーン（解像度を変更）";
const char kHardwareTip[] = "ディスプレイ解像度を「フルスクリーン」の解像度で選択した解像度に変更します。";
const char kListHeading[] = "ディスプレイリスト";
const char kSmallerLabel[] = "推奨解像度未満も表示する";
const char kSmallerTip[] =
    "推奨ディスプレイ解像度未満のディスプレイ解像度もリストに表示します。\n"
    "※推奨ディスプレイ解像度未満の解像度を選択した場合ゲーム画面の上下左右が画面からはみ出る場合があります。";
const char kPageResetLabel[] = "初期値に戻す";
const char kPageResetTip[] = "設定を初期値に戻します。";
const char kTestLabel[] = "テスト";
const char kTestTip[] = "現在の設定でテストします。";
const char kSliderTip[] = "つまみを左右に動かすとウィンドウが拡大・縮小されます。";
const char kResetAllLabel[] = "すべて初期値に戻す";
const char kResetAllTip[] = "「フルスクリーンモード設定」及び「ウィンドウサイズ設定」を初期値に戻します。";
const char kOkLabel[] = "OK";
const char kCancelLabel[] = "キャンセル";
const char kTitle[] = "ウィンドウ設定";

}  // namespace

// The dialog and both pages work through the caller's actions object, which therefore has to
// outlive them. The facts are not moved into the first page, because the second one reads them
// too.
CWindowModeDLG::CWindowModeDLG(IWindowModeActions& actions, DisplayFacts facts)
    : actions_(actions),
      fullScreen_(actions, facts),
      windowSize_(actions, facts.logical, facts.clientRoom) {}

void CWindowModeDLG::Open() {
  fullScreen_.Open();
  windowSize_.Open();
  // Taken after the page has opened, so the slider starts at the percentage the page holds now.
  slider_ = windowSize_.GetPercent();
  tab_ = kFullScreenTab;
}

void CWindowModeDLG::ChooseTab(int tab) {
  // The window-size page can be chosen only while the game runs in a window; in full screen that
  // request, like an unknown tab number, ends on the full-screen page.
  tab_ = tab == kWindowSizeTab && !actions_.IsFullScreen() ? kWindowSizeTab : kFullScreenTab;
}

void CWindowModeDLG::Reset() {
  // Remembered before switching, since the answer changes with the switch. Both pages are reset
  // while the game is in a window, and full screen is entered again only if it was on before.
  const bool wasFullScreen = actions_.IsFullScreen();
  if (wasFullScreen) actions_.SwitchToWindow();
  fullScreen_.Reset();
  windowSize_.Reset();
  slider_ = windowSize_.GetPercent();
  if (wasFullScreen) actions_.SwitchToFullScreen();
}

bool CWindowModeDLG::Ok() {
  // The full-screen page goes first because it can refuse. In that case the window-size page is
  // not confirmed either, and Act returns no value.
  if (!fullScreen_.Apply()) return false;
  windowSize_.Ok();
  return true;
}

void CWindowModeDLG::Cancel() {
  fullScreen_.Cancel();
  windowSize_.Cancel();
}

void CWindowModeDLG::Draw(platform::DialogUi& ui) {
  const bool fullScreen = actions_.IsFullScreen();
  const std::vector<std::string> tabs(std::begin(kTabs), std::end(kTabs));
  // In full screen the mask carries the bit of the window-size tab, under the same condition by
  // which ChooseTab turns that tab down.
  const int chosen = ui.Tabs(tabs, tab_, fullScreen ? 1u << kWindowSizeTab : 0u);
  // The tab is not switched here: the rest of this frame still draws the page of the old tab, and
  // Act switches it.
  if (chosen != tab_) Note(Pending::kTab, chosen);
  if (tab_ == kFullScreenTab) {
    DrawFullScreenPage(ui);
  } else {
    DrawWindowSizePage(ui);
  }
  ui.Separator();
  if (ui.Button(kResetAllLabel, true)) Note(Pending::kReset);
  ui.Tooltip(kResetAllTip);
  ui.SameLine();
  if (ui.Button(kOkLabel, true)) Note(Pending::kOk);
  ui.SameLine();
  if (ui.Button(kCancelLabel, true)) Note(Pending::kCancel);
  // These requests take the same way as the two buttons, so confirming and cancelling each have a
  // single path through Act.
  if (ui.ConfirmAsked()) Note(Pending::kOk);
  if (ui.CloseAsked()) Note(Pending::kCancel);
}

void CWindowModeDLG::DrawFullScreenPage(platform::DialogUi& ui) {
  const FullScreenValues& working = fullScreen_.GetWorking();
  if (ui.Radio(kVirtualLabel, working.changeMode == 0, true)) Note(Pending::kChangeMode, 0);
  ui.Tooltip(kVirtualTip);
  // Mode 1 changes the display's resolution, mode 0 keeps it; the third argument makes this choice
  // depend on whether the page offers it.
  if (ui.Radio(kHardwareLabel, working.changeMode == 1, fullScreen_.IsHardwareOffered())) {
    Note(Pending::kChangeMode, 1);
  }
  ui.Tooltip(kHardwareTip);
  std::vector<std::string> rows;
  for (const ResolutionRow& row : fullScreen_.GetRows()) rows.push_back(row.text);
  const bool listEnabled = fullScreen_.IsListEnabled();
  const int row = ui.List(kListHeading, rows, fullScreen_.GetSelectedRow(), listEnabled, 8);
  // The list hands back a row on every frame, so only one that differs from the page's selection
  // counts as a choice.
  if (row != fullScreen_.GetSelectedRow()) Note(Pending::kRow, row);
  if (ui.CheckBox(kSmallerLabel, fullScreen_.GetListSmaller(), listEnabled)) Note(Pending::kListSmaller);
  ui.Tooltip(kSmallerTip);
  for (int mode = 1; mode <= 4; ++mode) {
    // Modes count from 1 and the arrays from 0: mode 3 takes entry 2, the label for fitting the
    // height.
    if (ui.Radio(kDrawModeLabels[mode - 1], working.drawMode == mode, true)) Note(Pending::kDrawMode, mode);
    ui.Tooltip(kDrawModeTips[mode - 1]);
  }
  if (ui.Button(kTestLabel, true)) Note(Pending::kTest);
  ui.Tooltip(kTestTip);
  ui.SameLine();
  if (ui.Button(kPageResetLabel, true)) Note(Pending::kPageReset);
  ui.Tooltip(kPageResetTip);
}

void CWindowModeDLG::DrawWindowSizePage(platform::DialogUi& ui) {
  // The control moves slider_ itself. Each movement is noted with the new percentage, and the
  // release without one, since the page has had the value from the movements.
  switch (ui.Slider(&slider_, CWindowSizeDLG::kMinPercent, windowSize_.GetMaxPercent())) {
    case platform::DialogUi::SliderChange::kMoved:
      Note(Pending::kSlide, slider_);
      break;
    case platform::DialogUi::SliderChange::kReleased:
      Note(Pending::kEndSlide);
      break;
    case platform::DialogUi::SliderChange::kNone:
      break;
  }
  ui.Tooltip(kSliderTip);
  ui.Text(windowSize_.GetSizeText());
  if (ui.Button(kPageResetLabel, true)) Note(Pending::kSizeReset);
  ui.Tooltip(kPageResetTip);
}

std::optional<int> CWindowModeDLG::Act() {
  // Emptied before the action runs, so that an action is carried out once and anything noted while
  // it runs is not wiped out afterwards. The value is copied for the same reason.
  const Pending what = std::exchange(pending_, Pending::kNone);
  const int value = pendingValue_;
  switch (what) {
    case Pending::kNone:
      break;
    case Pending::kTab:
      ChooseTab(value);
      break;
    case Pending::kChangeMode:
      fullScreen_.ChooseChangeMode(value);
      break;
    case Pending::kDrawMode:
      fullScreen_.ChooseDrawMode(value);
      break;
    case Pending::kListSmaller:
      fullScreen_.ToggleListSmaller();
      break;
    case Pending::kRow:
      fullScreen_.SelectRow(value);
      break;
    case Pending::kPageReset:
      fullScreen_.Reset();
      break;
    case Pending::kTest:
      fullScreen_.Test();
      break;
    case Pending::kSlide:
      windowSize_.Slide(value);
      break;
    case Pending::kEndSlide:
      windowSize_.EndSlide();
      break;
    case Pending::kSizeReset:
      windowSize_.Reset();
      // The page's reset does not touch slider_, which would otherwise keep showing the old
      // percentage.
      slider_ = windowSize_.GetPercent();
      break;
    case Pending::kReset:
      Reset();
      break;
    case Pending::kOk:
      // A refused confirmation falls through to the empty result, just like an ordinary action;
      // only a successful OK gives 1 and a cancel 0.
      if (Ok()) return 1;
      break;
    case Pending::kCancel:
      Cancel();
      return 0;
  }
  return std::nullopt;
}

// The resolution rows are taken as they stand at the time of the call, so RunWindowModeDialog asks
// for the texts only after Open.
std::vector<std::string> CWindowModeDLG::Texts() const {
  std::vector<std::string> texts = {kTitle, kVirtualLabel, kVirtualTip, kHardwareLabel, kHardwareTip, kListHeading,
                                    kSmallerLabel, kSmallerTip, kPageResetLabel, kPageResetTip, kTestLabel,
                                    kTestTip, kSliderTip, kResetAllLabel, kResetAllTip, kOkLabel, kCancelLabel,
                                    "0123456789 x×★（）%　", "ハードウェアフルスクリーン時の解像度を選択して下さい。"};
  texts.insert(texts.end(), std::begin(kTabs), std::end(kTabs));
  texts.insert(texts.end(), std::begin(kDrawModeLabels), std::end(kDrawModeLabels));
  texts.insert(texts.end(), std::begin(kDrawModeTips), std::end(kDrawModeTips));
  for (const ResolutionRow& row : fullScreen_.GetRows()) texts.push_back(row.text);
  texts.push_back("32 Bit Color（ True Color ）");
  return texts;
}

int RunWindowModeDialog(platform::WindowHandle owner, IWindowModeActions& actions, DisplayFacts facts) {
  CWindowModeDLG dialog(actions, std::move(facts));
  dialog.Open();
  platform::DialogDescription description;
  description.titleUtf8 = kTitle;
  description.width = 560;
  description.texts = dialog.Texts();
  // Both callbacks hold the local dialog by reference, so it has to stay alive until RunDialog has
  // returned. The first draws a frame and the second carries out what was noted in it.
  const int result = platform::RunDialog(
      owner, description, {[&dialog](platform::DialogUi& ui) { dialog.Draw(ui); }, [&dialog] { return dialog.Act(); }});
  return result;
}
