// A table of keyed records of script values: the game state that is not in the variable store,
// and (group 0xFFFF) the document's script call stack. Kept sorted by key = group x 65536 +
// index; keys are unique. Its file "%sSaveData%03u.dat": u32 record count, then each record as
// u16 index, u16 group, and its values in vector form; little-endian.
//
// The expression sequences write the current table from the task thread while the main thread
// copies and saves it. Every operation holds the table's lock; a writer that changes several
// records as one, and a reader that keeps the pointers Find, CollectGroup or GetRecords give,
// holds GetLock() around the whole.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/critical_section.h"
#include "script/script_value.h"

struct SaveDataRecord {
  uint16_t index = 0;
  uint16_t group = 0;
  ScriptValues values;
  uint32_t Key() const { return static_cast<uint32_t>(group) << 16 | index; }
};

class CSaveData {
 public:
  static constexpr uint16_t kScriptStackGroup = 0xFFFF;

  CSaveData() = default;
  CSaveData(const CSaveData& other);
  CSaveData& operator=(const CSaveData& other);

  // Replaces the values of the record with the same key, or adds the record in key order.
  void Set(const SaveDataRecord& record);
  const SaveDataRecord* Find(uint16_t group, uint16_t index) const;
  // Every record of the group, in table order.
  std::vector<const SaveDataRecord*> CollectGroup(uint16_t group) const;
  void RemoveGroup(uint16_t group);
  void Remove(uint16_t group, uint16_t index);
  void Assign(const CSaveData& other);
  void Assign(CSaveData&& other);
  void Clear();
  const std::vector<SaveDataRecord>& GetRecords() const { return records_; }

  // The file's bytes, which a save slot commits with its other files (slot_saves.h).
  uint32_t SerializedSize() const;
  std::vector<uint8_t> Serialize() const;
  // False for a truncated or damaged file (the table is then empty).
  bool Deserialize(const std::vector<uint8_t>& bytes);
  // Empties the table, then reads the file; a missing file leaves it empty. False for a file
  // that exists but cannot be read or is damaged (the table stays empty).
  bool LoadFile(const std::string& enginePath);

  CCriticalSection& GetLock() const { return lock_; }

 private:
  std::vector<SaveDataRecord> CopyRecords() const;

  mutable CCriticalSection lock_;
  std::vector<SaveDataRecord> records_;
};
