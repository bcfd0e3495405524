// Library 1: choices. Scripts make a selection group current for the choice items that follow,
// run the choice menu, move between the choice snapshots the document keeps (back, forward,
// retry), write and read the snapshot file of a save slot, and jump to the choice target of the
// restored state.
//
// Moving to a snapshot restores the variable store (but its raw bytes) and both save-data tables
// from it and throws kRestoreScriptStack, so that the document rebuilds the script call stack there.
// A current index that names no snapshot (after a clear or a file read) is refused with a script
// error. The choice menu is the game parts'; before they are made function 2 pushes -1, as a
// menu left without a choice.
#pragma once
#include <cstdint>

#include "script/ifunc.h"

class CChoiceSave;
struct ChoiceSnapshot;

class CFuncSelect : public IFunc {
 public:
  CFuncSelect();
  void Execute(CScript* script) override;

  // Restores the document from the snapshot and restarts there (throws kRestoreScriptStack).
  void RestoreChoice(const ChoiceSnapshot& snapshot);
  // Writes the snapshots to the choice file of a save slot (a script error when it cannot); 1
  // when written.
  int SaveChoiceFile(uint32_t number);
  // Reads the choice file of a save slot into the store; false, after a script error, when it is
  // refused, missing or damaged (the store is then left as it was).
  static bool ReadChoiceFile(uint32_t number, CChoiceSave& into);

 private:
  // Makes the snapshot at `current + step` current and restores it; nothing when there is none.
  void MoveTo(int32_t step);
  bool CheckCurrent();
  void LoadFile(uint32_t number);
  void JumpToChoice(CScript* script);

  CChoiceSave* choices_;
};

// Libraries 1 (choices) and 2 (the message window).
void RegisterChoiceLibraries();
