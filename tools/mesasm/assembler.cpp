/*
 * Turns the text of a script into its bytecode file in one pass over the lines, then patches in
 * the label positions. ReadSource splits the text into lines; each line defines its labels, and
 * its statement then emits bytes to code_, fills a table, or feeds in more lines from a macro or
 * an included file. A stack of frames records where the current line comes from, which serves
 * error messages, macro arguments and line instructions alike. Macros, functions and constants
 * must be defined above their use, while labels may follow it, since Finish resolves them once all
 * lines are read.
 */
#include "mesasm/assembler.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "mesasm/message_text.h"
#include "mesasm/signature.h"
#include "mesasm/source_error.h"
#include "mesasm/tokens.h"
#include "script/opcodes.h"

namespace mesasm {
namespace {

namespace fs = std::filesystem;

// The range joins the signed and unsigned 32-bit ones, so -1 and 4294967295 are both accepted and
// both become FF FF FF FF once cast to uint32_t.
constexpr int64_t kIntLow = -2147483648LL;
constexpr int64_t kIntHigh = 4294967295LL;  // operands are 32 bits; unsigned forms are welcome too
// Deeper than any sensible nesting: a macro that calls itself stops here.
constexpr size_t kMaxMacroDepth = 64;

// The form of a statement's operands, which picks the case in MnemonicStatement. kFunc and kItem
// also mark the open blocks in blocks_.
enum class Kind {
  kPlain,         // no operands
  kStack,         // operands (if any) are pushed in order, then the opcode
  kTarget,        // one code position: a label or a number
  kIndex,         // one int operand
  kText,          // one string in the one-byte text code
  kRawText,       // one string as stored
  kEscape,        // the text escape with a fixed sub-code
  kAnyEscape,     // the text escape with the sub-code as operand
  kPush,          // one int operand
  kPushString,    // one string operand
  kCallLibrary,   // call LIB FUNC args...
  kCallFunction,  // fcall ID args...
  kFunc,
  kEndFunc,
  kItem,
  kEndItem,
  kRestore,
  kChoice,
  kConst,
  kByte,
  kInclude,
  kMacro,
  kEndMacro,
  kFunction,
};

// What one word of the table stands for. Several words may share an opcode and differ in kind:
// deffunc and func both emit kDefineFunction, but func also opens a block.
struct Mnemonic {
  Kind kind;
  Opcode opcode = Opcode::kEnd;  // directives put none
  // Read for kEscape alone; the other kinds leave the default unused.
  EscapeCode escape = EscapeCode::kLineBreak;
};

// Built on the first call and kept for the program's life. The string_view keys point at literals,
// so they stay valid as long. Directives are in the table too, which makes CheckNameIsFree refuse
// their names for macros and functions.
const std::unordered_map<std::string_view, Mnemonic>& Mnemonics() {
  static const std::unordered_map<std::string_view, Mnemonic> table = {
      {"end", {Kind::kPlain, Opcode::kEnd}},
      {"ret", {Kind::kPlain, Opcode::kReturn}},
      {"ldb", {Kind::kStack, Opcode::kLoadByteFlag}},
      {"ldw", {Kind::kStack, Opcode::kLoadWordFlag}},
      {"ldsys", {Kind::kStack, Opcode::kLoadSystemValue}},
      {"ldval", {Kind::kStack, Opcode::kLoadValue}},
      {"ldloc", {Kind::kStack, Opcode::kLoadLocal}},
      {"ldrb", {Kind::kStack, Opcode::kLoadRawByte}},
      {"ldrw", {Kind::kStack, Opcode::kLoadRawWord}},
      {"ldrd", {Kind::kStack, Opcode::kLoadRawDword}},
      {"text", {Kind::kText, Opcode::kText}},
      {"rawtext", {Kind::kRawText, Opcode::kRawText}},
      {"stb", {Kind::kStack, Opcode::kStoreByteFlag}},
      {"stw", {Kind::kStack, Opcode::kStoreWordFlag}},
      {"stsys", {Kind::kStack, Opcode::kStoreSystemValue}},
      {"stval", {Kind::kStack, Opcode::kStoreValue}},
      {"stloc", {Kind::kStack, Opcode::kStoreLocal}},
      {"strb", {Kind::kStack, Opcode::kStoreRawByte}},
      {"strw", {Kind::kStack, Opcode::kStoreRawWord}},
      {"strd", {Kind::kStack, Opcode::kStoreRawDword}},
      {"jz", {Kind::kTarget, Opcode::kJumpIfZero}},
      {"jmp", {Kind::kTarget, Opcode::kJump}},
      {"deffunc", {Kind::kTarget, Opcode::kDefineFunction}},
      {"fcall", {Kind::kCallFunction, Opcode::kCallFunction}},
      {"lib", {Kind::kStack, Opcode::kCallLibrary}},
      {"savepoint", {Kind::kIndex, Opcode::kSavePoint}},
      {"choicepoint", {Kind::kIndex, Opcode::kChoicePoint}},
      {"defitem", {Kind::kTarget, Opcode::kChoiceItem}},
      {"br", {Kind::kEscape, Opcode::kTextEscape, EscapeCode::kLineBreak}},
      {"offset", {Kind::kEscape, Opcode::kTextEscape, EscapeCode::kOffsetBlock}},
      {"esc", {Kind::kAnyEscape, Opcode::kTextEscape}},
      {"push", {Kind::kPush, Opcode::kPush}},
      {"pushs", {Kind::kPushString, Opcode::kPushString}},
      {"add", {Kind::kStack, Opcode::kAdd}},
      {"sub", {Kind::kStack, Opcode::kSubtract}},
      {"mul", {Kind::kStack, Opcode::kMultiply}},
      {"div", {Kind::kStack, Opcode::kDivide}},
      {"mod", {Kind::kStack, Opcode::kModulo}},
      {"rand", {Kind::kStack, Opcode::kRandom}},
      {"land", {Kind::kStack, Opcode::kLogicalAnd}},
      {"lor", {Kind::kStack, Opcode::kLogicalOr}},
      {"band", {Kind::kStack, Opcode::kBitAnd}},
      {"bor", {Kind::kStack, Opcode::kBitOr}},
      {"lt", {Kind::kStack, Opcode::kLess}},
      {"gt", {Kind::kStack, Opcode::kGreater}},
      {"le", {Kind::kStack, Opcode::kLessEqual}},
      {"ge", {Kind::kStack, Opcode::kGreaterEqual}},
      {"eq", {Kind::kStack, Opcode::kEqual}},
      {"ne", {Kind::kStack, Opcode::kNotEqual}},
      {"discard3", {Kind::kStack, Opcode::kDiscardThree}},
      {"line", {Kind::kStack, Opcode::kLine}},
      {"call", {Kind::kCallLibrary, Opcode::kCallLibrary}},
      {"func", {Kind::kFunc, Opcode::kDefineFunction}},
      {"endfunc", {Kind::kEndFunc, Opcode::kReturn}},
      {"item", {Kind::kItem, Opcode::kChoiceItem}},
      {"enditem", {Kind::kEndItem, Opcode::kEnd}},
      {".restore", {Kind::kRestore}},
      {".choice", {Kind::kChoice}},
      {".const", {Kind::kConst}},
      {".byte", {Kind::kByte}},
      {".include", {Kind::kInclude}},
      {".macro", {Kind::kMacro}},
      {".endm", {Kind::kEndMacro}},
      {".function", {Kind::kFunction}},
  };
  return table;
}

// Whether the engine can report a script error while it runs the statement: a store or load
// outside its store, a division by 0, a random limit of 0, a function or library call (and
// whatever the library reports), a function defined twice, an unknown text escape. The line
// instruction before such a statement makes the error name its line.
bool RaisesScriptErrors(const Mnemonic& mnemonic) {
  // The sub-code comes from the source and may be one the engine does not know, unlike the fixed
  // ones of br and offset.
  if (mnemonic.kind == Kind::kAnyEscape) return true;
  if (mnemonic.kind == Kind::kEscape || mnemonic.kind == Kind::kText || mnemonic.kind == Kind::kRawText) return false;
  switch (mnemonic.opcode) {
    case Opcode::kLoadByteFlag:
    case Opcode::kLoadWordFlag:
    case Opcode::kLoadSystemValue:
    case Opcode::kLoadValue:
    case Opcode::kLoadLocal:
    case Opcode::kLoadRawByte:
    case Opcode::kLoadRawWord:
    case Opcode::kLoadRawDword:
    case Opcode::kStoreByteFlag:
    case Opcode::kStoreWordFlag:
    case Opcode::kStoreSystemValue:
    case Opcode::kStoreValue:
    case Opcode::kStoreLocal:
    case Opcode::kStoreRawByte:
    case Opcode::kStoreRawWord:
    case Opcode::kStoreRawDword:
    case Opcode::kDefineFunction:
    case Opcode::kCallFunction:
    case Opcode::kCallLibrary:
    case Opcode::kDivide:
    case Opcode::kModulo:
    case Opcode::kRandom:
      return true;
    // Directives end here as well, since they carry the default kEnd; so .const or .byte brings no
    // line instruction with it.
    default:
      return false;
  }
}

// Changes a to z and leaves other bytes alone, so UTF-8 sequences survive and the locale has no
// say. Archive members and the names looked up among them both pass through it, which makes that
// lookup ignore ASCII case.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

struct SourceFile {
  std::string display;  // as errors name it; empty for an unnamed source
  fs::path folder;      // where its includes are looked for first
  fs::path identity;    // its canonical path, to find include cycles; empty for an unnamed source
};

// Keeps the place where the line was written, so an error during an expansion can name the macro's
// own line and not just the call.
struct MacroLine {
  const SourceFile* file;
  uint32_t line;
  std::string text;
};

// A macro is kept as text and read afresh by ReadLine at each expansion. Its body may therefore
// use macros, functions and constants that are defined after it, as long as they exist by the time
// it is expanded.
struct Macro {
  std::string name;
  std::vector<std::string> parameters;
  std::vector<MacroLine> body;
  std::set<std::string> locals;  // labels defined in the body: each expansion has its own
  // The line of the .macro directive, named when the .endm is missing.
  Where defined;
};

// Where the line being read comes from: a line of a file, or a line of a macro's body while that
// macro is expanded (the outer frame holds the line that called it).
struct Frame {
  const SourceFile* file = nullptr;
  // Counted from 1: ReadFile adds one before it reads a line. In a macro's frame it is the number
  // of the body line in the file that defined the macro.
  uint32_t line = 0;
  // Null in the frame of a file; Here and InnermostMacro tell the two sorts of frame apart by it.
  const Macro* macro = nullptr;
  // The number of this expansion, unique over the whole run, which LocalName appends to the labels
  // of the body.
  int expansion = 0;
  std::map<std::string, Token> arguments;
};

// Call ReadSource once, then Finish. A failure is thrown as a SourceError and leaves frames_ as it
// stood, which is what lets Describe work out the place afterwards; the object is not meant to be
// used further after that.
class Assembler {
 public:
  explicit Assembler(const Options& options);

