#include "script/script_flags.h"

#include <algorithm>
#include <cstring>

#include "script/flag_file.h"

void CScriptFlags::SetStatusBits(uint32_t bits) {
  if (systemValues.size() <= kStatus) return;
  CScriptValue& status = systemValues[kStatus];
  status.type = CScriptValue::kInteger;
  status.integer = static_cast<int32_t>(static_cast<uint32_t>(status.integer) | bits);
}

void CScriptFlags::ClearStatusBits(uint32_t bits) {
  if (systemValues.size() <= kStatus) return;
  CScriptValue& status = systemValues[kStatus];
  status.type = CScriptValue::kInteger;
  status.integer = static_cast<int32_t>(static_cast<uint32_t>(status.integer) & ~bits);
}

std::vector<uint8_t> CScriptFlags::Serialize() const {
  std::vector<uint8_t> out(kFlagFileNameField, 0);
  std::memcpy(out.data(), name.data(), std::min(name.size(), kFlagFileNameField));
  AppendValues(systemValues, out);
  AppendU32(out, static_cast<uint32_t>(byteFlags.size()));
  out.insert(out.end(), byteFlags.begin(), byteFlags.end());
  AppendU32(out, static_cast<uint32_t>(wordFlags.size()));
  for (uint16_t word : wordFlags) AppendU16(out, word);
  AppendValues(values, out);
  AppendU32(out, static_cast<uint32_t>(raw.size()));
  out.insert(out.end(), raw.begin(), raw.end());
  return out;
}

namespace {

// A count of elements of elementSize bytes that must fit in what is left of the file.
bool ReadCount(const uint8_t* data, size_t size, size_t* offset, size_t elementSize, uint32_t* count) {
  return ReadU32(data, size, offset, count) && *count <= (size - *offset) / elementSize;
}

}  // namespace

bool CScriptFlags::Deserialize(const std::vector<uint8_t>& bytes) {
  const uint8_t* data = bytes.data();
  const size_t size = bytes.size();
  if (size < kFlagFileNameField) return false;
  // Everything goes into a new store first, so a damaged file changes nothing.
  CScriptFlags loaded;
  const char* field = reinterpret_cast<const char*>(data);
  loaded.name.assign(field, strnlen(field, kFlagFileNameField));
  size_t offset = kFlagFileNameField;
  // The engine's own code reads the system values by fixed number: a file with fewer was not
  // written by it.
  if (!ReadValues(loaded.systemValues, data, size, &offset) || loaded.systemValues.size() < kSystemValueCount) {
    return false;
  }
  uint32_t count = 0;
  if (!ReadCount(data, size, &offset, 1, &count)) return false;
  loaded.byteFlags.assign(data + offset, data + offset + count);
  offset += count;
  if (!ReadCount(data, size, &offset, 2, &count)) return false;
  loaded.wordFlags.resize(count);
  for (uint16_t& word : loaded.wordFlags) ReadU16(data, size, &offset, &word);
  if (!ReadValues(loaded.values, data, size, &offset)) return false;
  if (!ReadCount(data, size, &offset, 1, &count)) return false;
  loaded.raw.assign(data + offset, data + offset + count);
  *this = std::move(loaded);
  return true;
}
