// The one value type of the script machine: an integer or a Shift-JIS string, with the
// arithmetic and comparison rules the instruction set rests on and the file form that flag,
// save and choice files embed. Both payloads always exist: an operator reads the field its rule
// names whatever the operand's type.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CScriptValue {
 public:
  enum Type : uint32_t { kInteger = 0, kString = 1 };

  CScriptValue() = default;
  explicit CScriptValue(int32_t value) : integer(value) {}
  explicit CScriptValue(std::string value) : type(kString), text(std::move(value)) {}

  CScriptValue operator+(const CScriptValue& b) const;
  CScriptValue& operator+=(const CScriptValue& b);
  CScriptValue operator-(const CScriptValue& b) const;
  CScriptValue operator*(const CScriptValue& b) const;
  // Division and remainder truncate toward zero. The caller refuses a zero divisor and
  // INT32_MIN / -1 before asking (see IsValidDivision).
  CScriptValue operator/(const CScriptValue& b) const;
  CScriptValue operator%(const CScriptValue& b) const;
  CScriptValue BitAnd(const CScriptValue& b) const;
  CScriptValue BitOr(const CScriptValue& b) const;
  CScriptValue LogicalAnd(const CScriptValue& b) const;  // 1 when both integers are exactly 1
  CScriptValue LogicalOr(const CScriptValue& b) const;
  CScriptValue Less(const CScriptValue& b) const;
  CScriptValue Greater(const CScriptValue& b) const;
  CScriptValue LessEqual(const CScriptValue& b) const;
  CScriptValue GreaterEqual(const CScriptValue& b) const;
  CScriptValue Equal(const CScriptValue& b) const;
  CScriptValue NotEqual(const CScriptValue& b) const;

  // Whether a / b and a % b are defined for an integer a (no zero divisor, no INT32_MIN / -1).
  static bool IsValidDivision(const CScriptValue& a, const CScriptValue& b);

  // File form: u32 type, u32 integer, u32 text length, the text bytes; little-endian.
  void AppendTo(std::vector<uint8_t>& out) const;
  // Reads one value at *offset and moves it on; false (the value unchanged past what was read)
  // when the bytes end first or the text would run past them.
  bool ReadFrom(const uint8_t* data, size_t size, size_t* offset);

  uint32_t type = kInteger;
  int32_t integer = 0;
  std::string text;
};

using ScriptValues = std::vector<CScriptValue>;

// Vector form: u32 count, then the values.
void AppendValues(const ScriptValues& values, std::vector<uint8_t>& out);
// False when the bytes end before the count's values; a count larger than the bytes could hold
// is refused before anything is allocated.
bool ReadValues(ScriptValues& values, const uint8_t* data, size_t size, size_t* offset);

// Little-endian words in byte vectors, for the files built on the value form.
void AppendU32(std::vector<uint8_t>& out, uint32_t value);
void AppendU16(std::vector<uint8_t>& out, uint16_t value);
bool ReadU32(const uint8_t* data, size_t size, size_t* offset, uint32_t* value);
bool ReadU16(const uint8_t* data, size_t size, size_t* offset, uint16_t* value);
