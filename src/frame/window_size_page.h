// The window-size page of the window settings: a slider from 50% to 200% of the game's screen
// that resizes the main window at once; OK keeps the size, cancel puts back the opening one. The
// slider stops at the largest size whose window fits the desktop, when that is below 200%.
#pragma once
#include <cstdint>
#include <string>

#include "frame/screen_sizes.h"
#include "frame/window_mode_actions.h"

class CWindowSizeDLG {
 public:
  static constexpr int kMinPercent = 50;
  static constexpr int kMaxPercent = 200;

  // room: the largest client area the window can show whole (0 x 0: not known, no limit).
  CWindowSizeDLG(IWindowModeActions& actions, ScreenSize logical, ScreenSize room = {0, 0});

  void Open();
  // The slider moved to a percentage (the window follows at once).
  void Slide(int percent);
  // The slider was let go: the picture follows the window.
  void EndSlide();
  void Reset();
  void Ok();
  void Cancel();

  int GetPercent() const { return percent_; }
  // The slider's upper end.
  int GetMaxPercent() const { return maxPercent_; }
  ScreenSize GetWorking() const { return working_; }
  std::string GetSizeText() const;  // "1280 x 720"

 private:
  void ResizeTo(int percent);
  ScreenSize SizeFor(int percent) const;

  IWindowModeActions& actions_;
  ScreenSize logical_;
  ScreenSize working_{0, 0};
  ScreenSize opening_{0, 0};
  int percent_ = 100;
  int maxPercent_ = kMaxPercent;
};
