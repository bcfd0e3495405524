// The full-screen page of the window settings: virtual or hardware full screen, the hardware
// resolution and the picture's scaling. It edits working values; apply, test and cancel write
// them to the configuration, switch the display to show them and put back the opening ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/resolution_list.h"
#include "frame/screen_sizes.h"
#include "frame/window_mode_actions.h"

struct FullScreenValues {
  int32_t changeMode = 0;  // 0 virtual full screen, 1 the display's mode is changed
  int32_t drawMode = 1;    // "/Screen/Full/DrawMode"
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const FullScreenValues&) const = default;
};

FullScreenValues ReadFullScreenValues();
void WriteFullScreenValues(const FullScreenValues& values);

// Where the list's rows come from and what they are measured against.
struct DisplayFacts {
  std::vector<platform::DisplayMode> modes;
  ScreenSize logical{1280, 720};
  ScreenSize monitor{0, 0};  // the monitor that holds the window
  ScreenSize desktop{0, 0};  // the desktop's current mode
  ScreenSize clientRoom{0, 0};  // the largest client area the window shows whole (0 x 0: not known)
  bool hardwareModes = true;  // false where only virtual full screen is offered
};

class CFullScreenDLG {
 public:
  CFullScreenDLG(IWindowModeActions& actions, DisplayFacts facts);

  void Open();
  void ChooseChangeMode(int32_t mode);
  void ChooseDrawMode(int32_t mode);
  void ToggleListSmaller();
  void SelectRow(int row);
  void Reset();
  // Refuses (false, the player told) a hardware full screen without a resolution.
  bool Apply();
  void Test();
  void Cancel();

  const FullScreenValues& GetWorking() const { return working_; }
  const std::vector<ResolutionRow>& GetRows() const { return rows_; }
  int GetSelectedRow() const { return selected_; }
  bool IsListEnabled() const { return working_.changeMode == 1 && facts_.hardwareModes; }
  bool IsHardwareOffered() const { return facts_.hardwareModes; }
  bool GetListSmaller() const { return listSmaller_; }

 private:
  void FillList();
  void ClearList();
  // The selection check and the writes apply and test share; false when refused.
  bool WriteWorking();

  IWindowModeActions& actions_;
  DisplayFacts facts_;
  FullScreenValues opening_;
  FullScreenValues working_;
  bool listSmaller_ = false;
  std::vector<ResolutionRow> rows_;
  int selected_ = -1;
};

// The information box after an applied change (UTF-8).
std::string DescribeFullScreenValues(const FullScreenValues& values);
