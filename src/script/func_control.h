// The small libraries that move control between scripts, read the player's input and keep the
// user configuration:
//   21 CFuncScript  jump to, call, or call as resident a script of the script archive;
//   12 CFuncMouse   the cursor: shown or hidden, its position in logical screen coordinates,
//                   the wheel;
//   26 CFuncUI      waiting for the player's decision or a time, buttons, the main window;
//   28 CFuncWait    a timed wait that the player may cut short;
//   25 CFuncXML     values of the user configuration by path.
#pragma once
#include <cstdint>

#include "script/ifunc.h"

class CFuncScript : public IFunc {
 public:
  void Execute(CScript* script) override;
};

class CFuncMouse : public IFunc {
 public:
  void Execute(CScript* script) override;
};

class CFuncUI : public IFunc {
 public:
  void Execute(CScript* script) override;

 private:
  // Waits for the player: with ms below 1 until a decision is given and released (or skipping
  // starts), otherwise for ms milliseconds unless a decision or a skip cuts it short.
  void WaitInput(int32_t ms);
  // Skipping is allowed and Ctrl or one of the skip latches is on.
  bool SkipHeld();
  bool DecisionDown();
  bool CtrlDown();
  bool ModifiersOff();
};

class CFuncWait : public IFunc {
 public:
  void Execute(CScript* script) override;
};

class CFuncXML : public IFunc {
 public:
  void Execute(CScript* script) override;
};

// Registers the five libraries under their numbers.
void RegisterControlLibraries();
