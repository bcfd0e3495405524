// Library 27, the save-data library: scripts' access to the document's two save-data tables
// (the current one, which scripts change, and the save-point copy that a save file is written
// from) and to the file "%sSaveData%03u.dat". Records move to and from the value store of the
// document's flags; every range of values is checked against that store.
#pragma once
#include <cstdint>

#include "script/ifunc.h"

class CSaveData;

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
