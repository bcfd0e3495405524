/*
 * Carries out the script machine's arithmetic and comparisons and turns values into bytes and
 * back. Arithmetic picks its rule by the left operand's type, and a type without a rule yields the
 * default value, integer 0. The file form is built in layers: the vector functions handle the
 * count, each value handles its own fields, and the little-endian helpers move the words. The
 * readers share one offset and check the bytes left before they advance it.
 */
#include "script/script_value.h"

#include <climits>

namespace {

// Wrap-around arithmetic on 32-bit integers without undefined behaviour.
int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }

CScriptValue Integer(int32_t value) { return CScriptValue(value); }

}  // namespace

// The right operand's type is not looked at: integer 5 plus a string built from text adds that
// string's integer field, 0, and gives 5. INT32_MAX + 1 wraps to INT32_MIN.
CScriptValue CScriptValue::operator+(const CScriptValue& b) const {
  if (type == kInteger) return Integer(Wrap(static_cast<uint32_t>(integer) + static_cast<uint32_t>(b.integer)));
  if (type == kString) return CScriptValue(text + b.text);
  return CScriptValue();
}

// Where operator+ returns the default value for a type that is neither integer nor string, this
// leaves the value as it was.
CScriptValue& CScriptValue::operator+=(const CScriptValue& b) {
  if (type == kInteger) {
    integer = Wrap(static_cast<uint32_t>(integer) + static_cast<uint32_t>(b.integer));
  } else if (type == kString) {
    text += b.text;
  }
  return *this;
}

CScriptValue CScriptValue::operator-(const CScriptValue& b) const {
  if (type != kInteger) return CScriptValue();
  return Integer(Wrap(static_cast<uint32_t>(integer) - static_cast<uint32_t>(b.integer)));
}

CScriptValue CScriptValue::operator*(const CScriptValue& b) const {
  if (type != kInteger) return CScriptValue();
  return Integer(Wrap(static_cast<uint32_t>(integer) * static_cast<uint32_t>(b.integer)));
}

bool CScriptValue::IsValidDivision(const CScriptValue& a, const CScriptValue& b) {
  if (a.type != kInteger) return true;  // the result is the default value, nothing is divided
  // INT32_MIN / -1 would be 2147483648, one more than int32_t holds, and is undefined in C++ for
  // the remainder as well.
  return b.integer != 0 && !(a.integer == INT32_MIN && b.integer == -1);
}

CScriptValue CScriptValue::operator/(const CScriptValue& b) const {
  // A refused division gives integer 0, which looks the same as a true quotient of 0, so a caller
  // that must tell them apart asks IsValidDivision first.
  if (type != kInteger || !IsValidDivision(*this, b)) return CScriptValue();
  return Integer(integer / b.integer);
}

CScriptValue CScriptValue::operator%(const CScriptValue& b) const {
  if (type != kInteger || !IsValidDivision(*this, b)) return CScriptValue();
  // The remainder takes the sign of the dividend: -7 % 3 is -1.
  return Integer(integer % b.integer);
}

// The bit operators need integers on both sides, unlike the arithmetic above; a string on either
// side gives integer 0.
CScriptValue CScriptValue::BitAnd(const CScriptValue& b) const {
  if (type != kInteger || b.type != kInteger) return CScriptValue();
  return Integer(integer & b.integer);
}

CScriptValue CScriptValue::BitOr(const CScriptValue& b) const {
  if (type != kInteger || b.type != kInteger) return CScriptValue();
  return Integer(integer | b.integer);
}

// Truth here is the exact value 1, not nonzero: 2 and 1 give 0.
CScriptValue CScriptValue::LogicalAnd(const CScriptValue& b) const { return Integer(integer == 1 && b.integer == 1); }
CScriptValue CScriptValue::LogicalOr(const CScriptValue& b) const { return Integer(integer == 1 || b.integer == 1); }
// The four order comparisons read the integer fields whatever the types. Two strings built from
// text compare as 0 and 0, so Less gives 0 and LessEqual gives 1.
CScriptValue CScriptValue::Less(const CScriptValue& b) const { return Integer(integer < b.integer); }
CScriptValue CScriptValue::Greater(const CScriptValue& b) const { return Integer(integer > b.integer); }
CScriptValue CScriptValue::LessEqual(const CScriptValue& b) const { return Integer(integer <= b.integer); }
CScriptValue CScriptValue::GreaterEqual(const CScriptValue& b) const { return Integer(integer >= b.integer); }

CScriptValue CScriptValue::Equal(const CScriptValue& b) const {
  // Integer 0 and an empty string are unequal, although their integer fields match.
  if (type != b.type) return Integer(0);
  if (type == kString) return Integer(text == b.text);
  return Integer(integer == b.integer);
}

CScriptValue CScriptValue::NotEqual(const CScriptValue& b) const { return Integer(Equal(b).integer == 0); }

// Both payloads are written whatever the type, so a value with empty text takes exactly 12 bytes,
// the minimum ReadValues counts on.
void CScriptValue::AppendTo(std::vector<uint8_t>& out) const {
  AppendU32(out, type);
  AppendU32(out, static_cast<uint32_t>(integer));
  AppendU32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

bool CScriptValue::ReadFrom(const uint8_t* data, size_t size, size_t* offset) {
  uint32_t readType = 0, readInteger = 0, length = 0;
  if (!ReadU32(data, size, offset, &readType) || !ReadU32(data, size, offset, &readInteger) ||
      !ReadU32(data, size, offset, &length)) {
    return false;
  }
  // The successful reads above leave *offset at or below size, so the subtraction cannot wrap;
  // adding length to *offset instead could overflow where size_t has 32 bits.
  if (length > size - *offset) return false;
  type = readType;
  integer = static_cast<int32_t>(readInteger);
  text.assign(reinterpret_cast<const char*>(data + *offset), length);
  *offset += length;
  return true;
}

void AppendValues(const ScriptValues& values, std::vector<uint8_t>& out) {
  AppendU32(out, static_cast<uint32_t>(values.size()));
  for (const CScriptValue& value : values) value.AppendTo(out);
}

bool ReadValues(ScriptValues& values, const uint8_t* data, size_t size, size_t* offset) {
  uint32_t count = 0;
  if (!ReadU32(data, size, offset, &count)) return false;
  // Every value takes at least 12 bytes: a larger count cannot be in the file.
  if (count > (size - *offset) / 12) return false;
  // The old contents go before the first value is read, so a failure leaves a partly filled
  // vector. A caller that must keep its values reads into a separate one, as
  // CScriptFlags::Deserialize does.
  values.assign(count, CScriptValue());
  for (CScriptValue& value : values) {
    if (!value.ReadFrom(data, size, offset)) return false;
  }
  return true;
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  // Lowest byte first: 0x1234 is stored as 34 12 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

bool ReadU32(const uint8_t* data, size_t size, size_t* offset, uint32_t* value) {
  // The first test keeps the subtraction from wrapping when the offset is already past the end. On
  // failure neither the offset nor the value changes.
  if (*offset > size || size - *offset < 4) return false;
  const uint8_t* p = data + *offset;
  *value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
  *offset += 4;
  return true;
}

bool ReadU16(const uint8_t* data, size_t size, size_t* offset, uint16_t* value) {
  if (*offset > size || size - *offset < 2) return false;
  *value = static_cast<uint16_t>(data[*offset] | data[*offset + 1] << 8);
  *offset += 2;
  return true;
}
