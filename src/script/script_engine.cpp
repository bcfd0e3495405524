#include "script/script_engine.h"

#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <random>

#include "frame/exceptions.h"
#include "frame/scope_exit.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "frame/win_app.h"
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

std::optional<uint32_t> g_seedOverride;

bool IsLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF); }

IScriptDocument& Document() {
  IScriptDocument* document = GetScriptDocument();
  if (!document) throw CExecException(platform::Sjis("スクリプトを実行するドキュメントがありません"));
  return *document;
}

CScriptFlags& Flags() { return Document().GetFlags(); }

void ReportOutOfRange(const char* storeUtf8, int64_t index) {
  ShowScriptError(Format("%s%s (%lld)", platform::Sjis(storeUtf8).c_str(),
                         platform::Sjis(" の範囲外を指定しています").c_str(), static_cast<long long>(index)));
}

// System values by number, as integers.
int32_t Sv(size_t n) {
  const ScriptValues& values = Flags().systemValues;
  return n < values.size() ? values[n].integer : 0;
}

void SetSv(size_t n, int32_t value) {
  ScriptValues& values = Flags().systemValues;
  if (n >= values.size()) return;
  values[n].type = CScriptValue::kInteger;
  values[n].integer = value;
}

bool StatusAll(uint32_t bits) { return (Flags().GetStatus() & bits) == bits; }

// Pen and frame registers are script values, and scripts may put any integer in them: their sums
// and differences wrap as the script's own integer arithmetic does, so that an offset added on the
// way in and taken off on the way out gives the register back.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Keeps the count of runs on the stack while one runs.
class RunDepth {
 public:
  explicit RunDepth(int& depth) : depth_(depth) { ++depth_; }
  ~RunDepth() { --depth_; }
  RunDepth(const RunDepth&) = delete;
  RunDepth& operator=(const RunDepth&) = delete;

 private:
  int& depth_;
};

// The Shift-JIS character of a byte of the one-byte text code.
uint16_t TextCodeCharacter(uint8_t byte) {
  return static_cast<uint16_t>(static_cast<int32_t>(static_cast<int8_t>(byte)) - 0x7D62);
}

// An index into a store of size elements (each elementSize bytes of it), or none.
std::optional<size_t> CheckedIndex(int32_t index, size_t size, size_t elementSize, const char* storeUtf8) {
  if (index < 0 || static_cast<uint64_t>(index) * elementSize + elementSize > size) {
    ReportOutOfRange(storeUtf8, index);
    return std::nullopt;
  }
  return static_cast<size_t>(index) * elementSize;
}

}  // namespace

void CScriptEngine::SetSeedOverride(const uint32_t* seed) {
  if (seed) {
    g_seedOverride = *seed;
  } else {
    g_seedOverride.reset();
  }
}

CScriptEngine::CScriptEngine() {
  if (g_seedOverride) {
    seed_ = *g_seedOverride;
  } else {
    std::random_device source;
    seed_ = source();
  }
}

CScriptEngine::~CScriptEngine() {
  if (exec_) exec_->Release();
}

void CScriptEngine::Init() {
  history_.reset(new (std::nothrow) CHistoryBuffer());
  if (!history_) throw CExecException(platform::Sjis("履歴バッファの作成に失敗しました"));
  readBuffer_.reset(new (std::nothrow) CReadBuffer());
  if (!readBuffer_) throw CExecException(platform::Sjis("既読バッファの作成に失敗しました"));
  if (LibraryFactory exec = FindLibrary(kExecLibrary)) {
    exec_ = exec();
    if (!exec_) throw CExecException(platform::Sjis("呼び出しファンクションの作成に失敗しました"));
    exec_->Init();
  }
}

CScriptValue& CScriptEngine::PushSlot() {
  if (top_ == stack_.size()) {
    if (top_ >= kMaxStackValues) {
      ShowScriptError(Format(platform::Sjis("スタックの値の数が上限 (%u) を超えています").c_str(),
                             static_cast<uint32_t>(kMaxStackValues)));
      throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kEndScript};
    }
    stack_.emplace_back();
  }
  return stack_[top_++];
}

void CScriptEngine::Push(const CScriptValue& value) { PushSlot() = value; }

CScriptValue CScriptEngine::Pop() {
  if (top_ == 0) {
    ShowScriptError(platform::Sjis("スタックが存在しません"));
    return CScriptValue();
  }
  return std::move(stack_[--top_]);
}

