/*
 * Implements a table of script values as a vector sorted by key, so lookups and insertions can use
 * a binary search. Operations lock the table themselves, and whole-table copies lock one table at
 * a time. Saving turns the table into bytes. Loading empties it first, parses into a separate
 * vector and moves that in only after the records and their order have passed.
 */
#include "script/save_data.h"

#include <algorithm>

#include "frame/file.h"

namespace {

bool KeyBelow(const SaveDataRecord& record, uint32_t key) { return record.Key() < key; }

// The group fills the high half, so a group's records sit together: group 2, index 5 gives 131077.
uint32_t MakeKey(uint16_t group, uint16_t index) { return static_cast<uint32_t>(group) << 16 | index; }

}  // namespace

CSaveData::CSaveData(const CSaveData& other) : records_(other.CopyRecords()) {}

CSaveData& CSaveData::operator=(const CSaveData& other) {
  Assign(other);
  return *this;
}

std::vector<SaveDataRecord> CSaveData::CopyRecords() const {
  CSectionLock hold(lock_);
  return records_;
}

void CSaveData::Assign(const CSaveData& other) {
  if (&other == this) return;
  // Copied under the other table's lock, put in place under this one's: never both at once.
  std::vector<SaveDataRecord> copy = other.CopyRecords();
  CSectionLock hold(lock_);
  records_ = std::move(copy);
}

void CSaveData::Assign(CSaveData&& other) {
  if (&other == this) return;
  std::vector<SaveDataRecord> taken;
  {
    CSectionLock held(other.lock_);
    taken = std::move(other.records_);
    // A moved-from vector is only promised to be valid, so clearing it makes sure the source table
    // ends up empty.
    other.records_.clear();
  }
  CSectionLock hold(lock_);
  records_ = std::move(taken);
}

void CSaveData::Clear() {
  CSectionLock hold(lock_);
  records_.clear();
}

void CSaveData::Set(const SaveDataRecord& record) {
  CSectionLock hold(lock_);
  const auto at = std::lower_bound(records_.begin(), records_.end(), record.Key(), KeyBelow);
  if (at != records_.end() && at->Key() == record.Key()) {
    at->values = record.values;
  } else {
    // Inserting can move the records, which invalidates pointers from Find and CollectGroup;
    // replacing the values above leaves the record where it is.
    records_.insert(at, record);
  }
}

const SaveDataRecord* CSaveData::Find(uint16_t group, uint16_t index) const {
  CSectionLock hold(lock_);
  const uint32_t key = MakeKey(group, index);
  const auto at = std::lower_bound(records_.begin(), records_.end(), key, KeyBelow);
  return at != records_.end() && at->Key() == key ? &*at : nullptr;
}

std::vector<const SaveDataRecord*> CSaveData::CollectGroup(uint16_t group) const {
  CSectionLock hold(lock_);
  std::vector<const SaveDataRecord*> found;
  for (const SaveDataRecord& record : records_) {
    if (record.group == group) found.push_back(&record);
  }
  return found;
}

void CSaveData::RemoveGroup(uint16_t group) {
  CSectionLock hold(lock_);
  std::erase_if(records_, [group](const SaveDataRecord& record) { return record.group == group; });
}

void CSaveData::Remove(uint16_t group, uint16_t index) {
  CSectionLock hold(lock_);
  const uint32_t key = MakeKey(group, index);
  std::erase_if(records_, [key](const SaveDataRecord& record) { return record.Key() == key; });
}

uint32_t CSaveData::SerializedSize() const {
  CSectionLock hold(lock_);
  uint32_t size = 4;
  for (const SaveDataRecord& record : records_) {
    size += 8;
    // One record with a single value of three text bytes counts 4 + 8 + 12 + 3 = 27.
    for (const CScriptValue& value : record.values) size += 12 + static_cast<uint32_t>(value.text.size());
  }
  return size;
}

std::vector<uint8_t> CSaveData::Serialize() const {
  CSectionLock hold(lock_);
  std::vector<uint8_t> out;
  // SerializedSize takes the same lock again on this thread, so the lock must be re-entrant;
  // holding it throughout keeps the size and the records in step.
  out.reserve(SerializedSize());
  AppendU32(out, static_cast<uint32_t>(records_.size()));
  for (const SaveDataRecord& record : records_) {
    AppendU16(out, record.index);
    AppendU16(out, record.group);
    AppendValues(record.values, out);
  }
  return out;
}

bool CSaveData::Deserialize(const std::vector<uint8_t>& bytes) {
  CSectionLock hold(lock_);
  records_.clear();
  const uint8_t* data = bytes.data();
  const size_t size = bytes.size();
  size_t offset = 0;
  uint32_t count = 0;
  // Every record takes at least 8 bytes.
  if (!ReadU32(data, size, &offset, &count) || count > (size - offset) / 8) return false;
  // The count is bounded by now, so a damaged one cannot force a huge allocation: 16 bytes after
  // the count allow at most 2 records.
  std::vector<SaveDataRecord> loaded(count);
  for (SaveDataRecord& record : loaded) {
    if (!ReadU16(data, size, &offset, &record.index) || !ReadU16(data, size, &offset, &record.group) ||
        !ReadValues(record.values, data, size, &offset)) {
      return false;
    }
  }
  // The engine writes its tables sorted with unique keys, and lookups rely on that: a file out of
  // order was not written by it.
  for (size_t i = 1; i < loaded.size(); ++i) {
    // Equal keys fail too, so 5, 5 is refused just like 6, 5.
    if (loaded[i - 1].Key() >= loaded[i].Key()) return false;
  }
  records_ = std::move(loaded);
  return true;
}

bool CSaveData::LoadFile(const std::string& enginePath) {
  // Emptied here because the paths that never reach Deserialize must also leave no old records.
  Clear();
  std::vector<uint8_t> bytes;
  switch (ReadWholeFile(enginePath, &bytes)) {
    case WholeFileRead::kRead:
      return Deserialize(bytes);
    case WholeFileRead::kNotFound:
      return true;
    case WholeFileRead::kNotOpened:
    case WholeFileRead::kNotRead:
      break;
  }
  return false;
}
