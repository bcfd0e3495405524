// The title screen as the game command library runs it: made through the screen registry, its
// parts made once, then run in a menu (0 the main menu, 1 the extras menu). Its result goes back
// to the script; continuing or loading a game from it does not return (the document restarts
// from the save).
#pragma once
#include <cstdint>

#include "script/screen.h"

class ITitleScreen : public virtual IScreen {
 public:
  // 1 when the screen's parts are made; 0 when they cannot be (the screen has said why).
  virtual int CreateParts() = 0;
  virtual CScriptValue Run(int32_t menu) = 0;
};