int CScriptEngine::RegisterFunction(int32_t id, int32_t argumentCount, CScript* script, uint32_t entry) {
  if (argumentCount > kMaxArguments) {
    ShowScriptError(
        Format(platform::Sjis("関数の引数の数 %d が上限 (%d) を超えています").c_str(), argumentCount, kMaxArguments));
    return 0;
  }
  if (functions_.count(id)) {
    ShowScriptError(
        Format(platform::Sjis("Liblary ID:%u は既に登録されている関数です").c_str(), static_cast<uint32_t>(id)));
    return 0;
  }
  functions_[id] = ScriptFunction{entry, argumentCount, script};
  return 1;
}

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
    it = it->second.script == script ? functions_.erase(it) : std::next(it);
  }
}

std::vector<SelectItem>* CScriptEngine::GetSelectGroup(int32_t group) {
  const auto found = groups_.find(group);
  return found == groups_.end() ? nullptr : &found->second;
}

uint32_t CScriptEngine::FirstRandom() const {
  std::mt19937 generator(seed_);
  return static_cast<uint32_t>(generator());
}

// --- Fetching ----------------------------------------------------------------------------------

void CScriptEngine::RecordCode(uint8_t byte) {
  // Only an open entry takes bytes: a closed message's code block must replay just that message.
  if (!history_ || !Flags().TestStatus(CScriptFlags::kStatusEntryOpen)) return;
  if (CHistoryEntry* entry = history_->GetCurrentEntry()) entry->AppendByte(byte);
}

uint8_t CScriptEngine::FetchByte(CScript* script) {
  const uint8_t byte = script->ReadByte(1);
  if (StatusAll(CScriptFlags::kStatusRecording | CScriptFlags::kStatusRecordCode)) RecordCode(byte);
  return byte;
}

uint8_t CScriptEngine::FetchTextByte(CScript* script) {
  const uint8_t byte = script->ReadByte(1);
  if (StatusAll(CScriptFlags::kStatusRecording | CScriptFlags::kStatusEntryOpen)) RecordCode(byte);
  return byte;
}

int32_t CScriptEngine::ReadInt(CScript* script) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) + FetchByte(script);
  return static_cast<int32_t>(value);
}

std::string CScriptEngine::ReadString(CScript* script) {
  std::string text;
  for (uint8_t byte = FetchByte(script); byte != 0; byte = FetchByte(script)) text.push_back(static_cast<char>(byte));
  return text;
}

void CScriptEngine::BeginHistoryEntry() {
  if (history_) history_->BeginEntry();
}

// --- The step ----------------------------------------------------------------------------------

uint64_t CScriptEngine::Run(CScript* script, uint64_t limit) {
  if (!script || limit == 0) return 0;
  if (runDepth_ >= kMaxNestedRuns) {
    ShowScriptError(
        Format(platform::Sjis("スクリプトの入れ子の実行が上限 (%d) を超えています").c_str(), kMaxNestedRuns));
    // The script ends here: each run it is nested in reads its end too, and unwinds.
    script->SetPos(script->GetCodeSize());
    throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kEndScript};
  }
  const RunDepth depth(runDepth_);
  CScriptFlags& flags = Flags();
  // While history recording is on every fetched byte may have to be recorded: no fast path.
  // Only the instructions that end a batch can change the status word.
  const bool fast =
      flags.systemValues.size() > CScriptFlags::kStatus && (flags.GetStatus() & CScriptFlags::kStatusRecording) == 0;
  const uint8_t* const code = script->GetCodePtr() - script->GetPos();
  const uint32_t size = script->GetCodeSize();
  const uint8_t* pc = code + script->GetPos();
  CScriptValue* const values = flags.values.data();
  const size_t valueCount = flags.values.size();
  // The stack in locals: its slots stay put unless a push needs a new one.
  CScriptValue* stack = stack_.data();
  size_t slots = stack_.size();
  size_t top = top_;
  uint64_t remaining = limit;  // counts down: one register, no spilled limit
  // Below this point every instruction's operand lies inside the code.
  const uint8_t* const fastEnd = code + (size >= 5 ? size - 4 : 0);
  // Operands are big-endian: one load and a byte swap.
  auto operand = [](const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return static_cast<int32_t>(__builtin_bswap32(word));
  };
  // An integer result written over the slot: the text a default result carries is empty.
  auto setInteger = [](CScriptValue& slot, int32_t value) {
    slot.type = CScriptValue::kInteger;
    slot.integer = value;
    if (!slot.text.empty()) [[unlikely]]
      slot.text.clear();
  };
  // Threaded dispatch: each handler jumps straight to the next instruction's handler. An
  // instruction runs here only with its whole operand inside the code (5 bytes are enough for
  // any of them); every other opcode takes the full step. The table is built at compile time from
  // the opcodes' names.
