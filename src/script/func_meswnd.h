// Library 2: the scripts' handle on the message window: its colour from the configuration (0),
// resetting its text registers (1), showing it (2 with 1) or hiding it (2 with any other value),
// and the click wait after a message (3, pushing the value that ended the wait). The library
// keeps no state of its own.
//
// The message window belongs to the game's screens; until they are there, every function reports
// a script error, pops its arguments, and function 3 pushes -1 so the script's stack stays whole.
#pragma once

#include "script/ifunc.h"

class CFuncMesWnd : public IFunc {
 public:
  void Execute(CScript* script) override;
};

void RegisterMesWndLibrary();
