// The game's variable store: byte flags (from index 1000 up the shared flags, kept across saves),
// word flags, a raw byte area, the 56 system values the engine, libraries and screens share, the
// script's values, and the name of the script that is running. System value 55 is the status
// word (see the kStatus* bits).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/script_value.h"

class CScriptFlags {
 public:
  static constexpr size_t kSystemValueCount = 56;
  static constexpr size_t kSharedFlagStart = 1000;
  // System values by number.
  enum SystemValue : size_t {
    kMouseX = 27,
    kMouseY = 28,
    kRestoreLabel = 52,
    kTextLayer = 53,
    kChoiceLabel = 54,
    kStatus = 55,
  };
  // Status-word bits.
  enum StatusBit : uint32_t {
    kStatusRecording = 0x80,    // history recording on
    kStatusEntryOpen = 0x100,   // a history entry is open
    kStatusRecordCode = 0x200,  // every fetched script byte is recorded too
    kStatusNoVoiceMark = 0x400,
    kStatusSnapshot = 0x1000,  // set only while a snapshot is being copied
    kStatusMeasureLines = 0x20000000,
    kStatusOffsetBlock = 0x40000000,
    kStatusMeasure = 0x80000000,
  };

  CScriptFlags() : systemValues(kSystemValueCount) {}

  // The status word's integer as bits.
  uint32_t GetStatus() const {
    return systemValues.size() > kStatus ? static_cast<uint32_t>(systemValues[kStatus].integer) : 0;
  }
  bool TestStatus(uint32_t bits) const { return (GetStatus() & bits) != 0; }
  // Sets or clears bits of the status word; the value becomes an integer.
  void SetStatusBits(uint32_t bits);
  void ClearStatusBits(uint32_t bits);

  // The flag-file form (see flag_file.h for the layout).
  std::vector<uint8_t> Serialize() const;
  // False for a truncated or damaged file; the store is then left as it was.
  bool Deserialize(const std::vector<uint8_t>& bytes);

  std::string name;
  std::vector<uint8_t> byteFlags;
  std::vector<uint16_t> wordFlags;
  std::vector<uint8_t> raw;
  ScriptValues systemValues;
  ScriptValues values;
};
