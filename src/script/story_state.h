// The story's state as a save writes it and a load or a restart replaces it: the variable store,
// the save-data table scripts change and its copy at the last save point, the slot whose save data
// waits for its flag file, and the script call stack written into a table. The save code takes
// this and nothing more of the document that runs the story.
#pragma once
#include <cstddef>

class CSaveData;
class CScriptFlags;
class CSlotSaves;

class IStoryState {
 public:
  virtual ~IStoryState() = default;

  virtual CScriptFlags& GetFlags() = 0;
  virtual CSaveData& GetSaveData() = 0;       // the table scripts change
  virtual CSaveData& GetSavePointData() = 0;  // the copy taken at the last save or choice point
  // The save slot whose save data waits for its flag file (slot_saves.h).
  virtual CSlotSaves& GetSlotSaves() = 0;
  // Writes the script call stack into the table as group 0xFFFF.
  virtual void StoreScriptStack(CSaveData& table) = 0;

  // The end of the shared byte flags (1000 up to here) that the store read from flag file 0 this
  // run, or wrote into it whole; 0 before. Up to there the store is the player's progress, and
  // flag file 0 takes it as it stands (shared_flags.h).
  size_t GetSharedFlagsReadEnd() const { return sharedFlagsReadEnd_; }
  void SetSharedFlagsReadEnd(size_t end) { sharedFlagsReadEnd_ = end; }

 private:
  size_t sharedFlagsReadEnd_ = 0;
};
