// A script document that only holds the stores: for the benchmarks that run the engine or save
// and load, where no script is opened, called or drawn. It is the script document while it lives.
#pragma once
#include <cstdint>
#include <string>

#include "script/save_data.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "script/slot_saves.h"

class QuietDocument : public IScriptDocument {
 public:
  QuietDocument() { SetScriptDocument(this); }
  ~QuietDocument() override { SetScriptDocument(nullptr); }
  QuietDocument(const QuietDocument&) = delete;
  QuietDocument& operator=(const QuietDocument&) = delete;

  CScriptEngine& GetScriptEngine() override { return engine; }
  CScriptFlags& GetFlags() override { return flags; }
  CSaveData& GetSaveData() override { return saveData; }
  CSaveData& GetSavePointData() override { return savePoint; }
  CSlotSaves& GetSlotSaves() override { return slotSaves; }
  CScript* GetCurrentScript() override { return nullptr; }
  bool CallScript(CScript*) override { return false; }
  void RunScriptToEnd(CScript*) override {}
  void OpenCurrentScript(const std::string&) override {}
  void PushFrame(ScriptValues) override {}
  ScriptValues* GetLocalFrame() override { return nullptr; }
  void StoreScriptStack(CSaveData&) override {}
  void RestoreScriptStack() override {}
  void JumpToRestoreLabel() override {}
  void TakeChoiceSnapshot() override {}
  void DrawTextRun(TextRun&) override {}
  void AddMeasuredBytes(uint32_t) override {}
  void BeginMeasuredLine() override {}

  CScriptEngine engine;
  CScriptFlags flags;
  CSaveData saveData;
  CSaveData savePoint;
  CSlotSaves slotSaves;
};
