// The window-settings dialog: the full-screen page and the window-size page under two tabs, with
// reset, OK and cancel. The window-size tab cannot be chosen in full screen (the window's size
// means nothing there). Drawn in the game's window by the dialog host.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/full_screen_page.h"
#include "frame/window_size_page.h"
#include "platform/dialog_ui.h"

class CWindowModeDLG {
 public:
  enum Tab : int { kFullScreenTab = 0, kWindowSizeTab = 1 };

  CWindowModeDLG(IWindowModeActions& actions, DisplayFacts facts);

  void Open();
  void ChooseTab(int tab);
  // Both pages back to their defaults, through the window when in full screen.
  void Reset();
  // False when the full-screen page refuses (the dialog stays open).
  bool Ok();
  void Cancel();

  int GetTab() const { return tab_; }
  CFullScreenDLG& GetFullScreenPage() { return fullScreen_; }
  CWindowSizeDLG& GetWindowSizePage() { return windowSize_; }

  // The dialog host's two steps (see platform::DialogHandlers).
  void Draw(platform::DialogUi& ui);
  std::optional<int> Act();
  // Every text the dialog can show, for the host's face.
  std::vector<std::string> Texts() const;

 private:
  void DrawFullScreenPage(platform::DialogUi& ui);
  void DrawWindowSizePage(platform::DialogUi& ui);

  enum class Pending {
    kNone, kTab, kChangeMode, kDrawMode, kListSmaller, kRow, kPageReset, kTest,
    kSlide, kEndSlide, kSizeReset, kReset, kOk, kCancel,
  };
  void Note(Pending what, int value = 0) {
    if (pending_ == Pending::kNone || pending_ == Pending::kSlide) {
      pending_ = what;
      pendingValue_ = value;
    }
  }

  IWindowModeActions& actions_;
  CFullScreenDLG fullScreen_;
  CWindowSizeDLG windowSize_;
  int tab_ = kFullScreenTab;
  int slider_ = 100;
  Pending pending_ = Pending::kNone;
  int pendingValue_ = 0;
};

// Runs the dialog over the owner window; 1 OK, 0 cancelled, -1 when it cannot be shown.
int RunWindowModeDialog(platform::WindowHandle owner, IWindowModeActions& actions, DisplayFacts facts);
