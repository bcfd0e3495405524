// A modal screen as its owners see it: the game parts, the script libraries and the game
// commands build or fetch a screen and run it; it runs its own loop inside the current script
// step and ends with one script value as its result. Parts of the game's screen (the message
// window, the choice menu) can also be shown and hidden around the system menu.
//
// The screens themselves derive from the screen base ISelect (ui/select.h), which gives the
// loop, the input dispatch and the services. The interface lives here, below the screens, so
// that the game parts can hold and run screens built by the subsystems above them; the
// interfaces of particular screens derive from it virtually, so that one screen object is one
// IScreen however many of them it implements.
#pragma once
#include "script/script_value.h"

class IScreen {
 public:
  virtual ~IScreen() = default;
  virtual CScriptValue DoModal() = 0;
  // Makes one more piece of what the next run shows first, while the picture before it is still
  // on screen (the message window closing ahead of a menu page); false once nothing is left. A
  // run makes whatever was not made before it.
  virtual bool PrepareStep() { return false; }
  virtual void Show() {}
  virtual void Hide() {}
  virtual bool IsShown() { return false; }
};
