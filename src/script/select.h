// The modal screens the game parts hold and scripts run. A screen runs its own loop inside the
// current script step and ends with one script value as its result; parts of the game's screen
// (the message window, the choice menu) can also be shown and hidden around the system menu.
#pragma once
#include "script/script_value.h"

class ISelect {
 public:
  virtual ~ISelect() = default;
  virtual CScriptValue DoModal() = 0;
  virtual void Show() {}
  virtual void Hide() {}
  virtual bool IsShown() { return false; }
};
