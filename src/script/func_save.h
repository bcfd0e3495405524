// Library 27, the save-data library: scripts' access to the document's two save-data tables
// (the current one, which scripts change, and the save-point copy that a save file is written
// from) and to the file "%sSaveData%03u.dat". Records move to and from the value store of the
// document's flags; every range of values is checked against that store.
#pragma once
#include <cstdint>

#include "script/ifunc.h"

class CSaveData;

enum class SaveDataRead {
  kRead,     // the table holds the file (empty for a missing file)
  kRefused,  // the file is not of the same save as the slot's other files: the table is untouched
  kDamaged,  // the file cannot be read or is damaged: the table is empty
};
// Reads the save data file of slot `number` into the table as library 27 function 1 does, the
// refusal and the damage told through the script-error path.
SaveDataRead ReadSaveDataFile(uint32_t number, CSaveData& into);

class CFuncSave : public IFunc {
 public:
  CFuncSave();
  void Execute(CScript* script) override;

 private:
  void RecordToValues();
  void GroupToValues();
  void ValuesToRecord();

  CSaveData* current_ = nullptr;
  CSaveData* savePoint_ = nullptr;
};
