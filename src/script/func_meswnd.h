// Library 2: the scripts' handle on the message window: its colour from the configuration (0),
// resetting its text registers (1), showing it (2 with 1) or hiding it (2 with any other value),
// and the click wait after a message (3, pushing the value that ended the wait). The library
// keeps no state of its own.
//
// The window is the game parts' message window. Before the parts are made there is none: each
// function takes its arguments and does nothing, and the click wait gives -1, so the script's
// stack stays whole.
#pragma once

#include "script/ifunc.h"

class CFuncMesWnd : public IFunc {
 public:
  void Execute(CScript* script) override;
};

void RegisterMesWndLibrary();