#define VORLENT_HANDLER(byte)                                 \
  ((byte) == ToByte(Opcode::kLoadValue)      ? &&loadValue    \
   : (byte) == ToByte(Opcode::kStoreValue)   ? &&storeValue   \
   : (byte) == ToByte(Opcode::kJumpIfZero)   ? &&jumpIfZero   \
   : (byte) == ToByte(Opcode::kJump)         ? &&jump         \
   : (byte) == ToByte(Opcode::kPush)         ? &&pushInteger  \
   : (byte) == ToByte(Opcode::kAdd)          ? &&add          \
   : (byte) == ToByte(Opcode::kSubtract)     ? &&subtract     \
   : (byte) == ToByte(Opcode::kLess)         ? &&less         \
   : (byte) == ToByte(Opcode::kGreater)      ? &&greater      \
   : (byte) == ToByte(Opcode::kLessEqual)    ? &&lessEqual    \
   : (byte) == ToByte(Opcode::kGreaterEqual) ? &&greaterEqual \
                                             : &&slow)
#define VORLENT_HANDLERS_4(byte) \
  VORLENT_HANDLER(byte), VORLENT_HANDLER(byte + 1), VORLENT_HANDLER(byte + 2), VORLENT_HANDLER(byte + 3)
#define VORLENT_HANDLERS_16(byte) \
  VORLENT_HANDLERS_4(byte), VORLENT_HANDLERS_4(byte + 4), VORLENT_HANDLERS_4(byte + 8), VORLENT_HANDLERS_4(byte + 12)
#define VORLENT_HANDLERS_64(byte)                                                            \
  VORLENT_HANDLERS_16(byte), VORLENT_HANDLERS_16(byte + 16), VORLENT_HANDLERS_16(byte + 32), \
      VORLENT_HANDLERS_16(byte + 48)
  static void* const kHandlers[256] = {VORLENT_HANDLERS_64(0), VORLENT_HANDLERS_64(64), VORLENT_HANDLERS_64(128),
                                       VORLENT_HANDLERS_64(192)};
#undef VORLENT_HANDLERS_64
#undef VORLENT_HANDLERS_16
#undef VORLENT_HANDLERS_4
#undef VORLENT_HANDLER
#define VORLENT_NEXT()                                   \
  do {                                                   \
    if ((remaining == 0) | (pc >= fastEnd)) [[unlikely]] \
      goto finished;                                     \
    goto* kHandlers[*pc];                                \
  } while (0)

  if (!fast) goto slow;
  VORLENT_NEXT();

pushInteger:
  if (top == slots) [[unlikely]] {
    if (top >= kMaxStackValues) goto slow;  // the full step reports it
    stack_.emplace_back();
    stack = stack_.data();
    slots = stack_.size();
  }
  setInteger(stack[top++], operand(pc + 1));
  pc += 5;
  --remaining;
  VORLENT_NEXT();

loadValue : {  // the index on top becomes the value
  if (top == 0) goto slow;
  CScriptValue& slot = stack[top - 1];
  const int32_t index = slot.integer;
  if (index < 0 || static_cast<size_t>(index) >= valueCount) goto slow;
  const CScriptValue& value = values[index];
  slot.type = value.type;
  slot.integer = value.integer;
  if (!value.text.empty() || !slot.text.empty()) [[unlikely]]
    slot.text = value.text;
  pc += 1;
  --remaining;
  VORLENT_NEXT();
}

storeValue : {  // pops the index, then the value
  if (top < 2) goto slow;
  const int32_t index = stack[top - 1].integer;
  if (index < 0 || static_cast<size_t>(index) >= valueCount) goto slow;
  CScriptValue& target = values[index];
  CScriptValue& value = stack[top - 2];
  target.type = value.type;
  target.integer = value.integer;
  if (!value.text.empty() || !target.text.empty()) [[unlikely]]
    target.text.swap(value.text);
  top -= 2;
  pc += 1;
  --remaining;
  VORLENT_NEXT();
}

