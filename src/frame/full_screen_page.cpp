/*
 * Edits the full-screen settings on a working copy while opening_ keeps what the configuration
 * held when the page opened. Open must run first, since Apply and Test compare with those values
 * and Test and Cancel write them back. A chosen row enters the working size only in WriteWorking,
 * which both Apply and Test go through.
 */
#include "frame/full_screen_page.h"

#include <cstdio>
#include <utility>

#include "frame/screen_sizes.h"
#include "frame/user_config.h"
#include "platform/message_box.h"

FullScreenValues ReadFullScreenValues() {
  const ScreenSize full = GetFullScreenSize();
  return FullScreenValues{GetScreenChangeMode(), GetConfigInt("/Screen/Full/DrawMode", 1), full.width, full.height};
}

void WriteFullScreenValues(const FullScreenValues& values) {
  SetConfigInt("/Screen/Full/Width", values.width);
  SetConfigInt("/Screen/Full/Height", values.height);
  SetConfigInt("/Screen/ChangeMode", values.changeMode);
  SetConfigInt("/Screen/Full/DrawMode", values.drawMode);
}

std::string DescribeFullScreenValues(const FullScreenValues& values) {
  std::string text;
  if (values.changeMode == 1) {
    char mode[128];
    std::snprintf(mode, sizeof mode, "■ビデオモード\n「%4u × %4u 32 bit（ True Color ）」\n",
                  static_cast<unsigned>(values.width), static_cast<unsigned>(values.height));
    text = std::string("■切り替え方法\n「フルスクリーン」\n") + mode;
  } else {
    text = "■切り替え方法\n「仮想フルスクリーン」\n";
  }
  static const char* const kDrawModes[] = {
      "「ディスプレイ解像度に合わせて拡大縮小しないで表示。」\n",
      "「ディスプレイ解像度に合わせて表示。（相対縦横比を維持）」\n",
      "「ディスプレイ解像度の横幅に合わせて表示。（相対縦横比を維持）」\n",
      "「ディスプレイ解像度の縦幅に合わせて表示。（相対縦横比を維持）」\n",
      "「ディスプレイ解像度と同じ大きさで表示。（相対縦横比を無視）」\n",
  };
  text += "■表示方法\n";
  // The value indexes the table, so its range is checked first; a mode of 7 leaves the heading
  // without a line below it.
  if (values.drawMode >= 0 && values.drawMode <= 4) text += kDrawModes[values.drawMode];
  return text + "に設定しました。";
}

CFullScreenDLG::CFullScreenDLG(IWindowModeActions& actions, DisplayFacts facts)
    : actions_(actions), facts_(std::move(facts)) {}

void CFullScreenDLG::Open() {
  opening_ = ReadFullScreenValues();
  working_ = opening_;
  if (IsListEnabled()) FillList();
}

void CFullScreenDLG::FillList() {
  rows_ = ListResolutions(facts_.modes, facts_.logical, listSmaller_, facts_.monitor);
  selected_ = ChooseResolutionRow(rows_, ScreenSize{working_.width, working_.height}, facts_.desktop, facts_.monitor);
}

void CFullScreenDLG::ClearList() {
  rows_.clear();
  selected_ = -1;
}

void CFullScreenDLG::ChooseChangeMode(int32_t mode) {
  if (mode == 1 && !facts_.hardwareModes) return;
  working_.changeMode = mode;
  if (mode == 1) {
    FillList();
  } else {
    // The working width and height stay, so coming back to mode 1 selects a row from them again.
    ClearList();
  }
}

void CFullScreenDLG::ChooseDrawMode(int32_t mode) { working_.drawMode = mode; }

void CFullScreenDLG::ToggleListSmaller() {
  listSmaller_ = !listSmaller_;
  if (IsListEnabled()) FillList();
}

void CFullScreenDLG::SelectRow(int row) {
  // -1 is allowed and means no row; an index past the list leaves the selection as it was.
  if (row >= -1 && row < static_cast<int>(rows_.size())) selected_ = row;
}

void CFullScreenDLG::Reset() {
  ClearList();
  // Virtual full screen, draw mode 1 and the logical size. Only the size is written at once; the
  // two modes wait for Apply or Test.
  working_ = FullScreenValues{0, 1, facts_.logical.width, facts_.logical.height};
  SetConfigInt("/Screen/Full/Width", working_.width);
  SetConfigInt("/Screen/Full/Height", working_.height);
}

bool CFullScreenDLG::WriteWorking() {
  if (working_.changeMode == 1) {
    // Checked before the first write, so a refusal leaves the configuration as it was.
    if (selected_ < 0) {
      actions_.ShowMessage("ハードウェアフルスクリーン時の解像度を選択して下さい。", 0);
      return false;
    }
    working_.width = static_cast<int32_t>(rows_[selected_].mode.width);
    working_.height = static_cast<int32_t>(rows_[selected_].mode.height);
    SetConfigInt("/Screen/Full/Width", working_.width);
    SetConfigInt("/Screen/Full/Height", working_.height);
  }
  SetConfigInt("/Screen/ChangeMode", working_.changeMode);
  SetConfigInt("/Screen/Full/DrawMode", working_.drawMode);
  return true;
}

bool CFullScreenDLG::Apply() {
  if (!WriteWorking()) return false;
  if (ReadFullScreenValues() == opening_) return true;
  if (actions_.IsFullScreen()) {
    // Full screen is left and entered again so that it starts with the new values.
    actions_.SwitchToWindow();
    actions_.SwitchToFullScreen();
  }
  actions_.ShowMessage(DescribeFullScreenValues(ReadFullScreenValues()), platform::kMbIconAsterisk);
  return true;
}

void CFullScreenDLG::Test() {
  if (!WriteWorking()) return;
  if (ReadFullScreenValues() == opening_) return;
  const bool wasFullScreen = actions_.IsFullScreen();
  actions_.ShowDialog(false);
  if (wasFullScreen) actions_.SwitchToWindow();
  actions_.SwitchToFullScreen();
  actions_.RunTestCountdown();
  // The opening values go back before the switches below, so a player who was in full screen
  // returns to it with the old settings. working_ keeps the tried ones for a later Apply.
  WriteFullScreenValues(opening_);
  actions_.SwitchToWindow();
  if (wasFullScreen) actions_.SwitchToFullScreen();
  actions_.ShowDialog(true);
}

void CFullScreenDLG::Cancel() { WriteFullScreenValues(opening_); }