  void ReadSource(const std::string& text);
  Assembly Finish();
  std::string Describe(const SourceError& problem) const;

 private:
  struct LabelDefinition {
    uint32_t position;
    Where where;
    bool listed;
  };
  // A label operand written as 0 for now. The place is kept because an undefined label is found
  // out only in Finish, when no frame is left to tell where it was used.
  struct Fixup {
    size_t at;  // offset of the 4-byte operand in the code
    std::string label;
    Where where;
  };
  struct TableEntry {
    std::string label;
    Where where;
  };
  // A func or item whose end has not been read yet. The opening statement already refers to
  // endLabel; CloseBlock gives that label its position.
  struct Block {
    Kind kind;
    std::string endLabel;
    Where where;
  };

  void ReadFile(const SourceFile& file, std::string_view text);
  void ReadLine(std::string_view line);
  void RecordMacroLine(std::string_view line);
  void Statement(const std::string& name, std::vector<Token> operands);
  void MnemonicStatement(const std::string& name, const Mnemonic& mnemonic, const std::vector<Token>& operands);
  void SubstituteArguments(std::vector<Token>& operands) const;

  void Include(const std::string& name);
  void DefineMacro(const std::vector<Token>& operands);
  void ExpandMacro(const Macro& macro, const std::vector<Token>& operands);
  void DefineFunction(const std::vector<Token>& operands);
  void CallByName(const Signature& signature, const std::vector<Token>& operands);
  void CheckNumericCall(const std::vector<Token>& operands);
  void CheckResource(const std::string& callee, const Parameter& parameter, const Token& value) const;
  void CheckNameIsFree(const std::string& name) const;

  Where Here() const;
  std::string Place(const Frame& frame) const;
  const Frame* InnermostMacro() const;
  std::string LocalName(const std::string& label) const;