// Integer addition, subtraction and comparisons; a string on the left takes the full step.
#define VORLENT_BINARY(label, expression)            \
  label : {                                          \
    if (top < 2) goto slow;                          \
    CScriptValue& a = stack[top - 2];                \
    const CScriptValue& b = stack[top - 1];          \
    if (a.type != CScriptValue::kInteger) goto slow; \
    const auto x = static_cast<uint32_t>(a.integer); \
    const auto y = static_cast<uint32_t>(b.integer); \
    (void)x, (void)y;                                \
    setInteger(a, static_cast<int32_t>(expression)); \
    --top;                                           \
    pc += 1;                                         \
    --remaining;                                     \
    VORLENT_NEXT();                                  \
  }
  VORLENT_BINARY(add, x + y)
  VORLENT_BINARY(subtract, x - y)
  VORLENT_BINARY(less, a.integer < b.integer)
  VORLENT_BINARY(greater, a.integer > b.integer)
  VORLENT_BINARY(lessEqual, a.integer <= b.integer)
  VORLENT_BINARY(greaterEqual, a.integer >= b.integer)
#undef VORLENT_BINARY

jumpIfZero : {  // the condition is popped before the operand is read
  if (top == 0) goto slow;
  const uint32_t target = static_cast<uint32_t>(operand(pc + 1));
  const bool taken = stack[top - 1].integer == 0;
  if (taken && target > size) goto slow;
  --top;
  pc = taken ? code + target : pc + 5;
  --remaining;
  VORLENT_NEXT();
}

jump : {
  const uint32_t target = static_cast<uint32_t>(operand(pc + 1));
  if (target > size) goto slow;
  pc = code + target;
  --remaining;
  VORLENT_NEXT();
}
#undef VORLENT_NEXT

finished:
  if (remaining == 0) {
    top_ = top;
    instructionCount_ += limit;
    script->SetPos(static_cast<uint32_t>(pc - code));
    return limit;
  }
slow:
  top_ = top;
  // Counted before it runs: a control code thrown by it still counts as run.
  const uint64_t done = limit - remaining + 1;
  instructionCount_ += done;
  script->SetPos(static_cast<uint32_t>(pc - code));
  StepInstruction(script);
  return done;
}

