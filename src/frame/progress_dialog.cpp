/*
 * Runs the dialog through two callbacks: Draw paints it and records a press in pending_, and Act
 * turns that press into the dialog's answer. An empty answer means no button was pressed.
 */
#include "frame/progress_dialog.h"

#include <algorithm>
#include <utility>

void CProgress::OnInitDialog() {
  position_ = kRangeMin;
  pending_ = Pending::kNone;
}

void CProgress::SetPos(int position) { position_ = std::clamp(position, kRangeMin, kRangeMax); }

void CProgress::Draw(platform::DialogUi& ui) {
  // The bar takes a fraction, so position 25 is passed as 0.25.
  ui.Progress(static_cast<float>(position_ - kRangeMin) / static_cast<float>(kRangeMax - kRangeMin));
  if (ui.Button("OK", true) || ui.ConfirmAsked()) pending_ = Pending::kOk;
  ui.SameLine();
  // Tested after OK, so cancelling wins when both arrive in one drawing.
  if (ui.Button("キャンセル", true) || ui.CloseAsked()) pending_ = Pending::kCancel;
}

std::optional<int> CProgress::Act() {
  // Taking the press also clears it, so it is answered only once.
  switch (std::exchange(pending_, Pending::kNone)) {
    case Pending::kOk:
      return 1;
    case Pending::kCancel:
      return 0;
    case Pending::kNone:
      break;
  }
  return std::nullopt;
}

int CProgress::Run(platform::WindowHandle owner, const std::string& titleUtf8) {
  // This also discards any position set before Run.
  OnInitDialog();
  platform::DialogDescription description;
  description.titleUtf8 = titleUtf8;
  description.width = 360;
  description.texts = {"OK", "キャンセル"};
  return platform::RunDialog(owner, description,
                             {[this](platform::DialogUi& ui) { Draw(ui); }, [this] { return Act(); }});
}
