// The window-size page of the window settings: a slider from 50% to 200% of the game's screen
// that resizes the main window at once; OK keeps the size, cancel puts back the opening one.
#pragma once
#include <cstdint>
#include <string>

#include "frame/win_app.h"
#include "frame/window_mode_actions.h"

class CWindowSizeDLG {
 public:
  static constexpr int kMinPercent = 50;
  static constexpr int kMaxPercent = 200;

  CWindowSizeDLG(IWindowModeActions& actions, ScreenSize logical);

  void Open();
  // The slider moved to a percentage (the window follows at once).
  void Slide(int percent);
  // The slider was let go: the picture follows the window.
  void EndSlide();
  void Reset();
  void Ok();
  void Cancel();

  int GetPercent() const { return percent_; }
  ScreenSize GetWorking() const { return working_; }
  std::string GetSizeText() const;  // "1280 x 720"

 private:
  void ResizeTo(int percent);

  IWindowModeActions& actions_;
  ScreenSize logical_;
  ScreenSize working_{0, 0};
  ScreenSize opening_{0, 0};
  int percent_ = 100;
};