  void DefineLabel(const std::string& name, bool listed);
  // Gives @0, @1 and so on. With nothing ahead of the '@' these cannot clash with the labels of an
  // expansion, which look like loop@3.
  std::string NewBlockLabel() { return "@" + std::to_string(blockLabels_++); }
  int64_t Integer(const Token& token, int64_t low, int64_t high) const;
  std::optional<int64_t> ConstantInteger(const Token& token) const;

  void EmitLine();
  bool InsideItem() const;

  void PutByte(uint8_t byte) { code_.push_back(byte); }
  void PutOpcode(Opcode opcode) { PutByte(ToByte(opcode)); }
  // Operands in the code are big-endian: 0x12345678 goes out as 12 34 56 78. The tables that
  // Finish writes ahead of the code are little-endian.
  void PutInt(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) code_.push_back(static_cast<uint8_t>(value >> shift));
  }
  void PutString(const std::string& bytes) {
    code_.insert(code_.end(), bytes.begin(), bytes.end());
    code_.push_back(0);
  }
  void PutTarget(const Token& token);
  // The fixup must note code_.size() before the four zero bytes are added, as Finish overwrites
  // the bytes from that offset on.
  void PutLabelReference(const std::string& label) {
    fixups_.push_back({code_.size(), label, Here()});
    PutInt(0);
  }
  void Push(const Token& operand);
  void PushInt(uint32_t value) {
    PutOpcode(Opcode::kPush);
    PutInt(value);
  }
  void CloseBlock(Kind opening, const char* opener, const char* closer, Opcode lastOpcode);

  // A reference, so the caller's Options must outlive the assembler.
  const Options& options_;
  // The members of each archive by the archive's name. An archive without an entry here has its
  // names accepted unchecked.
  std::map<std::string, std::set<std::string>> members_;  // upper-cased
  // A deque, because frames and recorded macro lines hold pointers to its elements: adding at the
  // end leaves the others where they are, which a vector would not. Nothing is removed, so a macro
  // can name its file long after that file was read.
  std::deque<SourceFile> files_;
  // The files being read now, outermost first: the main source and the chain of includes down to
  // the current one. An include that is already in this list is a cycle.
  std::vector<fs::path> openFiles_;
  // Every included file whose reading has begun, finished or not. The main source is not entered;
  // openFiles_ covers it.
  std::set<fs::path> includedFiles_;
  std::vector<Frame> frames_;
  // Set from .macro to .endm. While it is set, ReadLine hands each line to RecordMacroLine and
  // nothing is assembled.
  std::optional<Macro> recording_;
  size_t recordingFrame_ = 0;
  std::map<std::string, Macro> macros_;
  // Nodes of a map do not move, and no entry is removed, so the pointers in functionsByNumber_
  // stay good as more functions are added.
  std::map<std::string, Signature> functions_;
  // Several names may stand for one library and function number, told apart by the fixed values in
  // their signatures; hence a multimap.
  std::multimap<std::pair<int64_t, int64_t>, const Signature*> functionsByNumber_;
  int expansions_ = 0;
  // The line the engine is known to hold at this point of the code, so that EmitLine can leave out
  // a repeat. It must be emptied wherever control may arrive from elsewhere or other code may have
  // run, or a later error would name the wrong line.
  std::optional<uint32_t> lastLine_;

