// A stand-in for the story document in script tests: it owns an engine, a variable store and the
// two save-data tables, registers itself as the script document while it lives, and records the
// document operations the code under test asks for (name and argument, in order).
#pragma once
#include <string>
#include <vector>

#include "script/ifunc.h"
#include "script/save_data.h"
#include "script/script.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "script/slot_saves.h"
#include "script/text_run.h"

class FakeScriptDocument : public IScriptDocument {
 public:
  FakeScriptDocument() { SetScriptDocument(this); }
  ~FakeScriptDocument() override { SetScriptDocument(nullptr); }
  FakeScriptDocument(const FakeScriptDocument&) = delete;
  FakeScriptDocument& operator=(const FakeScriptDocument&) = delete;

  CScriptEngine& GetScriptEngine() override { return engine; }
  CScriptFlags& GetFlags() override { return flags; }
  CSaveData& GetSaveData() override { return saveData; }
  CSaveData& GetSavePointData() override { return savePointData; }
  CSlotSaves& GetSlotSaves() override { return slotSaves; }
  CScript* GetCurrentScript() override { return currentScript; }

  bool CallScript(CScript* script) override {
    Record("CallScript", script ? script->GetName() : "");
    currentScript = script;
    return true;
  }
  void RunScriptToEnd(CScript* script) override { Record("RunScriptToEnd", script ? script->GetName() : ""); }
  void OpenCurrentScript(const std::string& name) override { Record("OpenCurrentScript", name); }
  void PushFrame(ScriptValues frame) override { frames.push_back(std::move(frame)); }
  ScriptValues* GetLocalFrame() override { return frames.empty() ? nullptr : &frames.back(); }

  void StoreScriptStack(CSaveData& table) override {
    Record("StoreScriptStack", &table == &savePointData ? "savePoint" : &table == &saveData ? "current" : "other");
  }
  void RestoreScriptStack() override { Record("RestoreScriptStack"); }
  void JumpToRestoreLabel() override { Record("JumpToRestoreLabel"); }
  void TakeChoiceSnapshot() override { Record("TakeChoiceSnapshot"); }

  void DrawTextRun(TextRun& run) override { Record("DrawTextRun", run.text); }
  void AddMeasuredBytes(uint32_t bytes) override { Record("AddMeasuredBytes", std::to_string(bytes)); }
  void BeginMeasuredLine() override { Record("BeginMeasuredLine"); }

  // Runs function `function` of library `id` as opcode 24 would: the arguments, given in the
  // order the function pops them, are pushed last first, then the function number; the library
  // is made through the registry for this one call. False when no library has that number.
  bool CallLibrary(int32_t id, int32_t function, const ScriptValues& popped) {
    const LibraryFactory factory = FindLibrary(id);
    if (!factory) return false;
    for (auto value = popped.rbegin(); value != popped.rend(); ++value) engine.Push(*value);
    engine.Push(CScriptValue(function));
    factory()->Execute(currentScript);
    return true;
  }
  bool CallLibrary(int32_t id, int32_t function, std::initializer_list<int32_t> popped = {}) {
    ScriptValues values;
    for (int32_t argument : popped) values.emplace_back(argument);
    return CallLibrary(id, function, values);
  }

  CScriptEngine engine;
  CScriptFlags flags;
  CSaveData saveData;
  CSaveData savePointData;
  CSlotSaves slotSaves;
  CScript* currentScript = nullptr;
  std::vector<ScriptValues> frames;
  std::vector<std::string> calls;  // "Name" or "Name:argument"

 private:
  void Record(const std::string& name, const std::string& argument = "") {
    calls.push_back(argument.empty() ? name : name + ":" + argument);
  }
};
