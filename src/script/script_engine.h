// The interpreter: one instruction of the current script per Step, a value stack, the registry
// of script-defined functions, the selection groups of choice items, and the history and read
// buffers. Library calls (Opcode::kCallLibrary) go to the library registered for their number.
//
// Every index a script gives is checked against its store, table or code: an index outside
// reports a script error naming it and the instruction does nothing (a read gives 0). Division
// and remainder by 0 and INT32_MIN / -1, and random with M = 0, report a script error and push 0.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "script/library_catalog.h"
#include "script/opcodes.h"
#include "script/script_value.h"

class CHistoryBuffer;
class CReadBuffer;
class CScript;
class IFunc;

// A choice of a selection group: the code block that shows its text (the item's bytes up to its
// end, copied, so that the choice outlives the script it came from) and its value.
struct SelectItem {
  std::vector<uint8_t> code;
  int32_t value = 0;
};

struct ScriptFunction {
  uint32_t entry = 0;
  int32_t argumentCount = 0;
  CScript* script = nullptr;
};

class CScriptEngine {
 public:
  // The game command library's number: the engine keeps one object of it for its life.
  static constexpr int32_t kExecLibrary = ToInt(LibraryId::kGame);
  // The most arguments a script-defined function takes. Callers push them one by one and real
  // functions take a handful; the bound keeps a damaged definition from asking for a frame of
  // billions of values, or from popping millions of missing ones at every call.
  static constexpr int32_t kMaxArguments = 256;
  // The most runs of the interpreter inside one another: the document's step and the runs nested
  // in it (offset blocks, code blocks that screens run). Text needs two or three; each level
  // takes some kilobytes of the thread's stack, so 64 stay far inside it. A run deeper than this
  // is a script error, and the script whose run was refused ends.
  static constexpr int kMaxNestedRuns = 64;
  // The most values the value stack holds. Scripts push a call's arguments and a few
  // intermediate results; a script that pushes without end is stopped here (a script error, and
  // the script ends) before it takes the machine's memory.
  static constexpr size_t kMaxStackValues = 65536;

  CScriptEngine();
  ~CScriptEngine();
  CScriptEngine(const CScriptEngine&) = delete;
  CScriptEngine& operator=(const CScriptEngine&) = delete;

  // Makes the history buffer, the read buffer and the game command library (and initialises it;
  // the engine's destructor releases it).
  void Init();
  // One instruction of the script. Control codes (tagDOCUMENT_CODE) pass out to the caller.
  void Step(CScript* script) { Run(script, 1); }
  // Runs up to limit instructions of the script in one go: plain stack, store, arithmetic and
  // jump instructions run in a tight loop; the first other instruction (calls, text, libraries,
  // anything that may change the current script or the status word) ends the batch after it has
  // run. The same results as that many Steps. Returns the instructions run. A run nested deeper
  // than kMaxNestedRuns shows a script error, moves the script to its end and throws kEndScript.
  uint64_t Run(CScript* script, uint64_t limit);
  // Instructions run since the engine was made (including one that threw a control code).
  uint64_t GetInstructionCount() const { return instructionCount_; }

  void Push(const CScriptValue& value);
  // The last value; on an empty stack a script error and the default value.
  CScriptValue Pop();
  size_t GetStackSize() const { return top_; }
  std::vector<CScriptValue> GetStack() const {
    return std::vector<CScriptValue>(stack_.begin(), stack_.begin() + static_cast<std::ptrdiff_t>(top_));
  }

  // 0 with a script error for an ID already registered or more than kMaxArguments arguments.
  int RegisterFunction(int32_t id, int32_t argumentCount, CScript* script, uint32_t entry);
  const ScriptFunction* FindFunction(int32_t id);
  // Drops the functions a script defined (when the script goes away).
  void ForgetFunctionsOf(CScript* script);

  int32_t GetCurrentSelectGroup() const { return currentGroup_; }
  void SetCurrentSelectGroup(int32_t group) { currentGroup_ = group; }
  std::vector<SelectItem>* GetSelectGroup(int32_t group);

  CHistoryBuffer* GetHistory() { return history_.get(); }
  CReadBuffer* GetReadBuffer() { return readBuffer_.get(); }
  // The game command library, kept for the engine's life (null until its library exists).
  IFunc* GetExecLibrary() { return exec_.get(); }

  bool* LineStartFlag() { return &lineStartFlag_; }

  // The first output of MT19937 seeded with the engine's seed (made afresh each time).
  uint32_t FirstRandom() const;

  // Test seam: the seed of engines made from now on; unset, each draws from the system.
  static void SetSeedOverride(const uint32_t* seed);

 private:
  // Byte fetches: the byte at the position, recorded into the open history entry when the
  // status word asks for it.
  uint8_t FetchByte(CScript* script);
  uint8_t FetchTextByte(CScript* script);
  int32_t ReadInt(CScript* script);
  void Jump(CScript* script, int32_t target);
  std::string ReadString(CScript* script);
  // Runs plain instructions of the code (size bytes, with the script's notes on it) from `at`
  // while the budget lasts, counting it down; stops at the first instruction the full step has to
  // take (or at an empty budget) and gives its position. Results are those of the full step.
  uint32_t RunPlain(const uint8_t* code, uint32_t size, uint8_t* notes, uint32_t at, ScriptValues& store,
                    uint64_t& budget);
  // A new slot at the top of the stack's slots; the slots' new address.
  [[gnu::noinline]] CScriptValue* GrowStack();
  // One instruction, every opcode, with history recording.
  void StepInstruction(CScript* script);
  void Execute(CScript* script, Opcode opcode);
  // The slot the next push writes (the stack keeps its slots, so pushing reuses them).
  CScriptValue& PushSlot();
  void LoadStore(Opcode opcode);
  void StoreStore(Opcode opcode);
  void CallFunction();
  void CallLibrary(CScript* script);
  void TextInstruction(CScript* script, bool textCode);
  void TextEscape(CScript* script);
  void OffsetBlock(CScript* script);
  void Arithmetic(Opcode opcode);
  void RecordCode(uint8_t byte);
  void BeginHistoryEntry();

  // Slots below top_ are the stack; those above are kept for reuse.
  std::vector<CScriptValue> stack_;
  size_t top_ = 0;
  uint64_t instructionCount_ = 0;
  int runDepth_ = 0;  // runs of Run on the stack
  std::map<int32_t, ScriptFunction> functions_;
  int32_t currentGroup_ = -1;
  std::map<int32_t, std::vector<SelectItem>> groups_;
  std::unique_ptr<CHistoryBuffer> history_;
  std::unique_ptr<CReadBuffer> readBuffer_;
  std::unique_ptr<IFunc> exec_;
  bool lineStartFlag_ = false;
  uint32_t seed_ = 0;
};
