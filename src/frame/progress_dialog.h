// The progress dialog: a bar from 0 to 100 and the two buttons. It starts empty each time it is
// opened; OK answers 1, Cancel, Escape or the close box 0.
#pragma once
#include <optional>
#include <string>

#include "platform/dialog_ui.h"

class CProgress {
 public:
  static constexpr int kRangeMin = 0;
  static constexpr int kRangeMax = 100;

  // The bar is emptied whenever the dialog comes up.
  void OnInitDialog();
  // Positions outside the range are held at its ends, as the bar control does.
  void SetPos(int position);
  int GetPos() const { return position_; }

  void Draw(platform::DialogUi& ui);
  std::optional<int> Act();  // 1 OK, 0 cancel or the close box
  // 1 or 0; -1 when the dialog cannot be shown over the window.
  int Run(platform::WindowHandle owner, const std::string& titleUtf8);

 private:
  enum class Pending { kNone, kOk, kCancel };
  int position_ = kRangeMin;
  Pending pending_ = Pending::kNone;
};
