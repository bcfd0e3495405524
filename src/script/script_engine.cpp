/*
 * Runs a script's byte code on a stack of values. Run first lets RunPlain take pushes, value loads
 * and stores, jumps, orderings, additions and subtractions in one tight loop, then gives the
 * instruction that stopped it to StepInstruction, which records bytes for the history and
 * dispatches through Execute. The stores, the status word and the pen registers belong to the
 * document, so one must be set before anything runs. Script ends and function returns leave as
 * thrown tagDOCUMENT_CODE values, while a bad index or an empty stack is reported and the script
 * goes on.
 */
#include "script/script_engine.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <random>

#include "frame/exceptions.h"
#include "frame/scope_exit.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "platform/text_codec.h"
#include "script/history.h"
#include "script/ifunc.h"
#include "script/opcodes.h"
#include "script/read_buffer.h"
#include "script/save_data.h"
#include "script/script.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "script/text_run.h"

namespace {

// The constructor alone reads this, so a new value reaches engines made afterwards and not the
// ones that already exist.
std::optional<uint32_t> g_seedOverride;

// The first byte of a two-byte Shift-JIS character. Bytes from 0xA0 to 0xDF and from 0xF0 up are
// not lead bytes: where an instruction is expected they count as opcodes, and inside coded text
// they go through TextCodeCharacter.
bool IsLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF); }

// A missing document becomes an exception here, so callers use the reference without a check of
// their own. The pointer is looked up again at each call and not kept.
IScriptDocument& Document() {
  IScriptDocument* document = GetScriptDocument();
  if (!document) throw CExecException(platform::Sjis("スクリプトを実行するドキュメントがありません"));
  return *document;
}

CScriptFlags& Flags() { return Document().GetFlags(); }

// The store's name comes in as UTF-8 and is converted before it is joined to the message. This
// only reports: the caller decides what value or position the script goes on with.
void ReportOutOfRange(const char* storeUtf8, int64_t index) {
  ShowScriptError(Format("%s%s (%lld)", platform::Sjis(storeUtf8).c_str(),
                         platform::Sjis(" の範囲外を指定しています").c_str(), static_cast<long long>(index)));
}

// System values by number, as integers.
int32_t Sv(size_t n) {
  // The engine's own register reads are silent: a number beyond the store gives 0 with no error,
  // unlike an index that a script supplies through LoadStore.
  const ScriptValues& values = Flags().systemValues;
  return n < values.size() ? values[n].integer : 0;
}

void SetSv(size_t n, int32_t value) {
  ScriptValues& values = Flags().systemValues;
  // A write beyond the store is dropped without an error, as the matching read in Sv gives 0.
  if (n >= values.size()) return;
  values[n].type = CScriptValue::kInteger;
  values[n].integer = value;
}

// Every bit asked for must be set. With recording on but no entry open, a test for both gives
// false.
bool StatusAll(uint32_t bits) { return (Flags().GetStatus() & bits) == bits; }

// Pen and frame registers are script values, and scripts may put any integer in them: their sums
// and differences wrap as the script's own integer arithmetic does, so that an offset added on the
// way in and taken off on the way out gives the register back.
int32_t WrapAdd(int32_t a, int32_t b) {
  // The sum is made in unsigned arithmetic because signed overflow is undefined. 2147483647 + 1
  // gives -2147483648, and WrapSub with 1 leads back to 2147483647.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Keeps the count of runs on the stack while one runs.
class RunDepth {
 public:
  // The count goes down in the destructor, so it stays right when a thrown control code leaves the
  // run.
  explicit RunDepth(int& depth) : depth_(depth) { ++depth_; }
  ~RunDepth() { --depth_; }
  RunDepth(const RunDepth&) = delete;
  RunDepth& operator=(const RunDepth&) = delete;

 private:
  int& depth_;
};

// The Shift-JIS character of a byte of the one-byte text code.
uint16_t TextCodeCharacter(uint8_t byte) {
  // The byte counts as signed and the result is cut to 16 bits. 0x20 gives 32 - 32098 = -32066,
  // which is 0x82BE; 0xB1 counts as -79 and gives -32177, which is 0x824F.
  return static_cast<uint16_t>(static_cast<int32_t>(static_cast<int8_t>(byte)) - 0x7D62);
}

// An index into a store of size elements (each elementSize bytes of it), or none.
std::optional<size_t> CheckedIndex(int32_t index, size_t size, size_t elementSize, const char* storeUtf8) {
  // The index counts elements, while size and the result count units of the store. With 4-byte
  // elements in a 10-byte store, index 1 ends at 8 and gives offset 4, and index 2 would end at 12
  // and is refused. The 64-bit product keeps a huge index from wrapping back into range.
  if (index < 0 || static_cast<uint64_t>(index) * elementSize + elementSize > size) {
    ReportOutOfRange(storeUtf8, index);
    return std::nullopt;
  }
  return static_cast<size_t>(index) * elementSize;
}

}  // namespace

void CScriptEngine::SetSeedOverride(const uint32_t* seed) {
  // Null takes the override away, and engines made later seed themselves from the random device
  // again.
  if (seed) {
    g_seedOverride = *seed;
  } else {
    g_seedOverride.reset();
  }
}

CScriptEngine::CScriptEngine() {
  // The seed is settled once here; FirstRandom starts from it at each call. A fixed override
  // therefore makes the script's random numbers repeatable.
  if (g_seedOverride) {
    seed_ = *g_seedOverride;
  } else {
    std::random_device source;
    seed_ = source();
  }
}

CScriptEngine::~CScriptEngine() {
  // exec_ is null when Init has not run or no library is registered under kExecLibrary.
  if (exec_) exec_->Release();
}

void CScriptEngine::Init() {
  // The nothrow form gives null when there is no memory for the object, which the next line turns
  // into an exception with its own message. Before Init history_ is null, and the recording code
  // checks for that.
  history_.reset(new (std::nothrow) CHistoryBuffer());
  if (!history_) throw CExecException(platform::Sjis("履歴バッファの作成に失敗しました"));
  readBuffer_.reset(new (std::nothrow) CReadBuffer());
  if (!readBuffer_) throw CExecException(platform::Sjis("既読バッファの作成に失敗しました"));
  // This library is made once and kept for the engine's life, while CallLibrary makes the others
  // anew for each call. When none is registered exec_ stays null and a call to its number is
  // reported as unknown.
  if (LibraryFactory exec = FindLibrary(kExecLibrary)) {
    exec_ = exec();
    if (!exec_) throw CExecException(platform::Sjis("呼び出しファンクションの作成に失敗しました"));
    exec_->Init();
  }
}

// top_ is the height of the stack and stack_.size() the number of slots made so far; slots above
// top_ wait for reuse. The slot returned may still hold an old value, so the caller must overwrite
// all of it, and the reference holds only until the stack grows again.
CScriptValue& CScriptEngine::PushSlot() {
  if (top_ == stack_.size()) {
    // The caller is promised a slot to write to, so a full stack cannot be reported and passed
    // over like other errors: the throw ends the script.
    if (top_ >= kMaxStackValues) {
      ShowScriptError(Format(platform::Sjis("スタックの値の数が上限 (%u) を超えています").c_str(),
                             static_cast<uint32_t>(kMaxStackValues)));
      throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kEndScript};
    }
    stack_.emplace_back();
  }
  return stack_[top_++];
}

// The value must not be a reference into the stack itself, since PushSlot can move the slots
// before the copy is made.
void CScriptEngine::Push(const CScriptValue& value) { PushSlot() = value; }