void CScriptEngine::StepInstruction(CScript* script) {
  CScriptFlags& flags = Flags();
  const uint8_t next = script->ReadByte(0);
  if (IsLeadByte(next)) {
    // Message text without an opcode: the text instruction with the one-byte text code.
    BeginHistoryEntry();
    TextInstruction(script, true);
    return;
  }
  bool recorded = false;
  if (next == ToByte(Opcode::kText) || next == ToByte(Opcode::kRawText) || next == ToByte(Opcode::kTextEscape)) {
    BeginHistoryEntry();
    if (!flags.systemValues.empty() && flags.TestStatus(CScriptFlags::kStatusRecording)) {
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
      const CScriptValue condition = Pop();
      const int32_t target = ReadInt(script);
      if (condition.integer == 0) Jump(script, target);
      return;
    }
    case Opcode::kJump:
      Jump(script, ReadInt(script));
      return;
    case Opcode::kDefineFunction: {
      const int32_t end = ReadInt(script);
      const int32_t id = Pop().integer;
      const int32_t count = Pop().integer;
      if (count < 0) {
        ReportOutOfRange("引数の数", count);
      } else {
        RegisterFunction(id, count, script, script->GetPos());
      }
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
      SetSv(opcode == Opcode::kSavePoint ? CScriptFlags::kRestoreLabel : CScriptFlags::kChoiceLabel, index);
      document.GetSavePointData().Assign(document.GetSaveData());
      if (opcode == Opcode::kChoicePoint) document.TakeChoiceSnapshot();
      return;
    }
    case Opcode::kChoiceItem: {
      const int32_t end = ReadInt(script);
      const CScriptValue value = Pop();
      groups_[currentGroup_].push_back(SelectItem{script->GetCodePtr(), value.integer});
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
      for (int i = 0; i < 3; ++i) Pop();
      return;
    case Opcode::kLine:
      script->SetLine(static_cast<uint32_t>(Pop().integer));
      return;
  }
  // Bytes without an instruction are consumed and ignored.
}

void CScriptEngine::Jump(CScript* script, int32_t target) {
  if (target < 0 || !script->SetPos(static_cast<uint32_t>(target))) ReportOutOfRange("ジャンプ先", target);
}

// --- Stores ------------------------------------------------------------------------------------

void CScriptEngine::LoadStore(Opcode opcode) {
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
      if ((at = CheckedIndex(index, frame ? frame->size() : 0, 1, "ローカル変数"))) {
        Push((*frame)[*at]);
        return;
      }
      break;
    }
    default: {
      const size_t width = opcode == Opcode::kLoadRawByte ? 1 : opcode == Opcode::kLoadRawWord ? 2 : 4;
      if ((at = CheckedIndex(index, flags.raw.size(), width, "バッファ"))) {
        uint32_t value = 0;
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
  const int32_t index = Pop().integer;
  const CScriptValue value = Pop();
  CScriptFlags& flags = Flags();
  std::optional<size_t> at;
  switch (opcode) {
    case Opcode::kStoreByteFlag:
      if ((at = CheckedIndex(index, flags.byteFlags.size(), 1, "バイトフラグ"))) {
        flags.byteFlags[*at] = static_cast<uint8_t>(value.integer);
      }
      return;
    case Opcode::kStoreWordFlag:
      if ((at = CheckedIndex(index, flags.wordFlags.size(), 1, "ワードフラグ"))) {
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
  if (!function) return;
  ScriptValues frame;
  try {
    frame.resize(static_cast<size_t>(function->argumentCount));
  } catch (const std::bad_alloc&) {
    throw CExecException(platform::Sjis("排他的フラグの作成に失敗しました"));
  }
  for (CScriptValue& argument : frame) argument = Pop();
  IScriptDocument& document = Document();
  const ScriptFunction called = *function;
  if (!document.CallScript(called.script)) return;  // the call stack is full: no call, no frame
  document.PushFrame(std::move(frame));
  called.script->SetPos(called.entry);
}

void CScriptEngine::CallLibrary(CScript* script) {
  const int32_t id = Pop().integer;
  if (id == kExecLibrary && exec_) {
    exec_->Execute(script);
    return;
  }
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
  if (opcode == Opcode::kRandom) {
    const CScriptValue limit = Pop();
    if (limit.integer == 0) {
      ShowScriptError(platform::Sjis("乱数の範囲に 0 が指定されています"));
      Push(CScriptValue());
      return;
    }
    Push(CScriptValue(static_cast<int32_t>(FirstRandom() % static_cast<uint32_t>(limit.integer))));
    return;
  }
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
      if (!CScriptValue::IsValidDivision(a, b)) {
        ShowScriptError(
            platform::Sjis(b.integer == 0 ? "0 で除算しようとしています" : "除算の結果が範囲を超えています"));
        Push(CScriptValue());
        return;
      }
      Push(opcode == Opcode::kDivide ? a / b : a % b);
      return;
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
  std::string text;
  for (uint8_t byte = FetchTextByte(script); byte != 0; byte = FetchTextByte(script)) {
    if (!textCode) {
      text.push_back(static_cast<char>(byte));
    } else if (IsLeadByte(byte)) {
      text.push_back(static_cast<char>(byte));
      const uint8_t trail = FetchTextByte(script);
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
  if (StatusAll(CScriptFlags::kStatusRecording | CScriptFlags::kStatusEntryOpen) && !offsetBlock && history_) {
    if (CHistoryEntry* entry = history_->GetCurrentEntry()) {
      for (char byte : text) entry->AppendTextByte(static_cast<uint8_t>(byte));
    }
  }
  if (IsSceneSkip()) return;

  TextRun run;
  run.text = text;
  if (offsetBlock) {
    run.penX = Sv(CScriptFlags::kPenX);
    run.penY = Sv(CScriptFlags::kPenY);
    run.advance = Sv(CScriptFlags::kOffsetCellWidth) / 2;
    run.lineHeight = Sv(CScriptFlags::kOffsetLineHeight);
  } else {
    run.penX =
        WrapAdd(WrapSub(Sv(CScriptFlags::kCellWidth), Sv(CScriptFlags::kGlyphWidth)) / 2, Sv(CScriptFlags::kPenX));
    run.penY = WrapAdd(WrapSub(Sv(CScriptFlags::kLineHeight), Sv(CScriptFlags::kGlyphHeight)), Sv(CScriptFlags::kPenY));
    run.advance = Sv(CScriptFlags::kCellWidth) / 2;
    run.lineHeight = Sv(CScriptFlags::kLineHeight);
  }
  run.colour = static_cast<uint32_t>(Sv(CScriptFlags::kTextColour));
  run.edgeColour = static_cast<uint32_t>(Sv(CScriptFlags::kEdgeColour));
  run.style = static_cast<uint32_t>(Sv(CScriptFlags::kTextStyle));
  if (offsetBlock && (run.style & 2)) run.style = (run.style & ~2u) | 8u;
  run.frameLeft = Sv(CScriptFlags::kTextLeft);
  run.frameTop = Sv(CScriptFlags::kTextTop);
  run.frameRight = Sv(CScriptFlags::kTextRight);
  run.frameBottom = Sv(CScriptFlags::kTextBottom);
  run.wrapMode = 1;
  run.layerNumber = Sv(CScriptFlags::kTextLayer);

  if (flags.TestStatus(CScriptFlags::kStatusMeasure | CScriptFlags::kStatusMeasureLines)) {
    if (!offsetBlock) Document().AddMeasuredBytes(static_cast<uint32_t>(text.size()));
    return;
  }
  Document().DrawTextRun(run);
  if (offsetBlock) {
    SetSv(CScriptFlags::kPenX, run.penX);
    SetSv(CScriptFlags::kPenY, run.penY);
  } else {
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
    if (!recorded && StatusAll(CScriptFlags::kStatusRecording | CScriptFlags::kStatusRecordCode)) RecordCode(sub);
  };
  if (escape == EscapeCode::kLineBreak) {
    if (measuring) {
      recordFetch();
      if (flags.TestStatus(CScriptFlags::kStatusMeasureLines)) Document().BeginMeasuredLine();
      return;
    }
    if (entryOpen) {
      RecordCode(sub);
      recorded = true;
      if (CHistoryEntry* entry = history_ ? history_->GetCurrentEntry() : nullptr) {
        entry->AppendTextByte(ToByte(Opcode::kTextEscape));
        entry->AppendTextByte(sub);
      }
    }
    recordFetch();
    if (IsSceneSkip()) return;
    SetSv(CScriptFlags::kPenX, Sv(CScriptFlags::kTextLeft));
    SetSv(CScriptFlags::kPenY, WrapAdd(Sv(CScriptFlags::kPenY), Sv(CScriptFlags::kLineHeight)));
    lineStartFlag_ = false;
    return;
  }
  if (escape == EscapeCode::kOffsetBlock) {
    if (!measuring && entryOpen) {
      RecordCode(sub);
      recorded = true;
    }
    recordFetch();
    OffsetBlock(script);
    return;
  }
  recordFetch();
  ShowScriptError(platform::Sjis("不明なエスケープシーケンスが使われています。"));
}

void CScriptEngine::OffsetBlock(CScript* script) {
  CScriptFlags& flags = Flags();
  flags.SetStatusBits(CScriptFlags::kStatusOffsetBlock);
  // The text area and the pen, as they were.
  constexpr size_t kKept = CScriptFlags::kPenY - CScriptFlags::kTextLeft + 1;
  int32_t kept[kKept];
  for (size_t i = 0; i < kKept; ++i) kept[i] = Sv(CScriptFlags::kTextLeft + i);
  SetSv(CScriptFlags::kPenX, WrapAdd(Sv(CScriptFlags::kPenX), Sv(CScriptFlags::kOffsetX)));
  SetSv(CScriptFlags::kPenY, WrapAdd(Sv(CScriptFlags::kPenY), Sv(CScriptFlags::kOffsetY)));
  SetSv(CScriptFlags::kTextLeft, WrapAdd(Sv(CScriptFlags::kTextLeft), Sv(CScriptFlags::kOffsetX)));
  SetSv(CScriptFlags::kTextTop, WrapAdd(Sv(CScriptFlags::kTextTop), Sv(CScriptFlags::kOffsetY)));
  {
    // The registers come back however the nested run ends.
    ScopeExit restore([&kept] {
      Flags().ClearStatusBits(CScriptFlags::kStatusOffsetBlock);
      for (size_t i = 0; i < kKept; ++i) SetSv(CScriptFlags::kTextLeft + i, kept[i]);
    });
    Document().RunScriptToEnd(script);
  }
  // The block's own end was fetched by the nested run without recording; the replay needs it.
  if (StatusAll(CScriptFlags::kStatusRecording | CScriptFlags::kStatusEntryOpen)) RecordCode(ToByte(Opcode::kEnd));
}
