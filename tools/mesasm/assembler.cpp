#include "mesasm/assembler.h"

#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/text_codec.h"
#include "script/opcodes.h"

namespace mesasm {
namespace {

// A problem in the source; line 0 means "the line being read".
struct SourceError {
  uint32_t line;
  std::string message;
};

[[noreturn]] void Fail(std::string message, uint32_t line = 0) { throw SourceError{line, std::move(message)}; }

// The bytes the engine takes for the first byte of a two-byte character, where it expects an
// opcode or a character of Opcode::kText text. Narrower than Shift-JIS itself: 0xF0-0xFC are not
// among them, so characters whose first byte lies there cannot be written as message text.
bool IsEngineLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF); }

// Opcode::kText stores some characters in one byte: the engine reads a non-lead byte b as the
// character (b as signed 8-bit - 0x7D62) mod 65536. The inverse is built from that very rule so
// that the two cannot drift apart; 0 ends the string and lead bytes start two-byte characters, so
// neither is ever a code.
const std::unordered_map<uint16_t, uint8_t>& OneByteCodes() {
  static const std::unordered_map<uint16_t, uint8_t> codes = [] {
    std::unordered_map<uint16_t, uint8_t> table;
    for (int value = 1; value < 256; ++value) {
      const auto byte = static_cast<uint8_t>(value);
      if (IsEngineLeadByte(byte)) continue;
      table.emplace(static_cast<uint16_t>(static_cast<int8_t>(byte) - 0x7D62), byte);
    }
    return table;
  }();
  return codes;
}

// One source character with its Shift-JIS form, kept together so errors can quote the original.
struct Character {
  std::string utf8;
  std::string sjis;
};

std::string Quote(const std::string& utf8) {
  if (utf8 == "\n") return "'\\n'";
  return "'" + utf8 + "'";
}

size_t Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// Character by character, so that an error can name the character that has no Shift-JIS form.
std::vector<Character> ToShiftJis(std::string_view utf8) {
  std::vector<Character> characters;
  for (size_t i = 0; i < utf8.size();) {
    const size_t length = Utf8SequenceLength(static_cast<uint8_t>(utf8[i]));
    bool valid = length != 0 && i + length <= utf8.size();
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<uint8_t>(utf8[i + k]) & 0xC0) == 0x80;
    if (!valid) Fail("bad string: not valid UTF-8");
    std::string piece(utf8.substr(i, length));
    if (piece[0] == '\0') Fail("bad string: holds a NUL character, which would end it early");
    std::optional<std::string> sjis = platform::Utf8ToCp932(piece);
    if (!sjis || sjis->empty()) Fail("bad string: " + Quote(piece) + " has no Shift-JIS form");
    characters.push_back({std::move(piece), std::move(*sjis)});
    i += length;
  }
  return characters;
}

std::string RawBytes(const std::vector<Character>& characters) {
  std::string bytes;
  for (const Character& character : characters) bytes += character.sjis;
  return bytes;
}

// Message text in the one-byte text code: a character with a code takes one byte, any other
// two-byte character stays as it is. Single-byte characters (ASCII, half-width katakana) would be
// read back as codes of other characters, so they are refused rather than silently changed.
std::string TextCode(const std::vector<Character>& characters) {
  std::string bytes;
  for (const Character& character : characters) {
    const std::string& sjis = character.sjis;
    if (sjis.size() != 2 || !IsEngineLeadByte(static_cast<uint8_t>(sjis[0]))) {
      Fail(Quote(character.utf8) + " cannot appear in message text (write its full-width form, or use rawtext)");
    }
    const auto code = static_cast<uint16_t>(static_cast<uint8_t>(sjis[0]) << 8 | static_cast<uint8_t>(sjis[1]));
    const auto found = OneByteCodes().find(code);
    if (found != OneByteCodes().end()) {
      bytes += static_cast<char>(found->second);
    } else {
      bytes += sjis;
    }
  }
  return bytes;
}

struct Token {
  bool quoted;
  std::string text;  // a quoted token's value, escapes resolved
};

