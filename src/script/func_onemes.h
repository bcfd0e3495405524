// Library 24: the scripts' side of the read-already record. Sizes and clears it, loads it from
// and saves it to "%sonemes.dat", marks messages and asks whether they were read.
#pragma once
#include "script/ifunc.h"

class CReadBuffer;

class CFuncOneMes : public IFunc {
 public:
  CFuncOneMes();
  void Execute(CScript* script) override;
  // Writes the record to "%sonemes.dat" (a script error when there is none or it cannot be written).
  void Save();

 private:
  void Load();

  CReadBuffer* readBuffer_;
};