  // The code alone. Label positions and fixup offsets count from its start, not from the start of
  // the finished file.
  std::vector<uint8_t> code_;
  std::map<std::string, LabelDefinition> labels_;
  // Listed labels in the order of their definition, which labels_, sorted by name, does not keep.
  std::vector<std::string> labelOrder_;
  std::vector<Fixup> fixups_;
  std::map<std::string, int64_t> constants_;
  // Sorted by index, which lets Finish find a gap with a single walk; the directives themselves
  // may come in any order.
  std::map<uint32_t, TableEntry> restoreTable_;
  std::map<uint32_t, TableEntry> choiceTable_;
  std::vector<Block> blocks_;
  int blockLabels_ = 0;
};

Assembler::Assembler(const Options& options) : options_(options) {
  for (const auto& [archive, names] : options.members) {
    std::set<std::string>& upper = members_[archive];
    for (const std::string& name : names) upper.insert(UpperAscii(name));
  }
}

// --- Where lines come from -----------------------------------------------------------------------

std::string Assembler::Place(const Frame& frame) const {
  const std::string line = "line " + std::to_string(frame.line);
  return frame.file->display.empty() ? line : frame.file->display + ": " + line;
}

Where Assembler::Here() const {
  Where where{Place(frames_.back()), {}};
  for (size_t i = frames_.size() - 1; i > 0; --i) {
    const Frame& inner = frames_[i];
    const std::string outer = Place(frames_[i - 1]);
    where.context +=
        inner.macro ? " (in macro " + inner.macro->name + " at " + outer + ")" : " (included from " + outer + ")";
  }
  return where;
}

// A SourceError without a place of its own belongs to the line being read, which the frames still
// standing after the throw give. With no frames either, the message goes out alone.
std::string Assembler::Describe(const SourceError& problem) const {
  const Where where = problem.where ? *problem.where : (frames_.empty() ? Where{} : Here());
  if (where.at.empty()) return problem.message;
  return where.at + ": " + problem.message + where.context;
}

// Null when the current line comes from a file. The pointer goes into the vector frames_, so it
// must not be used after another frame is pushed.
const Frame* Assembler::InnermostMacro() const {
  return !frames_.empty() && frames_.back().macro ? &frames_.back() : nullptr;
}

// In the third expansion "loop" becomes "loop@3", so two expansions of one macro do not define the
// same label twice. It reads the top frame and must be called while that is the macro's.
std::string Assembler::LocalName(const std::string& label) const {
  return label + "@" + std::to_string(frames_.back().expansion);
}

// --- Reading -------------------------------------------------------------------------------------

void Assembler::ReadSource(const std::string& text) {
  SourceFile& main = files_.emplace_back();
  main.display = options_.sourceName;
  std::error_code error;
  // An unnamed source has no folder of its own, so its includes are looked for from the current
  // directory.
  if (options_.sourceName.empty()) {
    main.folder = fs::current_path(error);
  } else {
    const fs::path path(options_.sourceName);
    main.folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // The weak form also takes a path that does not exist, as the text need not have come from a
    // file on disk.
    main.identity = fs::weakly_canonical(path, error);
  }
  ReadFile(main, text);
}

// The text must stay alive until the call returns, since the lines are views into it; whatever is
// kept longer, such as macro lines, is copied.
void Assembler::ReadFile(const SourceFile& file, std::string_view rest) {
  Frame frame;
  frame.file = &file;
  frames_.push_back(std::move(frame));
  openFiles_.push_back(file.identity);
  // A UTF-8 byte order mark would otherwise count as the start of message text, its first byte
  // being above 0x7F.
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  while (!rest.empty()) {
    const size_t newline = rest.find('\n');
    std::string_view line = rest.substr(0, newline);
    // The last line may lack its newline; then the whole rest is used up, which ends the loop.
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The frame is looked up again for each line, because an include or a macro may have made the
    // vector move its elements.
    ++frames_.back().line;
    ReadLine(line);
  }
  // A macro must end in the file where it began; otherwise it would go on to swallow the lines of
  // the including file.
  if (recording_ && recordingFrame_ == frames_.size() - 1) {
    FailAt(recording_->defined, "macro " + recording_->name + " has no .endm");
  }
  openFiles_.pop_back();
  frames_.pop_back();
}

// The order of the steps matters: a line of a macro being recorded is taken before anything is
// read into it, labels are defined at the current position, and what follows them is either
// message text or a statement.
void Assembler::ReadLine(std::string_view text) {
  if (recording_) {
    RecordMacroLine(text);
    return;
  }
  const Frame* macro = InnermostMacro();
  size_t at = SkipBlanks(text, 0);
  // A line may hold several labels, as in "a: b: push 1"; both get the position of the push.
  for (;;) {
    const size_t end = IdentifierEnd(text, at);
    if (end == at || end >= text.size() || text[end] != ':') break;
    const std::string label(text.substr(at, end - at));
    // A label of the macro's body is defined under this expansion's name and kept out of the
    // listing in Assembly::labels.
    if (macro && macro->macro->locals.count(label)) {
      DefineLabel(LocalName(label), false);
    } else {
      DefineLabel(label, true);
    }
    at = SkipBlanks(text, end + 1);
  }
  if (at < text.size() && static_cast<uint8_t>(text[at]) >= 0x80) {
    // Message text without an opcode: the whole rest of the line, no comments.
    std::string_view message = text.substr(at);
    while (!message.empty() && (message.back() == ' ' || message.back() == '\t')) message.remove_suffix(1);
    // The bytes go in without an opcode or a line instruction ahead of them.
    PutString(ImplicitTextCode(message));
    return;
  }
  std::vector<Token> tokens = Tokenize(text.substr(at));
  if (tokens.empty()) return;
  if (tokens[0].quoted || !tokens[0].key.empty()) Fail("expected a mnemonic before the string");
  const std::string name = tokens[0].text;
  // Arguments are put in after the mnemonic is taken off, so a macro parameter can stand for an
  // operand but not for the statement's name.
  tokens.erase(tokens.begin());
  if (macro) SubstituteArguments(tokens);
  Statement(name, std::move(tokens));
}

// Inside a macro's expansion: a parameter stands for its argument, a label the body defines for
// this expansion's own copy of it.
void Assembler::SubstituteArguments(std::vector<Token>& operands) const {
  const Frame& frame = frames_.back();
  for (Token& operand : operands) {
    // Strings and numbers pass unchanged; a parameter's name inside a quoted string is not
    // replaced.
    if (operand.quoted || !IsIdentifier(operand.text)) continue;
    const auto argument = frame.arguments.find(operand.text);
    if (argument != frame.arguments.end()) {
      // The key belongs to the statement in the body and the argument to the macro's caller. For
      // "f volume=v" with v given as 5 the result is volume=5, so the key has to be kept across
      // the copy.
      std::string key = std::move(operand.key);
      operand = argument->second;
      operand.key = std::move(key);
    } else if (frame.macro->locals.count(operand.text)) {
      // The flag goes with the new name because "loop@3" is not taken for an identifier; PutTarget
      // accepts it by the flag. An argument passed on to an inner macro keeps both, and so still
      // means the outer expansion's label.
      operand.text = LocalName(operand.text);
      operand.localLabel = true;
    }
  }
}

// Mnemonics, macros and functions share one set of names, kept distinct by CheckNameIsFree, so the
// order of the lookups decides nothing.
void Assembler::Statement(const std::string& name, std::vector<Token> operands) {
  // Without this a function's name after call would be taken for a constant and reported as an
  // unknown one, which would not help the writer.
  if (name == "call" && !operands.empty() && !operands[0].quoted && functions_.count(operands[0].text)) {
    Fail("'" + operands[0].text + "' is a function: call it as '" + operands[0].text + " …', without 'call'");
  }
  if (const auto mnemonic = Mnemonics().find(name); mnemonic != Mnemonics().end()) {
    for (const Token& operand : operands) {
      if (!operand.key.empty()) {
        Fail("'" + operand.key + "=': named arguments are for functions and macros, not '" + name + "'");
      }
    }
    MnemonicStatement(name, mnemonic->second, operands);
  } else if (const auto macro = macros_.find(name); macro != macros_.end()) {
    ExpandMacro(macro->second, operands);
  } else if (const auto function = functions_.find(name); function != functions_.end()) {
    CallByName(function->second, operands);
  } else {
    Fail("unknown mnemonic '" + name + "'");
  }
}

// --- Includes, macros and functions --------------------------------------------------------------

void Assembler::Include(const std::string& name) {
  const SourceFile& from = *frames_.back().file;
  std::error_code error;
  fs::path found;
  std::string display;
  if (fs::is_regular_file(from.folder / name, error)) {
    found = from.folder / name;
    // Named relative to the name of the including file: "../lib/a.inc" included from "src/main.s"
    // shows as "lib/a.inc".
    display = from.display.empty() ? name : (fs::path(from.display).parent_path() / name).lexically_normal().string();
  } else {
    for (const std::string& folder : options_.includeFolders) {
      if (fs::is_regular_file(fs::path(folder) / name, error)) {
        found = fs::path(folder) / name;
        display = found.lexically_normal().string();
        break;
      }
    }
  }
  if (found.empty()) Fail("cannot find the include file '" + name + "'");
  const fs::path identity = fs::weakly_canonical(found, error);
  // This must come before the test for files already included: a file still being read is in that
  // set too, and the cycle would pass in silence.
  for (const fs::path& open : openFiles_) {
    if (open == identity) Fail("'" + name + "' includes itself (the includes form a cycle)");
  }
  // Each file once: shared definitions may be included by several files.
  if (includedFiles_.count(identity)) return;
  std::ifstream in(found, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that did not open has its failure set on the stream. An empty file passes: inserting
  // nothing marks the output stream as failed, not the input.
  if (!in || in.bad()) Fail("cannot read the include file '" + name + "'");
  files_.push_back({display, found.parent_path(), identity});
  // Entered before the reading starts, so a second include of the file from further down is
  // already known.
  includedFiles_.insert(identity);
  // The temporary string lives until ReadFile returns, which is as long as the views into it are
  // used.
  ReadFile(files_.back(), text.str());
}

// Labels and constants are kept in maps of their own and are not compared here.
void Assembler::CheckNameIsFree(const std::string& name) const {
  if (!IsIdentifier(name)) Fail("'" + name + "' is not a name");
  if (Mnemonics().count(name)) Fail("'" + name + "' is a mnemonic");
  if (macros_.count(name)) Fail("'" + name + "' is already a macro");
  if (functions_.count(name)) Fail("'" + name + "' is already a function");
}

void Assembler::DefineMacro(const std::vector<Token>& operands) {
  // RecordMacroLine looks for .macro in a line's first word only, so "x: .macro" within a body
  // gets as far as its expansion and is stopped here.
  if (InnermostMacro()) Fail("a macro cannot be defined inside another");
  if (operands.empty() || operands[0].quoted) Fail("'.macro' needs a name, then its parameters");
  CheckNameIsFree(operands[0].text);
  Macro macro{operands[0].text, {}, {}, {}, Here()};
  for (size_t i = 1; i < operands.size(); ++i) {
    const Token& parameter = operands[i];
    if (parameter.quoted || !IsIdentifier(parameter.text)) Fail("a macro's parameters are names");
    for (const std::string& earlier : macro.parameters) {
      if (earlier == parameter.text) Fail("parameter '" + parameter.text + "' is given twice");
    }
    macro.parameters.push_back(parameter.text);
  }
  // From the next line on, ReadLine records instead of assembling. The macro enters macros_ at its
  // .endm, so it cannot be found while incomplete.
  recording_ = std::move(macro);
  recordingFrame_ = frames_.size() - 1;
}

// A line of the macro being defined: kept as written until .endm, with its labels noted.
void Assembler::RecordMacroLine(std::string_view text) {
  size_t at = SkipBlanks(text, 0);
  size_t end = at;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ';' && text[end] != '#') ++end;
  const std::string_view word = text.substr(at, end - at);
  if (word == ".macro") Fail("a macro cannot be defined inside another (" + recording_->name + " has no .endm yet)");
  if (word == ".endm") {
    if (!Tokenize(text.substr(end)).empty()) Fail("'.endm' takes no operands");
    // Copied first, since the macro that holds the name is moved from in the same call that uses
    // it as the key.
    const std::string name = recording_->name;
    macros_.emplace(name, std::move(*recording_));
    recording_.reset();
    return;
  }
  for (;;) {
    const size_t labelEnd = IdentifierEnd(text, at);
    if (labelEnd == at || labelEnd >= text.size() || text[labelEnd] != ':') break;
    // Noted while recording, so that an expansion knows the body's labels before it reaches them
    // and a forward jump in the body gets the local name too.
    recording_->locals.insert(std::string(text.substr(at, labelEnd - at)));
    at = SkipBlanks(text, labelEnd + 1);
  }
  recording_->body.push_back({frames_.back().file, frames_.back().line, std::string(text)});
}

// The operands have already gone through SubstituteArguments in the caller's frame, so the values
// bound here no longer depend on the outer macro's parameters.
void Assembler::ExpandMacro(const Macro& macro, const std::vector<Token>& operands) {
  const std::vector<Token> values = BindArguments(macro.name, macro.parameters, operands);
  size_t depth = 0;
  for (const Frame& frame : frames_) depth += frame.macro ? 1 : 0;
  // Expansions count here and included files do not. With 64 already open, the next one is
  // refused.
  if (depth >= kMaxMacroDepth) {
    // Names just the outermost line and gives no context, which would otherwise repeat "in macro"
    // for each of the 64 levels.
    FailAt({Place(frames_.front()), {}}, "macro " + macro.name + " expands too deeply (does it call itself?)");
  }
  Frame frame;
  frame.macro = &macro;
  frame.expansion = ++expansions_;
  for (size_t i = 0; i < values.size(); ++i) frame.arguments.emplace(macro.parameters[i], values[i]);
  frames_.push_back(std::move(frame));
  for (const MacroLine& line : macro.body) {
    // Set for each line through frames_.back(), not through a kept reference, as a nested
    // expansion may have made the vector move. The lines of one body can be trusted to share a
    // macro but carry their own numbers.
    frames_.back().file = line.file;
    frames_.back().line = line.line;
    ReadLine(line.text);
  }
  frames_.pop_back();
}

// Takes "NAME LIBRARY FUNCTION PARAMETER..."; the numbers may be constants defined earlier, as may
// those within the parameters, which ParseSignature resolves through the lambda.
void Assembler::DefineFunction(const std::vector<Token>& operands) {
  if (operands.size() < 3 || operands[0].quoted) {
    Fail("'.function' needs a name, the library and function numbers, then the parameters");
  }
  CheckNameIsFree(operands[0].text);
  const int64_t library = Integer(operands[1], kIntLow, kIntHigh);
  const int64_t function = Integer(operands[2], kIntLow, kIntHigh);
  const std::string name = operands[0].text;
  Signature signature =
      ParseSignature(name, library, function, std::vector<Token>(operands.begin() + 3, operands.end()),
                     [this](const Token& token) { return Integer(token, kIntLow, kIntHigh); });
  const auto [added, _] = functions_.emplace(name, std::move(signature));
  // Also filed under its numbers, so that a plain "call LIB FUNC ..." can be checked against the
  // same signature.
  functionsByNumber_.emplace(std::make_pair(library, function), &added->second);
}

// Fails for a value that is not a string, or a name missing from its archive; does nothing more
// when no member list was given for that archive.
void Assembler::CheckResource(const std::string& callee, const Parameter& parameter, const Token& value) const {
  if (!value.quoted) {
    Fail("'" + callee + "' takes a " + parameter.resource->noun + " name for '" + parameter.name +
         "' (a string in double quotes)");
  }
  const auto archive = members_.find(parameter.resource->archive);
  if (archive == members_.end()) return;
  // A voice name with an 'x' fourth is a group of speakers, made into a member name as it plays.
  if (std::string_view(parameter.resource->kind) == "voice") {
    // The part after the last slash or backslash. Without either, find_last_of gives npos, and
    // npos + 1 wraps to 0, so the whole name is taken.
    const std::string file = value.text.substr(value.text.find_last_of("/\\") + 1);
    if (file.size() >= 4 && (file[3] == 'x' || file[3] == 'X')) return;
  }
  // The name is looked up as written, folders included, with ASCII case ignored.
  if (!archive->second.count(UpperAscii(value.text))) {
    Fail(std::string(parameter.resource->noun) + " '" + value.text + "' is not in the " + archive->first + " archive");
  }
}

// Arguments are bound and checked before the first byte goes out. For a signature that pops a,
// then b, the code pushes b, a, the function number and the library number, which leaves the
// library on top for the engine to pop first.
void Assembler::CallByName(const Signature& signature, const std::vector<Token>& operands) {
  const std::vector<Token> values = BindArguments(signature.name, ParameterNames(signature), operands);
  for (size_t i = 0; i < values.size(); ++i) {
    if (signature.parameters[i].resource) CheckResource(signature.name, signature.parameters[i], values[i]);
  }
  EmitLine();
  // The engine pops in the order of the signature, so the values go on in the reverse order.
  for (auto item = signature.pops.rbegin(); item != signature.pops.rend(); ++item) {
    // A fixed value comes from the signature; the caller does not write it.
    if (item->fixed) {
      PushInt(static_cast<uint32_t>(*item->fixed));
    } else {
      Push(values[item->parameter]);
    }
  }
  PushInt(static_cast<uint32_t>(signature.function));
  PushInt(static_cast<uint32_t>(signature.library));
  PutOpcode(Opcode::kCallLibrary);
  // The library function may run other code, so the line the engine holds afterwards is not known.
  lastLine_.reset();
}

// `call LIB FUNC ARG...` of a named function: its names are checked as the named call's are.
void Assembler::CheckNumericCall(const std::vector<Token>& operands) {
  const std::optional<int64_t> library = ConstantInteger(operands[0]);
  const std::optional<int64_t> function = ConstantInteger(operands[1]);
  // A number that cannot be worked out is left for Push, which reports it.
  if (!library || !function) return;
  const size_t count = operands.size() - 2;
  // The arguments as written are pushed in order: the last is popped first.
  auto popped = [&](size_t i) -> const Token& { return operands[operands.size() - 1 - i]; };
  const auto [first, last] = functionsByNumber_.equal_range({*library, *function});
  for (auto candidate = first; candidate != last; ++candidate) {
    const Signature& signature = *candidate->second;
    if (signature.pops.size() != count) continue;
    bool matches = true;
    for (size_t i = 0; i < count && matches; ++i) {
      const PopItem& item = signature.pops[i];
      // The fixed values must agree, or it is another function under the same numbers. An argument
      // that is no known number compares as empty and so does not match.
      if (item.fixed) matches = ConstantInteger(popped(i)) == item.fixed;
    }
    if (!matches) continue;
    for (size_t i = 0; i < count; ++i) {
      const PopItem& item = signature.pops[i];
      if (item.fixed) continue;
      const Parameter& parameter = signature.parameters[item.parameter];
      // Unlike in a named call, a number in the place of a resource name is let through here; only
      // strings are checked.
      if (parameter.resource && popped(i).quoted) CheckResource(signature.name, parameter, popped(i));
    }
    // The first signature that fits settles it; later ones under the same numbers are not tried.
    return;
  }
}

// --- Statements ----------------------------------------------------------------------------------

void Assembler::DefineLabel(const std::string& name, bool listed) {
  // On a duplicate try_emplace leaves the first definition in place, so its line is there for the
  // message.
  const auto [found, added] =
      labels_.try_emplace(name, LabelDefinition{static_cast<uint32_t>(code_.size()), Here(), listed});
  if (!added) {
    const std::string& first = found->second.where.at;
    // Binding the reference to a member of the temporary keeps the whole temporary alive to the
    // end of the block.
    const std::string& here = Here().at;
    const std::string firstFile = first.substr(0, first.rfind("line "));
    const std::string shown = name.substr(0, name.find('@'));
    Fail("duplicate label '" + shown + "' (first defined " +
         (firstFile == here.substr(0, here.rfind("line ")) ? "on " + first.substr(firstFile.size()) : "at " + first) +
         ")");
  }
  if (listed) labelOrder_.push_back(name);
  // Code that jumps here comes from elsewhere: the line it last set is not known.
  lastLine_.reset();
}

// A name is looked up among the constants defined so far, never among labels. The range is checked
// for constants too, so one that fits a push may still be refused as a byte.
int64_t Assembler::Integer(const Token& token, int64_t low, int64_t high) const {
  if (token.quoted) Fail("expected a number, found a string");
  const std::string& word = token.text;
  int64_t value = 0;
  if (IsIdentifier(word)) {
    const auto found = constants_.find(word);
    if (found == constants_.end()) Fail("unknown constant '" + word + "'");
    value = found->second;
  } else {
    const std::optional<int64_t> number = ParseNumber(word);
    if (!number || token.localLabel) Fail("'" + word + "' is not a number");
    value = *number;
  }
  if (value < low || value > high) {
    Fail("'" + word + "' is outside " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

// The lenient twin of Integer: empty where that would fail, and without a range check. It lets
// CheckNumericCall look at operands before they are emitted.
std::optional<int64_t> Assembler::ConstantInteger(const Token& token) const {
  if (token.quoted || token.localLabel) return std::nullopt;
  if (IsIdentifier(token.text)) {
    const auto found = constants_.find(token.text);
    return found == constants_.end() ? std::nullopt : std::optional<int64_t>(found->second);
  }
  return ParseNumber(token.text);
}

// Searches all open blocks, not just the innermost, since a func may be open inside the item.
bool Assembler::InsideItem() const {
  for (const Block& block : blocks_) {
    if (block.kind == Kind::kItem) return true;
  }
  return false;
}

// The line of the statement in the script's own source, which is what the engine's error names
// beside the script: a macro's statements take the line that calls it, an included file's
// statements the line that includes it. An item's text is run by the choice menu, and gets none.
void Assembler::EmitLine() {
  if (!options_.lineInstructions || InsideItem()) return;
  // The bottom frame is the main source's, whatever macros and includes are stacked on it.
  const uint32_t line = frames_.front().line;
  if (lastLine_ == line) return;
  PushInt(line);
  PutOpcode(Opcode::kLine);
  lastLine_ = line;
}

// A name here is taken as a label even if a constant has the same name. A number is an absolute
// position in the code and goes in as given.
void Assembler::PutTarget(const Token& token) {
  if (!token.quoted && (token.localLabel || IsIdentifier(token.text))) {
    PutLabelReference(token.text);
  } else {
    PutInt(static_cast<uint32_t>(Integer(token, 0, kIntHigh)));
  }
}

// The operand's form picks the opcode, so statements that push their operands take strings and
// numbers alike; the cases that need one of the two check before calling.
void Assembler::Push(const Token& operand) {
  if (operand.quoted) {
    PutOpcode(Opcode::kPushString);
    PutString(RawBytes(ToShiftJis(operand.text)));
  } else {
    PushInt(static_cast<uint32_t>(Integer(operand, kIntLow, kIntHigh)));
  }
}

void Assembler::CloseBlock(Kind opening, const char* opener, const char* closer, Opcode lastOpcode) {
  // Blocks close from the inside out: an endfunc while an item is open inside the func is refused,
  // and the message names the block still open.
  if (blocks_.empty() || blocks_.back().kind != opening) {
    Fail(std::string(closer) + " without " + opener +
         (blocks_.empty() ? std::string() : " (" + blocks_.back().where.at + " is still open)"));
  }
  // The closing opcode goes out before the label is set, so the end position is that of the first
  // byte after the block.
  PutOpcode(lastOpcode);
  labels_.emplace(blocks_.back().endLabel, LabelDefinition{static_cast<uint32_t>(code_.size()), Here(), false});
  blocks_.pop_back();
  // Control reaches the code after the block by skipping the body, so a line set inside it does
  // not hold here.
  lastLine_.reset();
}

void Assembler::MnemonicStatement(const std::string& name, const Mnemonic& mnemonic,
                                  const std::vector<Token>& operands) {
  const auto expect = [&](size_t count) {
    if (operands.size() != count) {
      Fail("'" + name + "' takes " + std::to_string(count) + " operand" + (count == 1 ? "" : "s") + ", found " +
           std::to_string(operands.size()));
    }
  };
  const auto expectString = [&](const Token& token) {
    if (!token.quoted) Fail("'" + name + "' takes a string in double quotes");
  };
  // Must come before the cases below emit anything, so that the line is set ahead of the
  // statement's own pushes and opcode.
  if (RaisesScriptErrors(mnemonic)) EmitLine();

  switch (mnemonic.kind) {
    case Kind::kPlain:
      expect(0);
      PutOpcode(mnemonic.opcode);
      break;
    // The number of operands is left open, because values may already be on the stack: "add 1 2"
    // gives the same code as "push 1", "push 2", "add".
    case Kind::kStack:
      for (const Token& operand : operands) Push(operand);
      PutOpcode(mnemonic.opcode);
      // A line set by hand, or a library called: what the line is afterwards is not known here.
      if (mnemonic.opcode == Opcode::kLine || mnemonic.opcode == Opcode::kCallLibrary) lastLine_.reset();
      break;
    // The position follows the opcode in the code and is not pushed. deffunc and defitem take this
    // raw form, so the values that func and item push must be pushed by hand.
    case Kind::kTarget:
      expect(1);
      PutOpcode(mnemonic.opcode);
      PutTarget(operands[0]);
      break;
    case Kind::kIndex:
      expect(1);
      PutOpcode(mnemonic.opcode);
      PutInt(static_cast<uint32_t>(Integer(operands[0], kIntLow, kIntHigh)));
      break;
    case Kind::kText:
      expect(1);
      expectString(operands[0]);
      PutOpcode(mnemonic.opcode);
      PutString(TextCode(ToShiftJis(operands[0].text)));
      break;
    case Kind::kRawText:
      expect(1);
      expectString(operands[0]);
      PutOpcode(mnemonic.opcode);
      PutString(RawBytes(ToShiftJis(operands[0].text)));
      break;
    case Kind::kEscape:
      expect(0);
      PutOpcode(mnemonic.opcode);
      PutByte(ToByte(mnemonic.escape));
      break;
    case Kind::kAnyEscape:
      expect(1);
      PutOpcode(mnemonic.opcode);
      PutByte(static_cast<uint8_t>(Integer(operands[0], 0, 255)));
      break;
    case Kind::kPush:
      expect(1);
      if (operands[0].quoted) Fail("'push' takes a number; use pushs for a string");
      Push(operands[0]);
      break;
    case Kind::kPushString:
      expect(1);
      expectString(operands[0]);
      Push(operands[0]);
      break;
    case Kind::kCallLibrary:
    case Kind::kCallFunction: {
      // The callee pops its number(s) before the arguments, so they are pushed last; the
      // arguments go on in the order written and the last one written is popped first.
      const size_t numbers = mnemonic.kind == Kind::kCallLibrary ? 2 : 1;
      if (mnemonic.kind == Kind::kCallLibrary && operands.size() < numbers) {
        Fail("'call' takes the library and function numbers, then the arguments");
      }
      if (mnemonic.kind == Kind::kCallLibrary) CheckNumericCall(operands);
      if (operands.size() >= numbers) {  // a bare fcall takes the ID and arguments from the stack
        for (size_t i = numbers; i < operands.size(); ++i) Push(operands[i]);
        // Counts down so that the first number ends on top: "call 2 5 10 20" pushes 10, 20, 5, 2.
        // The test comes before the decrement, which keeps the unsigned index from wrapping inside
        // the body.
        for (size_t i = numbers; i-- > 0;) Push(operands[i]);
      }
      PutOpcode(mnemonic.opcode);
      // The call may run other code of this script, or load a game into a fresh copy of it.
      lastLine_.reset();
      break;
    }
    case Kind::kFunc: {
      expect(2);
      const auto id = static_cast<uint32_t>(Integer(operands[0], kIntLow, kIntHigh));
      // The upper limit is 4294967295 / 2 = 2147483647, the largest signed 32-bit value, so a
      // count cannot turn negative.
      const auto argumentCount = static_cast<uint32_t>(Integer(operands[1], 0, kIntHigh / 2));
      // The definition pops the ID first, so it goes on last.
      PushInt(argumentCount);
      PushInt(id);
      PutOpcode(mnemonic.opcode);
      blocks_.push_back({Kind::kFunc, NewBlockLabel(), Here()});
      // The operand after the opcode is the position just past the endfunc; the body follows it
      // directly.
      PutLabelReference(blocks_.back().endLabel);
      lastLine_.reset();  // the body is entered from its callers
      break;
    }
    case Kind::kEndFunc:
      expect(0);
      CloseBlock(Kind::kFunc, "func", "endfunc", mnemonic.opcode);
      break;
    case Kind::kItem: {
      if (operands.empty() || operands.size() > 2) Fail("'item' takes a value, and optionally its text");
      if (operands[0].quoted) Fail("an item's value is a number");
      Push(operands[0]);
      PutOpcode(mnemonic.opcode);
      blocks_.push_back({Kind::kItem, NewBlockLabel(), Here()});
      PutLabelReference(blocks_.back().endLabel);
      // With its text on the same line the item is complete: the text and the kEnd follow at once,
      // and the block opened just above is closed without an enditem.
      if (operands.size() == 2) {
        expectString(operands[1]);
        PutOpcode(Opcode::kText);
        PutString(TextCode(ToShiftJis(operands[1].text)));
        CloseBlock(Kind::kItem, "item", "enditem", Opcode::kEnd);
      }
      break;
    }
    case Kind::kEndItem:
      expect(0);
      CloseBlock(Kind::kItem, "item", "enditem", mnemonic.opcode);
      break;
    case Kind::kRestore:
    case Kind::kChoice: {
      expect(2);
      // Both directives work alike and differ only in the table they fill.
      auto& table = mnemonic.kind == Kind::kRestore ? restoreTable_ : choiceTable_;
      const auto index = static_cast<uint32_t>(Integer(operands[0], 0, 0xFFFFF));
      if (operands[1].quoted || !(operands[1].localLabel || IsIdentifier(operands[1].text))) {
        Fail("'" + name + "' needs a label after the index");
      }
      // The label is stored by name and looked up in Finish, so it may be defined further down. No
      // code is emitted.
      const auto [entry, added] = table.try_emplace(index, TableEntry{operands[1].text, Here()});
      if (!added) {
        Fail("entry " + std::to_string(index) + " of '" + name + "' already given on " + entry->second.where.at);
      }
      break;
    }
    case Kind::kConst: {
      expect(2);
      if (operands[0].quoted || !IsIdentifier(operands[0].text)) Fail("'.const' needs a name");
      const int64_t value = Integer(operands[1], kIntLow, kIntHigh);
      // A second definition is refused even with the same value. The value may itself be an
      // earlier constant.
      if (!constants_.try_emplace(operands[0].text, value).second) {
        Fail("constant '" + operands[0].text + "' is already defined");
      }
      break;
    }
    case Kind::kByte:
      if (operands.empty()) Fail("'.byte' takes at least one byte");
      for (const Token& operand : operands) PutByte(static_cast<uint8_t>(Integer(operand, 0, 255)));
      // The bytes may form any instruction, one that sets the line included.
      lastLine_.reset();
      break;
    case Kind::kInclude:
      expect(1);
      expectString(operands[0]);
      if (InnermostMacro()) Fail("'.include' cannot be used in a macro");
      Include(operands[0].text);
      break;
    case Kind::kMacro:
      DefineMacro(operands);
      break;
    case Kind::kEndMacro:
      // The .endm that closes a macro is taken by RecordMacroLine, so one that arrives here has no
      // macro open. Fail throws, so control does not run on into the next case.
      Fail("'.endm' without .macro");
    case Kind::kFunction:
      DefineFunction(operands);
      break;
  }
}

// Runs after ReadSource has returned, when the frames are gone; each failure here therefore uses
// FailAt with a place saved earlier. Open blocks come first, since their end labels would
// otherwise be reported as undefined with an empty name.
Assembly Assembler::Finish() {
  if (!blocks_.empty()) {
    const Block& open = blocks_.back();
    FailAt(open.where, open.kind == Kind::kFunc ? "func without endfunc" : "item without enditem");
  }
  for (const Fixup& fixup : fixups_) {
    const auto found = labels_.find(fixup.label);
    if (found == labels_.end()) {
      // Cuts off the expansion number, so the writer sees "loop" and not "loop@3".
      FailAt(fixup.where, "undefined label '" + fixup.label.substr(0, fixup.label.find('@')) + "'");
    }
    const uint32_t position = found->second.position;
    // The same byte order as PutInt: shifts of 24, 16, 8 and 0 for k from 0 to 3.
    for (int k = 0; k < 4; ++k) code_[fixup.at + k] = static_cast<uint8_t>(position >> (24 - 8 * k));
  }

  Assembly assembly;
  std::vector<uint8_t>& file = assembly.mes;
  const auto putLittle = [&file](uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<uint8_t>(value >> shift));
  };
  // The file is the two entry counts, the restore positions, the choice positions, then the code.
  // With two restore entries and one choice entry the code starts at byte 8 + 3 * 4 = 20, while
  // the positions still count from the code's own start.
  putLittle(static_cast<uint32_t>(restoreTable_.size()));
  putLittle(static_cast<uint32_t>(choiceTable_.size()));
  for (const auto* table : {&restoreTable_, &choiceTable_}) {
    const char* directive = table == &restoreTable_ ? ".restore" : ".choice";
    uint32_t expected = 0;
    for (const auto& [index, entry] : *table) {
      // The tables are indexed by position, so every entry from 0 up must be there.
      if (index != expected) {
        FailAt(entry.where, std::string(directive) + " entry " + std::to_string(expected) +
                                " is missing (entries run from 0 without gaps)");
      }
      ++expected;
      const auto found = labels_.find(entry.label);
      if (found == labels_.end()) FailAt(entry.where, "undefined label '" + entry.label + "'");
      putLittle(found->second.position);
    }
  }
  file.insert(file.end(), code_.begin(), code_.end());
  for (const std::string& name : labelOrder_) assembly.labels.push_back({name, labels_.at(name).position});
  return assembly;
}

}  // namespace

// On failure *assembly is left as it was, and *error is set unless error is null; on success
// *error is not touched. The assembler is declared outside the try so that Describe can still read
// its frames in the handler. Exceptions other than SourceError pass through to the caller.
bool Assemble(const std::string& sourceUtf8, const Options& options, Assembly* assembly, std::string* error) {
  Assembler assembler(options);
  try {
    assembler.ReadSource(sourceUtf8);
    *assembly = assembler.Finish();
    return true;
  } catch (const SourceError& problem) {
    if (error != nullptr) *error = assembler.Describe(problem);
    return false;
  }
}

// The short form for callers that want the bytes alone: no line instructions are added and the
// label list is dropped. *mes is replaced on success and left alone on failure.
bool Assemble(const std::string& sourceUtf8, std::vector<uint8_t>* mes, std::string* error) {
  Options options;
  options.lineInstructions = false;
  Assembly assembly;
  if (!Assemble(sourceUtf8, options, &assembly, error)) return false;
  *mes = std::move(assembly.mes);
  return true;
}

}  // namespace mesasm
