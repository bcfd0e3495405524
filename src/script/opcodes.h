// The interpreter's instruction set, one byte per opcode with its operands after it. The engine
// reads these bytes and the assembler (tools/mesasm) writes them, so both take them from here.
// Bytes without a name (29-49, 68-253) are consumed and ignored by the engine.
#pragma once
#include <cstdint>

enum class Opcode : uint8_t {
  kEnd = 0,     // the script (or a nested run's block) ends: tagDOCUMENT_CODE::kEndScript
  kReturn = 1,  // a script-defined function returns: tagDOCUMENT_CODE::kReturnFromFunction
  kLoadByteFlag = 2,
  kLoadWordFlag = 3,
  kLoadSystemValue = 4,
  kLoadValue = 5,
  kLoadLocal = 6,
  kLoadRawByte = 7,
  kLoadRawWord = 8,
  kLoadRawDword = 9,
  kText = 10,     // message text in the one-byte text code
  kRawText = 11,  // message text as stored
  kStoreByteFlag = 12,
  kStoreWordFlag = 13,
  kStoreSystemValue = 14,
  kStoreValue = 15,
  kStoreLocal = 16,
  kStoreRawByte = 17,
  kStoreRawWord = 18,
  kStoreRawDword = 19,
  kJumpIfZero = 20,
  kJump = 21,
  kDefineFunction = 22,
  kCallFunction = 23,
  kCallLibrary = 24,
  kSavePoint = 25,
  kChoicePoint = 26,
  kChoiceItem = 27,
  kTextEscape = 28,  // followed by an EscapeCode byte
  kPush = 50,
  kPushString = 51,
  kAdd = 52,
  kSubtract = 53,
  kMultiply = 54,
  kDivide = 55,
  kModulo = 56,
  kRandom = 57,
  kLogicalAnd = 58,
  kLogicalOr = 59,
  kBitAnd = 60,
  kBitOr = 61,
  kLess = 62,
  kGreater = 63,
  kLessEqual = 64,
  kGreaterEqual = 65,
  kEqual = 66,
  kNotEqual = 67,
  kDiscardThree = 254,
  kLine = 255,  // the source line script errors name
};

// The byte after Opcode::kTextEscape; any other value is a script error.
enum class EscapeCode : uint8_t {
  kLineBreak = 0,
  kOffsetBlock = 1,  // text placed by offsets, up to the block's own kEnd
};

constexpr uint8_t ToByte(Opcode opcode) { return static_cast<uint8_t>(opcode); }
constexpr uint8_t ToByte(EscapeCode code) { return static_cast<uint8_t>(code); }