std::vector<Token> Tokenize(std::string_view line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == ',') {
      ++i;
    } else if (c == ';' || c == '#') {
      break;
    } else if (c == '"') {
      std::string value;
      bool closed = false;
      for (++i; i < line.size();) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          value += d;
          continue;
        }
        if (i == line.size()) break;
        const char escaped = line[i++];
        if (escaped == '"' || escaped == '\\') {
          value += escaped;
        } else if (escaped == 'n') {
          value += '\n';
        } else {
          Fail(std::string("bad string: unknown escape '\\") + escaped + "'");
        }
      }
      if (!closed) Fail("bad string: no closing quote");
      tokens.push_back({true, std::move(value)});
    } else {
      const size_t start = i;
      while (i < line.size() && std::strchr(" \t,;#\"", line[i]) == nullptr) ++i;
      tokens.push_back({false, std::string(line.substr(start, i - start))});
    }
  }
  return tokens;
}

bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

size_t IdentifierEnd(std::string_view text, size_t at) {
  if (at >= text.size() || !IsIdentifierStart(text[at])) return at;
  while (at < text.size() && IsIdentifierPart(text[at])) ++at;
  return at;
}

bool IsIdentifier(const std::string& word) { return !word.empty() && IdentifierEnd(word, 0) == word.size(); }

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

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
};

struct Mnemonic {
  Kind kind;
  Opcode opcode = Opcode::kEnd;  // directives put none
  EscapeCode escape = EscapeCode::kLineBreak;
};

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
  };
  return table;
}

class Assembler {
 public:
  void ReadLine(std::string_view line);
  std::vector<uint8_t> Finish();

  uint32_t line = 0;

 private:
  struct Label {
    uint32_t position;
    uint32_t line;
  };
  struct Fixup {
    size_t at;  // offset of the 4-byte operand in the code
    std::string label;
    uint32_t line;
  };
  struct TableEntry {
    std::string label;
    uint32_t line;
  };
  struct Block {
    Kind kind;
    std::string endLabel;
    uint32_t line;
  };

  void Statement(const std::string& name, const std::vector<Token>& operands);
  void ImplicitText(std::string_view text);

  void DefineLabel(const std::string& name);
  std::string NewBlockLabel() { return "@" + std::to_string(blockLabels_++); }
  int64_t Integer(const Token& token, int64_t low, int64_t high) const;

  void PutByte(uint8_t byte) { code_.push_back(byte); }
  void PutOpcode(Opcode opcode) { PutByte(ToByte(opcode)); }
  void PutInt(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) code_.push_back(static_cast<uint8_t>(value >> shift));
  }
  void PutString(const std::string& bytes) {
    code_.insert(code_.end(), bytes.begin(), bytes.end());
    code_.push_back(0);
  }
  void PutTarget(const Token& token);
  void PutLabelReference(const std::string& label) {
    fixups_.push_back({code_.size(), label, line});
    PutInt(0);
  }
  void Push(const Token& operand);
  void PushInt(uint32_t value) {
    PutOpcode(Opcode::kPush);
    PutInt(value);
  }
  void CloseBlock(Kind opening, const char* opener, const char* closer, Opcode lastOpcode);

  std::vector<uint8_t> code_;
  std::map<std::string, Label> labels_;
  std::vector<Fixup> fixups_;
  std::map<std::string, int64_t> constants_;
  std::map<uint32_t, TableEntry> restoreTable_;
  std::map<uint32_t, TableEntry> choiceTable_;
  std::vector<Block> blocks_;
  int blockLabels_ = 0;
};

void Assembler::ReadLine(std::string_view text) {
  size_t at = SkipBlanks(text, 0);
  for (;;) {
    const size_t end = IdentifierEnd(text, at);
    if (end == at || end >= text.size() || text[end] != ':') break;
    DefineLabel(std::string(text.substr(at, end - at)));
    at = SkipBlanks(text, end + 1);
  }
  if (at < text.size() && static_cast<uint8_t>(text[at]) >= 0x80) {
    ImplicitText(text.substr(at));
    return;
  }
  std::vector<Token> tokens = Tokenize(text.substr(at));
  if (tokens.empty()) return;
  if (tokens[0].quoted) Fail("expected a mnemonic before the string");
  const std::string name = tokens[0].text;
  tokens.erase(tokens.begin());
  Statement(name, tokens);
}

