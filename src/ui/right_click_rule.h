// What a right click (a cancel) does where the story waits for the player and saving is allowed:
// the message window, the choice menu and the investigation screens act alike, by the player's
// setting "what a right click does" (CSettings::GetSystemSetting):
//   0 hide the screen; 1 switch auto advance; 2 open the system menu at its first page;
//   3 switch read skip; 4 open the load screen when a save exists (value 53 is 1), else as 2;
//   5 open the save screen when the game allows a capture (game status bit 0), else as 2.
// After a menu (2, 4, 5) the screen shows itself again. Any other value does nothing.
#pragma once

struct ScreenContext;

// The screen's own part of each action.
class IRightClickScreen {
 public:
  virtual ~IRightClickScreen() = default;
  // 0: the screen hides itself (and whatever goes with it: the cancel sound, the hint).
  virtual void HideByRightClick() = 0;
  // 1 and 3: the setting has been switched; the screen shows the new state.
  virtual void AutoReadSwitched(bool on) = 0;
  virtual void ReadSkipSwitched(bool on) = 0;
  // 2, 4 and 5: the menu has closed.
  virtual void ShowAfterMenu() = 0;
};

// Runs the action of the player's setting; false for a value that names none.
bool RunRightClickRule(const ScreenContext& context, IRightClickScreen& screen);