CScriptValue CScriptEngine::Pop() {
  // An empty stack is reported and a default value handed out, so an instruction short of operands
  // still finishes.
  if (top_ == 0) {
    ShowScriptError(platform::Sjis("スタックが存在しません"));
    return CScriptValue();
  }
  // The value is moved out but the slot stays in the vector, so the next push needs no new
  // element.
  return std::move(stack_[--top_]);
}

// Gives 1 when the function was registered and 0 when it was refused. The table keeps the bare
// script pointer, so ForgetFunctionsOf must be called before that script is deleted. A negative
// argument count has to be turned away by the caller, as kDefineFunction does.
int CScriptEngine::RegisterFunction(int32_t id, int32_t argumentCount, CScript* script, uint32_t entry) {
  if (argumentCount > kMaxArguments) {
    ShowScriptError(
        Format(platform::Sjis("関数の引数の数 %d が上限 (%d) を超えています").c_str(), argumentCount, kMaxArguments));
    return 0;
  }
  // The first definition of a number stays. Running the same definition twice reports an error and
  // changes nothing.
  if (functions_.count(id)) {
    ShowScriptError(
        Format(platform::Sjis("Liblary ID:%u は既に登録されている関数です").c_str(), static_cast<uint32_t>(id)));
    return 0;
  }
  functions_[id] = ScriptFunction{entry, argumentCount, script};
  return 1;
}

// The pointer leads into the table and holds at most until the entry is erased, which is why
// CallFunction copies the entry before it calls the document.
const ScriptFunction* CScriptEngine::FindFunction(int32_t id) {
  const auto found = functions_.find(id);
  if (found == functions_.end()) {
    ShowScriptError(
        Format(platform::Sjis("Liblary ID:%u は登録されていない関数です").c_str(), static_cast<uint32_t>(id)));
    return nullptr;
  }
  return &found->second;
}

void CScriptEngine::ForgetFunctionsOf(CScript* script) {
  for (auto it = functions_.begin(); it != functions_.end();) {
    // erase returns the iterator after the removed entry, so the loop never steps from an entry
    // that is gone.
    it = it->second.script == script ? functions_.erase(it) : std::next(it);
  }
}

std::vector<SelectItem>* CScriptEngine::GetSelectGroup(int32_t group) {
  // A group appears when its first item is added, so null here means nothing was added to it; no
  // error is shown.
  const auto found = groups_.find(group);
  return found == groups_.end() ? nullptr : &found->second;
}

uint32_t CScriptEngine::FirstRandom() const {
  // The generator is made anew at each call, so the same seed gives the same number every time,
  // and the results of kRandom then differ only through their limits.
  std::mt19937 generator(seed_);
  return static_cast<uint32_t>(generator());
}

// --- Fetching ----------------------------------------------------------------------------------

void CScriptEngine::RecordCode(uint8_t byte) {
  // Only an open entry takes bytes: a closed message's code block must replay just that message.
  if (!history_ || !Flags().TestStatus(CScriptFlags::kStatusEntryOpen)) return;
  // With no current entry the byte is dropped.
  if (CHistoryEntry* entry = history_->GetCurrentEntry()) entry->AppendByte(byte);
}

// Opcodes and operands come through here. They are recorded only while kStatusRecordCode is set
// beside kStatusRecording, and RecordCode still drops them when no entry is open.
uint8_t CScriptEngine::FetchByte(CScript* script) {
  const uint8_t byte = script->ReadByte(1);
  if (StatusAll(CScriptFlags::kStatusRecording | CScriptFlags::kStatusRecordCode)) RecordCode(byte);
  return byte;
}

// The bytes of message text are recorded whenever an entry is open, whether or not
// kStatusRecordCode is set: the entry's code has to hold its own text.
uint8_t CScriptEngine::FetchTextByte(CScript* script) {
  const uint8_t byte = script->ReadByte(1);
  if (StatusAll(CScriptFlags::kStatusRecording | CScriptFlags::kStatusEntryOpen)) RecordCode(byte);
  return byte;
}

int32_t CScriptEngine::ReadInt(CScript* script) {
  // Operands are big-endian: 00 00 01 2C gives 300. They go through FetchByte, so a recorded
  // instruction keeps its operand; bytes missing at the end of the code count as 0.
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) + FetchByte(script);
  return static_cast<int32_t>(value);
}

std::string CScriptEngine::ReadString(CScript* script) {
  std::string text;
  // The closing 0 is fetched, and so recorded, but not added to the text. A string cut off by the
  // end of the code also ends, because reads there give 0.
  for (uint8_t byte = FetchByte(script); byte != 0; byte = FetchByte(script)) text.push_back(static_cast<char>(byte));
  return text;
}

void CScriptEngine::BeginHistoryEntry() {
  if (history_) history_->BeginEntry();
}

// --- The step ----------------------------------------------------------------------------------

uint64_t CScriptEngine::Run(CScript* script, uint64_t limit) {
  // Runs up to limit instructions and returns how many it ran. A call ends after one instruction
  // has taken the full step, so the result is often below the limit and the caller calls again for
  // more.
  if (!script || limit == 0) return 0;
  // Nested runs use the native call stack, for example when OffsetBlock has the document run a
  // block to its end, so their depth needs a bound of its own.
  if (runDepth_ >= kMaxNestedRuns) {
    ShowScriptError(
        Format(platform::Sjis("スクリプトの入れ子の実行が上限 (%d) を超えています").c_str(), kMaxNestedRuns));
    // The script ends here: each run it is nested in reads its end too, and unwinds.
    script->SetPos(script->GetCodeSize());
    throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kEndScript};
  }
  const RunDepth depth(runDepth_);
  CScriptFlags& flags = Flags();
  uint64_t remaining = limit;
  // While history recording is on every fetched byte may have to be recorded: no fast path.
  // Only the instructions that end a batch can change the status word.
  if (flags.systemValues.size() > CScriptFlags::kStatus && (flags.GetStatus() & CScriptFlags::kStatusRecording) == 0) {
    // GetCodePtr points at the current position; taking the position off gives the start of the
    // code, which RunPlain indexes by position.
    const uint8_t* const code = script->GetCodePtr() - script->GetPos();
    // RunPlain works on a position of its own and returns one no greater than the code size, so
    // SetPos accepts it. It must be set before the full step, which reads from the script's
    // position. The call also lowers remaining by what it ran.
    script->SetPos(
        RunPlain(code, script->GetCodeSize(), script->GetCodeNotes(), script->GetPos(), flags.values, remaining));
    // The whole limit can go on plain instructions; one more step would then exceed it.
    if (remaining == 0) {
      instructionCount_ += limit;
      return limit;
    }
  }
  // Counted before it runs: a control code thrown by it still counts as run.
  const uint64_t done = limit - remaining + 1;
  // With a limit of 100 and 70 left after the fast path, 30 have run and the full step is the
  // next, so 31 are counted.
  instructionCount_ += done;
  StepInstruction(script);
  return done;
}

