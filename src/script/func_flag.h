// Library 14, the flag library: sizing the stores, whole and ranged reads and writes of the flag
// files, merging the shared flags into a file, clearing and filling, and loading a saved game.
// The save and load screens, the system menu, skip mode and the history restore use its file
// operations directly (SaveFlagFile of a CFuncFlag carries the shared flags into a file).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/critical_section.h"
#include "script/ifunc.h"

class CScriptFlags;

class IFuncFlag : public IFunc {
 public:
  // The store is the given one, or the document's flags when none is given.
  // Loads file n; 0 (after a script error) when it is missing or damaged, the store unchanged.
  virtual int LoadFlagFile(uint32_t number, CScriptFlags* store = nullptr);
  // Writes the store to file n durably; 0 (after a script error) when it could not be written.
  int WriteFlagFile(uint32_t number, const CScriptFlags* store = nullptr);
  // Raises every byte flag of file n to the larger of it and the store's; the file's other stores
  // stay. A file with more byte flags than the store is refused and nothing is written.
  virtual int SaveFlagFile(uint32_t number, const CScriptFlags* store = nullptr);
  virtual int ReadFlagFile(uint32_t number, CScriptFlags* store = nullptr) { return LoadFlagFile(number, store); }
  // The document's flags become a copy of the store.
  void SetFlags(const CScriptFlags& store);

 protected:
  CCriticalSection lock_;  // held while a flag file is written
};

class CFuncFlag : public IFuncFlag {
 public:
  void Execute(CScript* script) override;
  // Merges only the shared byte flags (index 1000 up to the store's byte-flag count) into file n,
  // each the larger of the two. A missing file, or one with fewer byte flags than the store, is
  // refused and nothing is written.
  int SaveFlagFile(uint32_t number, const CScriptFlags* store = nullptr) override;
  // Copies count raw bytes from start of file n into the document's store, as function 5 does;
  // false (after a script error) when the file cannot be read or either store lacks a byte.
  bool LoadRawRange(uint32_t number, int32_t start, int32_t count);

 private:
  template <typename T>
  bool LoadRange(uint32_t number, int32_t start, int32_t count, std::vector<T> CScriptFlags::*field);
  template <typename T>
  void SaveRange(uint32_t number, int32_t start, int32_t count, std::vector<T> CScriptFlags::*field);
  void Resize();
  void ClearAll();
  void FillBytes();
};

// Registers library 14 (flags) and library 27 (save data).
void RegisterFlagAndSaveLibraries();
