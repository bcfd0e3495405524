// The whole game state put into a save slot and taken straight back from it, for a restart from
// that slot: the choice snapshots, the script call stack in the save-point table with the save
// data file and the flag file (which commit as one, slot_saves.h), then the three read back into
// the document. The files are written and read by the writers and readers of a script's save and
// load, so the slot is one that a script could have saved and any load can read.
//
// The read-back goes into copies first and replaces the document's stores only once all three
// were read: when any file cannot be written or read (each told through the script-error path),
// the document is left exactly as it was and the game goes on where it is.
#pragma once
#include <cstdint>

class CChoiceSave;
class IStoryState;

// True when the slot was written and the document and its choice snapshots now hold what it read
// back (false without snapshots); the caller then restarts the script stack from the current save
// data (kRestoreScriptStack).
bool SaveAndReloadSlot(IStoryState& document, CChoiceSave* choices, uint32_t number);
