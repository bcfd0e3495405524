// The operations on save slots: save into a slot, the quick and auto saves with their rotation,
// load (a chosen slot, the newest quick save, continue), and delete one or all. The save and load
// screens, the button bar, the game commands and the title screen run them.
//
// A save lands as one: the slot's files, the files its rotation moves and flag file 0 (the
// directory, the save-state values and the shared flags) are staged together and committed with
// CSlotCommit, so that a crash, a power loss or a full disk at any moment leaves either the
// previous state of every one of them or the new one. The variable store in memory changes only
// once the commit has happened; a failed save is told through the script-error path and leaves
// the game as it was. A rotation copies each moved file into the commit instead of renaming it,
// so that no save is gone before the new one is complete.
//
// A load reads every file into copies and replaces the document's stores only when all of them
// read cleanly; it then throws kRestoreScriptStack and never returns. A load that cannot read its
// files returns false after a script error, the game unchanged.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CChoiceSave;
class CScriptFlags;
class CSettings;
class CSlotCommit;
class IStoryState;

// What a save is made of and what a load replaces.
struct SaveSlotStores {
  IStoryState* document = nullptr;  // the variable store, the save-data tables, the script stack
  CChoiceSave* choices = nullptr;
  std::function<std::vector<uint8_t>()> thumbnail;  // the screen as the save shows it
  const CSettings* settings = nullptr;              // the player's: a load switches read skip off
};

class CSaveSlots {
 public:
  explicit CSaveSlots(SaveSlotStores stores) : stores_(std::move(stores)) {}

  // Saves into slot 0-119 with a note (null: none). True when the save landed.
  bool SaveSlot(uint32_t slot, const std::string* note);
  // Moves the quick saves one place on (the oldest drops out) and saves into slot 100; `reload`
  // first takes the directory from flag file 0.
  bool QuickSave(bool reload);
  // The same for the auto saves and slot 110, always from flag file 0's directory; it leaves the
  // continue slot alone.
  bool AutoSave();

  // Loads slot 0-119 and throws kRestoreScriptStack; false when it could not.
  bool LoadSlot(uint32_t slot);
  bool QuickLoad() { return LoadSlot(kQuickLoadSlot); }
  // Loads the newest save made by anything but the auto save, as flag file 0 names it.
  bool Continue();

  // The directory in memory taken from flag file 0. False when the file exists and cannot be
  // read; a missing file leaves the directory as it is.
  bool ReloadDirectory(bool withSaveValues = false);
  // The directory and the values that say whether a save and a save to continue from exist,
  // taken from flag file 0 into the store as the save and load screens open. False when the file
  // exists and cannot be read; a missing file leaves the store as it is.
  bool ReloadScreenState() { return ReloadDirectory(true); }
  // Marks the slot empty (its files stay on disk). Auto saves and empty slots are refused: false.
  bool DeleteSlot(uint32_t slot);
  // Marks every slot empty, the auto saves too. False when the change could not be written.
  bool DeleteAll();

 private:
  static constexpr uint32_t kQuickLoadSlot = 100;

  enum class Rotation { kNone, kQuick, kAuto };
  bool Save(uint32_t slot, const std::string* note, Rotation rotation, bool reload);
  // Stages the files of the rotated slots one place on and moves their entries in `next`; false,
  // told, when a file to move cannot be read or staged.
  // Saves gone from the folder drop out of the rotation; `gone` takes their flag files' names.
  bool StageRotation(CSlotCommit& commit, CScriptFlags& next, uint32_t firstSlot, std::vector<std::string>* gone);
  bool StageSlotFiles(CSlotCommit& commit, CScriptFlags& next, uint32_t slot);
  // Flag file 0 with the directory and save-state values of `next` (and, for a save, its shared
  // flags merged in), staged.
  bool StageSystemFile(CSlotCommit& commit, const CScriptFlags& next, bool mergeSharedFlags);
  // Writes flag file 0 from `next` and makes `next` the variable store when it was written.
  bool WriteSystemFile(CScriptFlags& next);
  // The directory of flag file 0 into `flags`, with the values that say whether a save and a save
  // to continue from exist when `withSaveValues`.
  bool ReadDirectoryInto(CScriptFlags& flags, bool withSaveValues = false);
  bool CommitOrReport(CSlotCommit& commit);

  SaveSlotStores stores_;
};