// A line that starts with a non-ASCII character is message text without an opcode: the engine
// runs Opcode::kText on it when it meets its first byte, so that byte must be a lead byte and the
// first character keeps its two-byte form even when it has a one-byte code.
void Assembler::ImplicitText(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::vector<Character> characters = ToShiftJis(text);
  const std::string& first = characters.front().sjis;
  if (first.size() != 2 || !IsEngineLeadByte(static_cast<uint8_t>(first[0]))) {
    Fail("message text must start with a two-byte character, not " + Quote(characters.front().utf8));
  }
  std::string bytes = first;
  characters.erase(characters.begin());
  bytes += TextCode(characters);
  PutString(bytes);
}

void Assembler::DefineLabel(const std::string& name) {
  const auto [found, added] = labels_.try_emplace(name, Label{static_cast<uint32_t>(code_.size()), line});
  if (!added) {
    Fail("duplicate label '" + name + "' (first defined on line " + std::to_string(found->second.line) + ")");
  }
}

int64_t Assembler::Integer(const Token& token, int64_t low, int64_t high) const {
  if (token.quoted) Fail("expected a number, found a string");
  const std::string& word = token.text;
  int64_t value = 0;
  if (IsIdentifier(word)) {
    const auto found = constants_.find(word);
    if (found == constants_.end()) Fail("unknown constant '" + word + "'");
    value = found->second;
  } else {
    std::string_view digits = word;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative || (!digits.empty() && digits[0] == '+')) digits.remove_prefix(1);
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      digits.remove_prefix(2);
      base = 16;
    }
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || status != std::errc() || end != digits.data() + digits.size() || digits[0] == '-' ||
        digits[0] == '+') {
      Fail("'" + word + "' is not a number");
    }
    if (negative) value = -value;
  }
  if (value < low || value > high) {
    Fail("'" + word + "' is outside " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

constexpr int64_t kIntLow = -2147483648LL;
constexpr int64_t kIntHigh = 4294967295LL;  // operands are 32 bits; unsigned forms are welcome too

void Assembler::PutTarget(const Token& token) {
  if (!token.quoted && IsIdentifier(token.text)) {
    PutLabelReference(token.text);
  } else {
    PutInt(static_cast<uint32_t>(Integer(token, 0, kIntHigh)));
  }
}

void Assembler::Push(const Token& operand) {
  if (operand.quoted) {
    PutOpcode(Opcode::kPushString);
    PutString(RawBytes(ToShiftJis(operand.text)));
  } else {
    PushInt(static_cast<uint32_t>(Integer(operand, kIntLow, kIntHigh)));
  }
}

void Assembler::CloseBlock(Kind opening, const char* opener, const char* closer, Opcode lastOpcode) {
  if (blocks_.empty() || blocks_.back().kind != opening) {
    Fail(std::string(closer) + " without " + opener +
         (blocks_.empty() ? std::string() : " (line " + std::to_string(blocks_.back().line) + " is still open)"));
  }
  PutOpcode(lastOpcode);
  labels_.emplace(blocks_.back().endLabel, Label{static_cast<uint32_t>(code_.size()), line});
  blocks_.pop_back();
}

void Assembler::Statement(const std::string& name, const std::vector<Token>& operands) {
  const auto found = Mnemonics().find(name);
  if (found == Mnemonics().end()) Fail("unknown mnemonic '" + name + "'");
  const Mnemonic& mnemonic = found->second;
  const auto expect = [&](size_t count) {
    if (operands.size() != count) {
      Fail("'" + name + "' takes " + std::to_string(count) + " operand" + (count == 1 ? "" : "s") + ", found " +
           std::to_string(operands.size()));
    }
  };
  const auto expectString = [&](const Token& token) {
    if (!token.quoted) Fail("'" + name + "' takes a string in double quotes");
  };

  switch (mnemonic.kind) {
    case Kind::kPlain:
      expect(0);
      PutOpcode(mnemonic.opcode);
      break;
    case Kind::kStack:
      for (const Token& operand : operands) Push(operand);
      PutOpcode(mnemonic.opcode);
      break;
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
      if (operands.size() < numbers) {  // a bare fcall: the ID and arguments are on the stack already
        PutOpcode(mnemonic.opcode);
        break;
      }
      for (size_t i = numbers; i < operands.size(); ++i) Push(operands[i]);
      for (size_t i = numbers; i-- > 0;) Push(operands[i]);
      PutOpcode(mnemonic.opcode);
      break;
    }
    case Kind::kFunc: {
      expect(2);
      const auto id = static_cast<uint32_t>(Integer(operands[0], kIntLow, kIntHigh));
      const auto argumentCount = static_cast<uint32_t>(Integer(operands[1], 0, kIntHigh / 2));
      // The definition pops the ID first, so it goes on last.
      PushInt(argumentCount);
      PushInt(id);
      PutOpcode(mnemonic.opcode);
      blocks_.push_back({Kind::kFunc, NewBlockLabel(), line});
      PutLabelReference(blocks_.back().endLabel);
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
      blocks_.push_back({Kind::kItem, NewBlockLabel(), line});
      PutLabelReference(blocks_.back().endLabel);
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
      auto& table = mnemonic.kind == Kind::kRestore ? restoreTable_ : choiceTable_;
      const auto index = static_cast<uint32_t>(Integer(operands[0], 0, 0xFFFFF));
      if (operands[1].quoted || !IsIdentifier(operands[1].text)) Fail("'" + name + "' needs a label after the index");
      const auto [entry, added] = table.try_emplace(index, TableEntry{operands[1].text, line});
      if (!added) {
        Fail("entry " + std::to_string(index) + " of '" + name + "' already given on line " +
             std::to_string(entry->second.line));
      }
      break;
    }
    case Kind::kConst: {
      expect(2);
      if (operands[0].quoted || !IsIdentifier(operands[0].text)) Fail("'.const' needs a name");
      const int64_t value = Integer(operands[1], kIntLow, kIntHigh);
      if (!constants_.try_emplace(operands[0].text, value).second) {
        Fail("constant '" + operands[0].text + "' is already defined");
      }
      break;
    }
    case Kind::kByte:
      if (operands.empty()) Fail("'.byte' takes at least one byte");
      for (const Token& operand : operands) PutByte(static_cast<uint8_t>(Integer(operand, 0, 255)));
      break;
  }
}

std::vector<uint8_t> Assembler::Finish() {
  if (!blocks_.empty()) {
    const Block& open = blocks_.back();
    Fail(open.kind == Kind::kFunc ? "func without endfunc" : "item without enditem", open.line);
  }
  for (const Fixup& fixup : fixups_) {
    const auto found = labels_.find(fixup.label);
    if (found == labels_.end()) Fail("undefined label '" + fixup.label + "'", fixup.line);
    const uint32_t position = found->second.position;
    for (int k = 0; k < 4; ++k) code_[fixup.at + k] = static_cast<uint8_t>(position >> (24 - 8 * k));
  }

  std::vector<uint8_t> file;
  const auto putLittle = [&file](uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<uint8_t>(value >> shift));
  };
  putLittle(static_cast<uint32_t>(restoreTable_.size()));
  putLittle(static_cast<uint32_t>(choiceTable_.size()));
  for (const auto* table : {&restoreTable_, &choiceTable_}) {
    const char* directive = table == &restoreTable_ ? ".restore" : ".choice";
    uint32_t expected = 0;
    for (const auto& [index, entry] : *table) {
      // The tables are indexed by position, so every entry from 0 up must be there.
      if (index != expected) {
        Fail(std::string(directive) + " entry " + std::to_string(expected) +
                 " is missing (entries run from 0 without gaps)",
             entry.line);
      }
      ++expected;
      const auto found = labels_.find(entry.label);
      if (found == labels_.end()) Fail("undefined label '" + entry.label + "'", entry.line);
      putLittle(found->second.position);
    }
  }
  file.insert(file.end(), code_.begin(), code_.end());
  return file;
}

}  // namespace

bool Assemble(const std::string& sourceUtf8, std::vector<uint8_t>* mes, std::string* error) {
  Assembler assembler;
  try {
    std::string_view rest = sourceUtf8;
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    while (!rest.empty()) {
      const size_t newline = rest.find('\n');
      std::string_view line = rest.substr(0, newline);
      rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++assembler.line;
      assembler.ReadLine(line);
    }
    *mes = assembler.Finish();
    return true;
  } catch (const SourceError& problem) {
    if (error != nullptr) {
      *error = "line " + std::to_string(problem.line != 0 ? problem.line : assembler.line) + ": " + problem.message;
    }
    return false;
  }
}

}  // namespace mesasm