namespace {

// What the fast path makes of the code at a position: a plain instruction, or a run of them it
// takes as one (a value loaded or stored by a constant index, an operation with a constant, a
// comparison with its jz, and the statements the compiler writes for `v = v op w`, `v = v op c`
// and `if v cmp w` / `if v cmp c`). The form depends on the code bytes alone, so it is noted once
// per position. A form covers instructions whose operands lie wholly inside the code.
#define VORLENT_COMPARISONS(X) X(Less, <) X(Greater, >) X(LessEqual, <=) X(GreaterEqual, >=)
// Only these two operations run on the fast path. Multiplication, division and the rest, and also
// the tests for equal and not equal, go to Arithmetic through the full step.
#define VORLENT_ARITHMETICS(X) X(Add, +) X(Subtract, -)
#define VORLENT_COMPARISON_FORMS(name, operator) \
  X(name) X(Push##name) X(name##Jump) X(ValueConst##name##Jump) X(Values##name##Jump)
#define VORLENT_ARITHMETIC_FORMS(name, operator) X(name) X(Push##name) X(AssignValueConst##name) X(AssignValues##name)
// The enum below and the handler table in RunPlain both expand this list, so a form's number is
// also its handler's place in the table. Unnoted must stay first: its value 0 is what fresh code
// notes hold.
#define VORLENT_FORMS                           \
  X(Unnoted)                                    \
  X(NotPlain)                                   \
  X(Push)                                       \
  X(LoadValue)                                  \
  X(StoreValue)                                 \
  X(JumpIfZero)                                 \
  X(Jump)                                       \
  X(PushLoadValue)                              \
  X(PushStoreValue)                             \
  VORLENT_COMPARISONS(VORLENT_COMPARISON_FORMS) \
  VORLENT_ARITHMETICS(VORLENT_ARITHMETIC_FORMS)

enum PlainForm : uint8_t {
#define X(name) kForm##name,
  VORLENT_FORMS
#undef X
};

// The form of the code at `at` (the code is size bytes; the byte at size is 0).
uint8_t NoteForm(const uint8_t* code, uint32_t size, uint32_t at) {
  // The opcode at an offset from `at`, or -1 past the code; whether an instruction of `length`
  // bytes there lies inside it.
  auto opcode = [&](uint32_t offset) { return uint64_t{at} + offset < size ? int{code[at + offset]} : -1; };
  // The length covers the opcode and its operand, so a handler can load the operand without a
  // bounds check. In 7 bytes of code a push at 3 would end at 8 and does not match; it is left to
  // the full step. The 64-bit sums cannot wrap.
  auto is = [&](uint32_t offset, Opcode wanted, uint32_t length = 1) {
    return opcode(offset) == ToByte(wanted) && uint64_t{at} + offset + length <= size;
  };
  auto push = [&](uint32_t offset) { return is(offset, Opcode::kPush, 5); };
  auto jumpIfZero = [&](uint32_t offset) { return is(offset, Opcode::kJumpIfZero, 5); };
  if (push(0)) {
    // A push takes 5 bytes and the other stack operations 1, which gives the offsets below. The
    // longest patterns come first, because each one starts with a shorter pattern that would match
    // as well.
    const bool loadValue = is(5, Opcode::kLoadValue);
    // push a, ldval, push b, ldval, ...
    if (loadValue && push(6) && is(11, Opcode::kLoadValue)) {
// Two loads put the operation at 12, the push of the target index at 13 and the store at 18, so
// the whole statement is 19 bytes: the amount the handler adds to the position.
#define X(name, operator) \
  if (is(12, Opcode::k##name) && push(13) && is(18, Opcode::kStoreValue)) return kFormAssignValues##name;
      VORLENT_ARITHMETICS(X)
#undef X
#define X(name, operator) \
  if (is(12, Opcode::k##name) && jumpIfZero(13)) return kFormValues##name##Jump;
      VORLENT_COMPARISONS(X)
#undef X
    }
    // push a, ldval, push c, ...
    if (loadValue && push(6)) {
// A constant on the right has no load after it, so everything behind it lies one byte earlier than
// in the form with two values, and the statement takes 18 bytes.
#define X(name, operator) \
  if (is(11, Opcode::k##name) && push(12) && is(17, Opcode::kStoreValue)) return kFormAssignValueConst##name;
      VORLENT_ARITHMETICS(X)
#undef X
#define X(name, operator) \
  if (is(11, Opcode::k##name) && jumpIfZero(12)) return kFormValueConst##name##Jump;
      VORLENT_COMPARISONS(X)
#undef X
    }
    // Here no whole statement matched. A pair is still better than a push alone, as its handler
    // runs two instructions with one dispatch.
    if (loadValue) return kFormPushLoadValue;
    if (is(5, Opcode::kStoreValue)) return kFormPushStoreValue;
#define X(name, operator) \
  if (is(5, Opcode::k##name)) return kFormPush##name;
    VORLENT_ARITHMETICS(X)
    VORLENT_COMPARISONS(X)
#undef X
    return kFormPush;
  }
  // From here on the code does not start with a whole push. The operands of jz and jump must lie
  // inside the code, or the form is not plain.
  if (is(0, Opcode::kLoadValue)) return kFormLoadValue;
  if (is(0, Opcode::kStoreValue)) return kFormStoreValue;
  if (jumpIfZero(0)) return kFormJumpIfZero;
  if (is(0, Opcode::kJump, 5)) return kFormJump;
// A comparison is joined with the jz right behind it, at offset 1; without one it stands alone and
// leaves its result on the stack.
#define X(name, operator) \
  if (is(0, Opcode::k##name)) return jumpIfZero(1) ? kForm##name##Jump : kForm##name;
  VORLENT_COMPARISONS(X)
#undef X
#define X(name, operator) \
  if (is(0, Opcode::k##name)) return kForm##name;
  VORLENT_ARITHMETICS(X)
#undef X
  return kFormNotPlain;
}

// Operands are big-endian: one load and a byte swap.
int32_t Operand(const uint8_t* at) {
  uint32_t word;
  // The copy allows any alignment, and the swap relies on a little-endian machine: 00 00 01 2C
  // loads as 0x2C010000 and becomes 300.
  std::memcpy(&word, at, 4);
  return static_cast<int32_t>(__builtin_bswap32(word));
}

// Integer results wrap as the script's arithmetic does.
int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }

// An integer result written over a slot: the text a default result carries is empty.
void SetInteger(CScriptValue& slot, int32_t value) {
  // A reused slot may still carry the text of an earlier string. It is cleared only when there is
  // some, so plain integer work does not touch the string.
  slot.type = CScriptValue::kInteger;
  slot.integer = value;
  if (!slot.text.empty()) [[unlikely]]
    slot.text.clear();
}

// A load: the slot becomes a copy of the value.
void CopyValue(CScriptValue& slot, const CScriptValue& value) {
  // The text is assigned when either side has some: an empty text must also replace an old one
  // left in the slot.
  slot.type = value.type;
  slot.integer = value.integer;
  if (!value.text.empty() || !slot.text.empty()) [[unlikely]]
    slot.text = value.text;
}

// A store of a popped slot: its text moves (the slot is no longer on the stack).
void MoveValue(CScriptValue& target, CScriptValue& slot) {
  // The swap leaves the target's old text in the popped slot. That is harmless there, because
  // whatever is pushed into the slot next replaces its text.
  target.type = slot.type;
  target.integer = slot.integer;
  if (!slot.text.empty() || !target.text.empty()) [[unlikely]]
    target.text.swap(slot.text);
}

}  // namespace

// Adding a slot may move all the others, so the caller must go on with the pointer returned here.
// It must also have checked kMaxStackValues.
CScriptValue* CScriptEngine::GrowStack() {
  stack_.emplace_back();
  return stack_.data();
}

uint32_t CScriptEngine::RunPlain(const uint8_t* const code, const uint32_t size, uint8_t* const forms, uint32_t at,
                                 ScriptValues& store, uint64_t& budget) {
  // Nothing in this method resizes the store, so the pointer and the count hold until it returns.
  CScriptValue* const values = store.data();
  const size_t valueCount = store.size();
  // The stack in locals: its slots stay put unless a push needs a new one.
  CScriptValue* stack = stack_.data();
  size_t slots = stack_.size();
  size_t top = top_;
  size_t ip = at;  // never past size: jumps are checked, and the 0 at size is not plain
  uint64_t remaining = budget;

  // Threaded dispatch on the noted forms: each handler jumps straight to the next one. A form of
  // several instructions runs as one only when the budget holds all of them and each would run
  // here (indices inside the store, stack slots at hand, integers where a string would differ);
  // otherwise its first instruction runs alone. What is not plain stops the run, and the full step
  // takes it.
  static void* const kHandlers[] = {
#define X(name) &&form##name,
      VORLENT_FORMS
#undef X
  };
// There is no loop: each handler ends with this jump. The position may equal the code size, so the
// notes have one byte more than the code; that last place is noted as not plain, which stops the
// run there.
#define VORLENT_NEXT() goto* kHandlers[forms[ip]]
#define VORLENT_OPERAND(offset) Operand(code + ip + (offset))
// As an unsigned number a negative index is larger than the store, so one comparison refuses both
// kinds of bad index: -1 becomes 4294967295.
#define VORLENT_INDEX(offset) static_cast<uint32_t>(VORLENT_OPERAND(offset))

  VORLENT_NEXT();

formUnnoted:
  // The form is noted on the first visit, and the same position is dispatched again. NoteForm does
  // not return Unnoted, so this happens once for each position until the notes are dropped.
  forms[ip] = NoteForm(code, size, static_cast<uint32_t>(ip));
  VORLENT_NEXT();

formNotPlain:
  goto stop;

formPush:
  // Each handler tests everything before it changes anything. When it goes to stop, the position,
  // stack and budget are as they were before the instruction, so the full step can run it from the
  // start.
  if (remaining == 0) goto stop;
  if (top == slots) [[unlikely]] {
    if (top >= kMaxStackValues) goto stop;  // the full step reports it
    // The slots may have moved, so both locals are taken again before the new slot is written.
    stack = GrowStack();
    slots = stack_.size();
  }
  SetInteger(stack[top++], VORLENT_OPERAND(1));
  ip += 5;
  --remaining;
  VORLENT_NEXT();

formLoadValue : {  // the index on top becomes the value
  if (remaining == 0 || top == 0) goto stop;
  CScriptValue& slot = stack[top - 1];
  // The index is read first, because the copy overwrites the slot that holds it. The stack keeps
  // its height.
  const auto index = static_cast<uint32_t>(slot.integer);
  if (index >= valueCount) goto stop;
  CopyValue(slot, values[index]);
  ip += 1;
  --remaining;
  VORLENT_NEXT();
}

formStoreValue : {  // pops the index, then the value
  if (remaining == 0 || top < 2) goto stop;
  const auto index = static_cast<uint32_t>(stack[top - 1].integer);
  // The check comes before the pop, so that on a bad index the full step still finds both operands
  // and can report it.
  if (index >= valueCount) goto stop;
  MoveValue(values[index], stack[top - 2]);
  top -= 2;
  ip += 1;
  --remaining;
  VORLENT_NEXT();
}

formJumpIfZero : {  // the condition is popped before the operand is read
  if (remaining == 0 || top == 0) goto stop;
  const uint32_t target = VORLENT_INDEX(1);
  const bool taken = stack[top - 1].integer == 0;
  // Only a taken jump needs a valid target. A target equal to the code size is allowed and leads
  // to the end of the script.
  if (taken && target > size) goto stop;
  --top;
  ip = taken ? target : ip + 5;
  --remaining;
  VORLENT_NEXT();
}

formJump : {
  if (remaining == 0) goto stop;
  const uint32_t target = VORLENT_INDEX(1);
  if (target > size) goto stop;
  ip = target;
  --remaining;
  VORLENT_NEXT();
}

formPushLoadValue : {
  const uint32_t index = VORLENT_INDEX(1);
  // When the pair cannot run as one, the push runs alone and grows the stack if it must. The load
  // then has its own form at the next position, where a bad index stops the run.
  if (remaining < 2 || top == slots || index >= valueCount) goto formPush;
  CopyValue(stack[top++], values[index]);
  ip += 6;
  remaining -= 2;
  VORLENT_NEXT();
}

formPushStoreValue : {  // the pushed index and the value under it are popped
  const uint32_t index = VORLENT_INDEX(1);
  // The pair would leave the stack lower, but its push alone needs a free slot. Asking for one
  // here sends a full stack to formPush, which grows it or stops at the bound.
  if (remaining < 2 || top == 0 || top == slots || index >= valueCount) goto formPush;
  MoveValue(values[index], stack[--top]);
  ip += 6;
  remaining -= 2;
  VORLENT_NEXT();
}

// Addition and subtraction of integers; a string on the left takes the full step. A statement
// needs two free slots (its own pushes), so that it never meets the stack's bound.
#define X(name, operator)                                                                                          \
  form##name : {                                                                                                   \
    if (remaining == 0 || top < 2 || stack[top - 2].type != CScriptValue::kInteger) goto stop;                     \
    CScriptValue& a = stack[top - 2];                                                                              \
    SetInteger(a, Wrap(static_cast<uint32_t>(a.integer) operator static_cast<uint32_t>(stack[top - 1].integer)));  \
    --top;                                                                                                         \
    ip += 1;                                                                                                       \
    --remaining;                                                                                                   \
    VORLENT_NEXT();                                                                                                \
  }                                                                                                                \
  formPush##name : { /* push c, op */                                                                              \
    if (remaining < 2 || top == 0 || top == slots || stack[top - 1].type != CScriptValue::kInteger) goto formPush; \
    CScriptValue& a = stack[top - 1];                                                                              \
    SetInteger(a, Wrap(static_cast<uint32_t>(a.integer) operator static_cast<uint32_t>(VORLENT_OPERAND(1))));      \
    ip += 6;                                                                                                       \
    remaining -= 2;                                                                                                \
    VORLENT_NEXT();                                                                                                \
  }                                                                                                                \
  formAssignValueConst##name : { /* push a, ldval, push c, op, push m, stval */                                    \
    const uint32_t a = VORLENT_INDEX(1), m = VORLENT_INDEX(13);                                                    \
    if (remaining < 6 || slots - top < 2 || a >= valueCount || m >= valueCount ||                                  \
        values[a].type != CScriptValue::kInteger)                                                                  \
      goto formPush;                                                                                               \
    SetInteger(values[m],                                                                                          \
               Wrap(static_cast<uint32_t>(values[a].integer) operator static_cast<uint32_t>(VORLENT_OPERAND(7)))); \
    ip += 18;                                                                                                      \
    remaining -= 6;                                                                                                \
    VORLENT_NEXT();                                                                                                \
  }                                                                                                                \
  formAssignValues##name : { /* push a, ldval, push b, ldval, op, push m, stval */                                 \
    const uint32_t a = VORLENT_INDEX(1), b = VORLENT_INDEX(7), m = VORLENT_INDEX(14);                              \
    if (remaining < 7 || slots - top < 2 || a >= valueCount || b >= valueCount || m >= valueCount ||               \
        values[a].type != CScriptValue::kInteger)                                                                  \
      goto formPush;                                                                                               \
    SetInteger(values[m],                                                                                          \
               Wrap(static_cast<uint32_t>(values[a].integer) operator static_cast<uint32_t>(values[b].integer)));  \
    ip += 19;                                                                                                      \
    remaining -= 7;                                                                                                \
    VORLENT_NEXT();                                                                                                \
  }
  // For v[3] = v[2] + 5 the code is push 2, ldval, push 5, add, push 3, stval: six instructions in
  // 18 bytes, with operands at 1, 7 and 13. AssignValueConstAdd writes v[3] directly, without
  // using the stack, and takes six off the budget. If a check fails, formPush runs push 2 alone
  // and the rest follows by the forms at the later positions.
  VORLENT_ARITHMETICS(X)
#undef X

// Comparisons read the integers whatever the types. With the jz after them the result is not
// pushed at all: it only chooses the jump (a taken jump outside the code stops the form).
#define X(name, operator)                                                                      \
  form##name : {                                                                               \
    if (remaining == 0 || top < 2) goto stop;                                                  \
    SetInteger(stack[top - 2], stack[top - 2].integer operator stack[top - 1].integer);        \
    --top;                                                                                     \
    ip += 1;                                                                                   \
    --remaining;                                                                               \
    VORLENT_NEXT();                                                                            \
  }                                                                                            \
  formPush##name : { /* push c, cmp */                                                         \
    if (remaining < 2 || top == 0 || top == slots) goto formPush;                              \
    SetInteger(stack[top - 1], stack[top - 1].integer operator VORLENT_OPERAND(1));            \
    ip += 6;                                                                                   \
    remaining -= 2;                                                                            \
    VORLENT_NEXT();                                                                            \
  }                                                                                            \
  form##name##Jump : { /* cmp, jz */                                                           \
    if (remaining < 2 || top < 2) goto form##name;                                             \
    const bool result = stack[top - 2].integer operator stack[top - 1].integer;                \
    const uint32_t target = VORLENT_INDEX(2);                                                  \
    if (!result && target > size) goto form##name;                                             \
    top -= 2;                                                                                  \
    ip = result ? ip + 6 : target;                                                             \
    remaining -= 2;                                                                            \
    VORLENT_NEXT();                                                                            \
  }                                                                                            \
  formValueConst##name##Jump : { /* push a, ldval, push c, cmp, jz */                          \
    const uint32_t a = VORLENT_INDEX(1);                                                       \
    if (remaining < 5 || slots - top < 2 || a >= valueCount) goto formPush;                    \
    const bool result = values[a].integer operator VORLENT_OPERAND(7);                         \
    const uint32_t target = VORLENT_INDEX(13);                                                 \
    if (!result && target > size) goto formPush;                                               \
    ip = result ? ip + 17 : target;                                                            \
    remaining -= 5;                                                                            \
    VORLENT_NEXT();                                                                            \
  }                                                                                            \
  formValues##name##Jump : { /* push a, ldval, push b, ldval, cmp, jz */                       \
    const uint32_t a = VORLENT_INDEX(1), b = VORLENT_INDEX(7);                                 \
    if (remaining < 6 || slots - top < 2 || a >= valueCount || b >= valueCount) goto formPush; \
    const bool result = values[a].integer operator values[b].integer;                          \
    const uint32_t target = VORLENT_INDEX(14);                                                 \
    if (!result && target > size) goto formPush;                                               \
    ip = result ? ip + 18 : target;                                                            \
    remaining -= 6;                                                                            \
    VORLENT_NEXT();                                                                            \
  }
  VORLENT_COMPARISONS(X)
#undef X
#undef VORLENT_INDEX
#undef VORLENT_OPERAND
#undef VORLENT_NEXT

stop:
  // Every way out passes here. The height and the budget were kept in locals, and the full step
  // that follows works on top_.
  top_ = top;
  budget = remaining;
  return static_cast<uint32_t>(ip);
}
#undef VORLENT_FORMS
#undef VORLENT_ARITHMETIC_FORMS
#undef VORLENT_COMPARISON_FORMS
#undef VORLENT_ARITHMETICS
#undef VORLENT_COMPARISONS

void CScriptEngine::StepInstruction(CScript* script) {
  CScriptFlags& flags = Flags();
  // An advance of 0 only peeks, so the byte is still there for whichever path below reads it.
  const uint8_t next = script->ReadByte(0);
  if (IsLeadByte(next)) {
    // Message text without an opcode: the text instruction with the one-byte text code.
    BeginHistoryEntry();
    // The lead byte has not been consumed: it is the first byte of the text, and TextInstruction
    // fetches it again.
    TextInstruction(script, true);
    return;
  }
  bool recorded = false;
  if (next == ToByte(Opcode::kText) || next == ToByte(Opcode::kRawText) || next == ToByte(Opcode::kTextEscape)) {
    // The entry is begun before the opcode is recorded, so that the opcode becomes part of the new
    // entry and not of the one before.
    BeginHistoryEntry();
    if (!flags.systemValues.empty() && flags.TestStatus(CScriptFlags::kStatusRecording)) {
      // Recorded here without asking for kStatusRecordCode, which FetchByte would require; the
      // replay needs the opcode in front of the text.
      RecordCode(next);
      recorded = true;
    }
  }
  // A byte already recorded is not recorded twice: the history must replay the same text.
  const uint8_t opcode = recorded ? script->ReadByte(1) : FetchByte(script);
  Execute(script, static_cast<Opcode>(opcode));
}

void CScriptEngine::Execute(CScript* script, Opcode opcode) {
  IScriptDocument& document = Document();
  switch (opcode) {
    case Opcode::kEnd:
      // The end opcode has been read by now, so the position is already behind it, except at the
      // end of the code.
      throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kEndScript};
    case Opcode::kReturn:
      throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kReturnFromFunction};
    case Opcode::kLoadByteFlag:
    case Opcode::kLoadWordFlag:
    case Opcode::kLoadSystemValue:
    case Opcode::kLoadValue:
    case Opcode::kLoadLocal:
    case Opcode::kLoadRawByte:
    case Opcode::kLoadRawWord:
    case Opcode::kLoadRawDword:
      LoadStore(opcode);
      return;
    case Opcode::kText:
      TextInstruction(script, true);
      return;
    case Opcode::kRawText:
      TextInstruction(script, false);
      return;
    case Opcode::kStoreByteFlag:
    case Opcode::kStoreWordFlag:
    case Opcode::kStoreSystemValue:
    case Opcode::kStoreValue:
    case Opcode::kStoreLocal:
    case Opcode::kStoreRawByte:
    case Opcode::kStoreRawWord:
    case Opcode::kStoreRawDword:
      StoreStore(opcode);
      return;
    case Opcode::kJumpIfZero: {
      // The condition is popped and the operand read whether or not the jump is taken, so an
      // untaken jump goes on right behind its operand.
      const CScriptValue condition = Pop();
      const int32_t target = ReadInt(script);
      if (condition.integer == 0) Jump(script, target);
      return;
    }
    case Opcode::kJump:
      Jump(script, ReadInt(script));
      return;
    case Opcode::kDefineFunction: {
      // The function's body follows this instruction and reaches up to end. The number is on top
      // of the stack, with the argument count under it.
      const int32_t end = ReadInt(script);
      const int32_t id = Pop().integer;
      const int32_t count = Pop().integer;
      if (count < 0) {
        ReportOutOfRange("引数の数", count);
      } else {
        // The entry is the current position, the first byte of the body, so it has to be taken
        // before the jump below.
        RegisterFunction(id, count, script, script->GetPos());
      }
      // The body is skipped even when the registration was refused; otherwise it would run as part
      // of the defining script.
      Jump(script, end);
      return;
    }
    case Opcode::kCallFunction:
      CallFunction();
      return;
    case Opcode::kCallLibrary:
      CallLibrary(script);
      return;
    case Opcode::kSavePoint:
    case Opcode::kChoicePoint: {
      const int32_t index = ReadInt(script);
      // The label number is set before the save data is copied and the choice snapshot taken, so
      // both are made with the new number in place.
      SetSv(opcode == Opcode::kSavePoint ? CScriptFlags::kRestoreLabel : CScriptFlags::kChoiceLabel, index);
      document.GetSavePointData().Assign(document.GetSaveData());
      if (opcode == Opcode::kChoicePoint) document.TakeChoiceSnapshot();
      return;
    }
    case Opcode::kChoiceItem: {
      const int32_t end = ReadInt(script);
      const CScriptValue value = Pop();
      // The text is the code from here to the item's end, within the script.
      const uint32_t from = script->GetPos();
      // The end is held within the code and may lie before the start. From 40 an end of 52 gives
      // 12 bytes, while an end of 30 or a negative one gives an empty item.
      const uint32_t to = end > 0 ? std::min(static_cast<uint32_t>(end), script->GetCodeSize()) : from;
      const uint8_t* text = script->GetCodePtr();
      // The item gets its own copy of the code bytes, so it does not depend on the script staying
      // loaded. It is added before the jump, and so is kept even when the jump is refused.
      groups_[currentGroup_].push_back(
          SelectItem{std::vector<uint8_t>(text, text + (to > from ? to - from : 0)), value.integer});
      Jump(script, end);
      return;
    }
    case Opcode::kTextEscape:
      TextEscape(script);
      return;
    case Opcode::kPush:
      Push(CScriptValue(ReadInt(script)));
      return;
    case Opcode::kPushString:
      Push(CScriptValue(ReadString(script)));
      return;
    case Opcode::kAdd:
    case Opcode::kSubtract:
    case Opcode::kMultiply:
    case Opcode::kDivide:
    case Opcode::kModulo:
    case Opcode::kRandom:
    case Opcode::kLogicalAnd:
    case Opcode::kLogicalOr:
    case Opcode::kBitAnd:
    case Opcode::kBitOr:
    case Opcode::kLess:
    case Opcode::kGreater:
    case Opcode::kLessEqual:
    case Opcode::kGreaterEqual:
    case Opcode::kEqual:
    case Opcode::kNotEqual:
      Arithmetic(opcode);
      return;
    case Opcode::kDiscardThree:
      // Each value missing from the stack is reported on its own.
      for (int i = 0; i < 3; ++i) Pop();
      return;
    case Opcode::kLine:
      // The line is used for error messages, where FormatScriptError prints it behind the script's
      // name.
      script->SetLine(static_cast<uint32_t>(Pop().integer));
      return;
  }
  // Bytes without an instruction are consumed and ignored.
}

void CScriptEngine::Jump(CScript* script, int32_t target) {
  // The sign is tested before the cast to unsigned. A refused jump leaves the position behind the
  // operand, so the script goes on with the next instruction.
  if (target < 0 || !script->SetPos(static_cast<uint32_t>(target))) ReportOutOfRange("ジャンプ先", target);
}

// --- Stores ------------------------------------------------------------------------------------

void CScriptEngine::LoadStore(Opcode opcode) {
  // Every path pops one index and pushes one value, so a refused read leaves the stack at the
  // height the following code expects.
  const int32_t index = Pop().integer;
  CScriptFlags& flags = Flags();
  std::optional<size_t> at;
  switch (opcode) {
    case Opcode::kLoadByteFlag:
      if ((at = CheckedIndex(index, flags.byteFlags.size(), 1, "バイトフラグ"))) {
        Push(CScriptValue(static_cast<int32_t>(flags.byteFlags[*at])));
        return;
      }
      break;
    case Opcode::kLoadWordFlag:
      if ((at = CheckedIndex(index, flags.wordFlags.size(), 1, "ワードフラグ"))) {
        Push(CScriptValue(static_cast<int32_t>(flags.wordFlags[*at])));
        return;
      }
      break;
    case Opcode::kLoadSystemValue:
      if ((at = CheckedIndex(index, flags.systemValues.size(), 1, "システム値"))) {
        // System values, variables and locals are pushed as whole script values, text included;
        // byte and word flags and raw bytes become integers.
        Push(flags.systemValues[*at]);
        return;
      }
      break;
    case Opcode::kLoadValue:
      if ((at = CheckedIndex(index, flags.values.size(), 1, "変数"))) {
        Push(flags.values[*at]);
        return;
      }
      break;
    case Opcode::kLoadLocal: {
      ScriptValues* frame = Document().GetLocalFrame();
      // Outside a function there is no frame. Its size then counts as 0, which refuses every index
      // before the pointer is used.
      if ((at = CheckedIndex(index, frame ? frame->size() : 0, 1, "ローカル変数"))) {
        Push((*frame)[*at]);
        return;
      }
      break;
    }
    default: {
      // The raw buffer is addressed in elements of the width read, not in bytes: word 3 is the
      // bytes 6 and 7.
      const size_t width = opcode == Opcode::kLoadRawByte ? 1 : opcode == Opcode::kLoadRawWord ? 2 : 4;
      if ((at = CheckedIndex(index, flags.raw.size(), width, "バッファ"))) {
        uint32_t value = 0;
        // Stored numbers are little-endian, unlike operands in the code: the bytes 2C 01 read as a
        // word give 300. Bytes and words are not sign-extended.
        for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(flags.raw[*at + i]) << (8 * i);
        Push(CScriptValue(static_cast<int32_t>(value)));
        return;
      }
      break;
    }
  }
  Push(CScriptValue());  // a read outside the store gives 0
}

void CScriptEngine::StoreStore(Opcode opcode) {
  // The index lies on top of the value. Both are popped before the index is checked, so a refused
  // store still clears its operands from the stack.
  const int32_t index = Pop().integer;
  const CScriptValue value = Pop();
  CScriptFlags& flags = Flags();
  std::optional<size_t> at;
  switch (opcode) {
    case Opcode::kStoreByteFlag:
      if ((at = CheckedIndex(index, flags.byteFlags.size(), 1, "バイトフラグ"))) {
        // Only the low 8 bits are kept: 300 becomes 44.
        flags.byteFlags[*at] = static_cast<uint8_t>(value.integer);
      }
      return;
    case Opcode::kStoreWordFlag:
      if ((at = CheckedIndex(index, flags.wordFlags.size(), 1, "ワードフラグ"))) {
        // A negative number is stored as 0, and a large one keeps its low 16 bits: 65537 becomes
        // 1.
        flags.wordFlags[*at] = value.integer < 0 ? 0 : static_cast<uint16_t>(value.integer);
      }
      return;
    case Opcode::kStoreSystemValue:
      if ((at = CheckedIndex(index, flags.systemValues.size(), 1, "システム値"))) flags.systemValues[*at] = value;
      return;
    case Opcode::kStoreValue:
      if ((at = CheckedIndex(index, flags.values.size(), 1, "変数"))) flags.values[*at] = value;
      return;
    case Opcode::kStoreLocal: {
      ScriptValues* frame = Document().GetLocalFrame();
      if ((at = CheckedIndex(index, frame ? frame->size() : 0, 1, "ローカル変数"))) (*frame)[*at] = value;
      return;
    }
    default: {
      const size_t width = opcode == Opcode::kStoreRawByte ? 1 : opcode == Opcode::kStoreRawWord ? 2 : 4;
      if ((at = CheckedIndex(index, flags.raw.size(), width, "バッファ"))) {
        const auto bits = static_cast<uint32_t>(value.integer);
        // The low byte goes first, as LoadStore reads it back: 300 stored as a word is 2C 01.
        // Higher bits that do not fit the width are dropped.
        for (size_t i = 0; i < width; ++i) flags.raw[*at + i] = static_cast<uint8_t>(bits >> (8 * i));
      }
      return;
    }
  }
}

// --- Calls -------------------------------------------------------------------------------------

void CScriptEngine::CallFunction() {
  const int32_t id = Pop().integer;
  const ScriptFunction* function = FindFunction(id);
  // FindFunction has reported the unknown number. The arguments stay on the stack, because only
  // the missing entry could tell how many there are.
  if (!function) return;
  ScriptValues frame;
  try {
    // The count is not negative, since kDefineFunction refuses such definitions, so the cast keeps
    // its value.
    frame.resize(static_cast<size_t>(function->argumentCount));
  } catch (const std::bad_alloc&) {
    throw CExecException(platform::Sjis("排他的フラグの作成に失敗しました"));
  }
  // The top of the stack goes into local 0, so the arguments arrive in reverse: after pushing 1
  // and then 2, local 0 is 2 and local 1 is 1.
  for (CScriptValue& argument : frame) argument = Pop();
  IScriptDocument& document = Document();
  // This is a copy because the document is called next, and function points into a table that
  // could change meanwhile.
  const ScriptFunction called = *function;
  if (!document.CallScript(called.script)) return;  // the call stack is full: no call, no frame
  document.PushFrame(std::move(frame));
  // The entry is set only after CallScript has saved the caller's position. A function may belong
  // to the running script itself, and setting it earlier would save the entry as the place to
  // return to.
  called.script->SetPos(called.entry);
}

void CScriptEngine::CallLibrary(CScript* script) {
  const int32_t id = Pop().integer;
  if (id == kExecLibrary && exec_) {
    exec_->Execute(script);
    return;
  }
  // The exec library is not looked up again here: if Init found none, the call is reported. The
  // other libraries live for this one call, so they keep no state of their own between calls.
  const LibraryFactory factory = id == kExecLibrary ? LibraryFactory() : FindLibrary(id);
  if (!factory) {
    ShowScriptError(platform::Sjis("登録されていないファンクションの呼び出しです"));
    return;
  }
  std::unique_ptr<IFunc> library = factory();
  library->Execute(script);
}

// --- Arithmetic --------------------------------------------------------------------------------

void CScriptEngine::Arithmetic(Opcode opcode) {
  // kRandom takes one operand, so it is dealt with before the two pops that the other operations
  // share.
  if (opcode == Opcode::kRandom) {
    const CScriptValue limit = Pop();
    // A remainder by 0 is undefined, so it is caught first. A default value is still pushed,
    // because the script expects a result.
    if (limit.integer == 0) {
      ShowScriptError(platform::Sjis("乱数の範囲に 0 が指定されています"));
      Push(CScriptValue());
      return;
    }
    // The limit counts as unsigned, and the result runs from 0 to limit - 1: a number 20 with
    // limit 6 gives 2. A negative limit becomes a very large one.
    Push(CScriptValue(static_cast<int32_t>(FirstRandom() % static_cast<uint32_t>(limit.integer))));
    return;
  }
  // The right operand was pushed last and comes off first: push 7, push 2, subtract gives 5.
  const CScriptValue b = Pop();
  const CScriptValue a = Pop();
  switch (opcode) {
    case Opcode::kAdd:
      Push(a + b);
      return;
    case Opcode::kSubtract:
      Push(a - b);
      return;
    case Opcode::kMultiply:
      Push(a * b);
      return;
    case Opcode::kDivide:
    case Opcode::kModulo:
      // Besides division by 0, one quotient does not fit 32 bits: -2147483648 / -1. The second
      // message is for that case, and both push a default value so that the stack height stays
      // right.
      if (!CScriptValue::IsValidDivision(a, b)) {
        ShowScriptError(
            platform::Sjis(b.integer == 0 ? "0 で除算しようとしています" : "除算の結果が範囲を超えています"));
        Push(CScriptValue());
        return;
      }
      Push(opcode == Opcode::kDivide ? a / b : a % b);
      return;
    // Both sides were worked out and pushed before this instruction, so the logical operations do
    // not skip their right side.
    case Opcode::kLogicalAnd:
      Push(a.LogicalAnd(b));
      return;
    case Opcode::kLogicalOr:
      Push(a.LogicalOr(b));
      return;
    case Opcode::kBitAnd:
      Push(a.BitAnd(b));
      return;
    case Opcode::kBitOr:
      Push(a.BitOr(b));
      return;
    case Opcode::kLess:
      Push(a.Less(b));
      return;
    case Opcode::kGreater:
      Push(a.Greater(b));
      return;
    case Opcode::kLessEqual:
      Push(a.LessEqual(b));
      return;
    case Opcode::kGreaterEqual:
      Push(a.GreaterEqual(b));
      return;
    case Opcode::kEqual:
      Push(a.Equal(b));
      return;
    default:
      Push(a.NotEqual(b));
      return;
  }
}

// --- Text --------------------------------------------------------------------------------------

void CScriptEngine::TextInstruction(CScript* script, bool textCode) {
  // The whole string is read first, whatever happens to it afterwards, so the position always ends
  // behind it. With textCode the bytes 82 A0 B1 00 become 82 A0 82 4F: the pair is kept and B1 is
  // widened. Without it the bytes are taken as they stand.
  std::string text;
  for (uint8_t byte = FetchTextByte(script); byte != 0; byte = FetchTextByte(script)) {
    if (!textCode) {
      text.push_back(static_cast<char>(byte));
    } else if (IsLeadByte(byte)) {
      text.push_back(static_cast<char>(byte));
      const uint8_t trail = FetchTextByte(script);
      // The 0 just read was the terminator; fetching on would run into the instructions behind the
      // string.
      if (trail == 0) break;  // a lead byte cut off by the end of the string
      text.push_back(static_cast<char>(trail));
    } else {
      const uint16_t character = TextCodeCharacter(byte);
      text.push_back(static_cast<char>(character >> 8));
      text.push_back(static_cast<char>(character & 0xFF));
    }
  }
  CScriptFlags& flags = Flags();
  const bool offsetBlock = flags.TestStatus(CScriptFlags::kStatusOffsetBlock);
  // FetchTextByte has recorded the code bytes as they were read; this adds the widened characters
  // to the entry's text. Text inside an offset block goes into the code but not into the text.
  if (StatusAll(CScriptFlags::kStatusRecording | CScriptFlags::kStatusEntryOpen) && !offsetBlock && history_) {
    if (CHistoryEntry* entry = history_->GetCurrentEntry()) {
      for (char byte : text) entry->AppendTextByte(static_cast<uint8_t>(byte));
    }
  }
  // Scene skip returns only now, after the text has been consumed and recorded. Nothing is drawn
  // and the pen stays.
  if (UserSettings().IsSceneSkip()) return;

  TextRun run;
  run.text = text;
  if (offsetBlock) {
    // An offset block starts at the pen as it is and has its own cell width and line height. Only
    // normal text is placed inside its cell.
    run.penX = Sv(CScriptFlags::kPenX);
    run.penY = Sv(CScriptFlags::kPenY);
    run.advance = Sv(CScriptFlags::kOffsetCellWidth) / 2;
    run.lineHeight = Sv(CScriptFlags::kOffsetLineHeight);
  } else {
    // The glyph is centred in its cell: with a cell of 30, a glyph of 24 and the pen at 100, the
    // run starts at 100 + 3 = 103.
    run.penX =
        WrapAdd(WrapSub(Sv(CScriptFlags::kCellWidth), Sv(CScriptFlags::kGlyphWidth)) / 2, Sv(CScriptFlags::kPenX));
    // The glyph stands at the bottom of its line: with a line height of 40, a glyph height of 24
    // and the pen at 50, the run starts at 50 + 16 = 66.
    run.penY = WrapAdd(WrapSub(Sv(CScriptFlags::kLineHeight), Sv(CScriptFlags::kGlyphHeight)), Sv(CScriptFlags::kPenY));
    run.advance = Sv(CScriptFlags::kCellWidth) / 2;
    run.lineHeight = Sv(CScriptFlags::kLineHeight);
  }
  run.colour = static_cast<uint32_t>(Sv(CScriptFlags::kTextColour));
  run.edgeColour = static_cast<uint32_t>(Sv(CScriptFlags::kEdgeColour));
  run.style = static_cast<uint32_t>(Sv(CScriptFlags::kTextStyle));
  // Inside an offset block the style bit 2 is replaced by bit 8, so a style of 3 becomes 9.
  if (offsetBlock && (run.style & 2)) run.style = (run.style & ~2u) | 8u;
  run.frameLeft = Sv(CScriptFlags::kTextLeft);
  run.frameTop = Sv(CScriptFlags::kTextTop);
  run.frameRight = Sv(CScriptFlags::kTextRight);
  run.frameBottom = Sv(CScriptFlags::kTextBottom);
  run.wrapMode = 1;
  run.layerNumber = Sv(CScriptFlags::kTextLayer);

  if (flags.TestStatus(CScriptFlags::kStatusMeasure | CScriptFlags::kStatusMeasureLines)) {
    // Measuring counts the bytes of the widened text, two for each one-byte code, and leaves the
    // pen alone. An offset block adds nothing to the count.
    if (!offsetBlock) Document().AddMeasuredBytes(static_cast<uint32_t>(text.size()));
    return;
  }
  Document().DrawTextRun(run);
  if (offsetBlock) {
    // DrawTextRun has moved the run's pen to the end of the text; it goes into the registers
    // unchanged, as no cell offset was added.
    SetSv(CScriptFlags::kPenX, run.penX);
    SetSv(CScriptFlags::kPenY, run.penY);
  } else {
    // The cell offset added above comes off again, or the pen would drift with every run. A run
    // that ends at x 163 and y 66 gives 163 - 3 = 160 and 66 + 24 - 40 = 50.
    SetSv(CScriptFlags::kPenX,
          WrapSub(run.penX, WrapSub(Sv(CScriptFlags::kCellWidth), Sv(CScriptFlags::kGlyphWidth)) / 2));
    SetSv(CScriptFlags::kPenY,
          WrapSub(WrapAdd(run.penY, Sv(CScriptFlags::kGlyphHeight)), Sv(CScriptFlags::kLineHeight)));
  }
}

void CScriptEngine::TextEscape(CScript* script) {
  // The sub-code is recorded once: by the escape's own rule when it has one, else by the fetch.
  const uint8_t sub = script->ReadByte(1);
  const auto escape = static_cast<EscapeCode>(sub);
  CScriptFlags& flags = Flags();
  const bool measuring = flags.TestStatus(CScriptFlags::kStatusMeasure | CScriptFlags::kStatusMeasureLines);
  const bool entryOpen = StatusAll(CScriptFlags::kStatusRecording | CScriptFlags::kStatusEntryOpen);
  bool recorded = false;
  auto recordFetch = [&] {
    // This is the rule FetchByte would have applied to the sub-code. It does nothing once the byte
    // has been recorded by the other rule.
    if (!recorded && StatusAll(CScriptFlags::kStatusRecording | CScriptFlags::kStatusRecordCode)) RecordCode(sub);
  };
  if (escape == EscapeCode::kLineBreak) {
    if (measuring) {
      recordFetch();
      // While measuring, a line break only starts a new count, and only with kStatusMeasureLines;
      // the pen and the entry's text are not touched.
      if (flags.TestStatus(CScriptFlags::kStatusMeasureLines)) Document().BeginMeasuredLine();
      return;
    }
    if (entryOpen) {
      // An open entry takes the sub-code even when kStatusRecordCode is off.
      RecordCode(sub);
      recorded = true;
      if (CHistoryEntry* entry = history_ ? history_->GetCurrentEntry() : nullptr) {
        // The entry's text keeps the break as the escape opcode and its sub-code, two bytes
        // between the characters that TextInstruction adds.
        entry->AppendTextByte(ToByte(Opcode::kTextEscape));
        entry->AppendTextByte(sub);
      }
    }
    recordFetch();
    if (UserSettings().IsSceneSkip()) return;
    // With a left edge of 40, the pen at y 50 and a line height of 40, the next text starts at 40,
    // 90. Scene skip has returned before this, so it leaves the pen in place.
    SetSv(CScriptFlags::kPenX, Sv(CScriptFlags::kTextLeft));
    SetSv(CScriptFlags::kPenY, WrapAdd(Sv(CScriptFlags::kPenY), Sv(CScriptFlags::kLineHeight)));
    lineStartFlag_ = false;
    return;
  }
  if (escape == EscapeCode::kOffsetBlock) {
    if (!measuring && entryOpen) {
      // The sub-code must be recorded before the block runs, because the block's text adds its own
      // bytes to the same code.
      RecordCode(sub);
      recorded = true;
    }
    recordFetch();
    OffsetBlock(script);
    return;
  }
  recordFetch();
  // Only the sub-code is consumed; the byte after it is taken as the next instruction.
  ShowScriptError(platform::Sjis("不明なエスケープシーケンスが使われています。"));
}

void CScriptEngine::OffsetBlock(CScript* script) {
  CScriptFlags& flags = Flags();
  // While this bit is set TextInstruction uses the offset metrics and keeps the block's text out
  // of the history text and the measured count.
  flags.SetStatusBits(CScriptFlags::kStatusOffsetBlock);
  // The text area and the pen, as they were.
  constexpr size_t kKept = CScriptFlags::kPenY - CScriptFlags::kTextLeft + 1;
  int32_t kept[kKept];
  // Registers are kept as one run of numbers, from kTextLeft to kPenY. Those changed below must
  // stay within that run, or they would not be put back.
  for (size_t i = 0; i < kKept; ++i) kept[i] = Sv(CScriptFlags::kTextLeft + i);
  SetSv(CScriptFlags::kPenX, WrapAdd(Sv(CScriptFlags::kPenX), Sv(CScriptFlags::kOffsetX)));
  SetSv(CScriptFlags::kPenY, WrapAdd(Sv(CScriptFlags::kPenY), Sv(CScriptFlags::kOffsetY)));
  // The left and top edges move with the pen, while the right and bottom ones stay. With a left
  // edge of 40 and an offset of 10, a line break inside the block returns to 50.
  SetSv(CScriptFlags::kTextLeft, WrapAdd(Sv(CScriptFlags::kTextLeft), Sv(CScriptFlags::kOffsetX)));
  SetSv(CScriptFlags::kTextTop, WrapAdd(Sv(CScriptFlags::kTextTop), Sv(CScriptFlags::kOffsetY)));
  {
    // The registers come back however the nested run ends.
    ScopeExit restore([&kept] {
      // Restoring kPenX and kPenY as well means the text after the block goes on where it stood
      // before, however far the block wrote.
      Flags().ClearStatusBits(CScriptFlags::kStatusOffsetBlock);
      for (size_t i = 0; i < kKept; ++i) SetSv(CScriptFlags::kTextLeft + i, kept[i]);
    });
    // The block is the part of this same script up to its end opcode. The nested run moves the
    // script's own position, so the outer run goes on behind the block.
    Document().RunScriptToEnd(script);
  }
  // The block's own end was fetched by the nested run without recording; the replay needs it.
  if (StatusAll(CScriptFlags::kStatusRecording | CScriptFlags::kStatusEntryOpen)) RecordCode(ToByte(Opcode::kEnd));
}
