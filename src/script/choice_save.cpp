/*
 * Keeps a list of snapshots of the script's state taken at choices, and turns the list into file
 * bytes and back. Take copies the flag stores, or points to the nearest earlier snapshot with
 * equal stores, and copies the save-data table in both cases. References therefore run from later
 * snapshots to earlier ones, which lets SetChoice drop the tail and Deserialize resolve an index
 * as soon as it is read. current_ is the snapshot SetChoice works on and the one from which Take
 * searches backwards. AppendRecord and Deserialize have to keep the same field order.
 */
#include "script/choice_save.h"

#include <algorithm>
#include <new>

#include "frame/exceptions.h"
#include "frame/file.h"
#include "platform/text_codec.h"
#include "script/script_document.h"
#include "script/script_flags.h"

namespace {

// IndexOf's answer for a snapshot that is not in the list. Deserialize refuses it, as it refuses
// every index that is not below the record's own.
constexpr uint32_t kNotInFile = 0xFFFFFFFF;
constexpr size_t kMaxNameLength = 255;

// Values of a type other than string or integer are equal as soon as their types are. Lists of
// different lengths are never equal.
bool SameValues(const ScriptValues& a, const ScriptValues& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CScriptValue& x, const CScriptValue& y) {
    if (x.type != y.type) return false;
    if (x.type == CScriptValue::kString) return x.text == y.text;
    if (x.type == CScriptValue::kInteger) return x.integer == y.integer;
    return true;
  });
}

// Compares the same five stores that Take would otherwise copy; a store added to one has to be
// added to the other, or a snapshot could share stores that differ.
bool SameStores(const ChoiceSnapshot& stores, const CScriptFlags& flags) {
  return stores.name == flags.name && stores.byteFlags == flags.byteFlags && stores.wordFlags == flags.wordFlags &&
         SameValues(stores.systemValues, flags.systemValues) && SameValues(stores.values, flags.values);
}

std::unique_ptr<ChoiceSnapshot> NewSnapshot() {
  // A failed allocation comes back as null here and leaves as a CExecException with a message, not
  // as std::bad_alloc.
  std::unique_ptr<ChoiceSnapshot> snapshot(new (std::nothrow) ChoiceSnapshot());
  if (!snapshot) throw CExecException(platform::Sjis("選択肢保存クラスの作成に失敗しました"));
  return snapshot;
}

bool ReadU8(const uint8_t* data, size_t size, size_t* offset, uint8_t* value) {
  if (*offset >= size) return false;
  *value = data[(*offset)++];
  return true;
}

bool ReadI32(const uint8_t* data, size_t size, size_t* offset, int32_t* value) {
  uint32_t word = 0;
  if (!ReadU32(data, size, offset, &word)) return false;
  *value = static_cast<int32_t>(word);
  return true;
}

// The save-data table as its file writes it, ending where the record ends.
bool ReadTable(CSaveData& table, const uint8_t* data, size_t size, size_t* offset) {
  uint32_t count = 0;
  // The count is held against the bytes left, at 8 a record, before the loop trusts it: with 80
  // bytes left, 11 records are refused at once.
  if (!ReadU32(data, size, offset, &count) || count > (size - *offset) / 8) return false;
  uint32_t previousKey = 0;
  for (uint32_t i = 0; i < count; ++i) {
    SaveDataRecord record;
    if (!ReadU16(data, size, offset, &record.index) || !ReadU16(data, size, offset, &record.group) ||
        !ReadValues(record.values, data, size, offset)) {
      return false;
    }
    // Written sorted with unique keys; lookups rely on that.
    if (i > 0 && record.Key() <= previousKey) return false;
    previousKey = record.Key();
    table.Set(record);
  }
  return true;
}

}  // namespace

// Follows the references to the snapshot that owns its stores. Take may point to a snapshot that
// shares in turn, so three equal ones in a row form the chain 2 to 1 to 0; it ends because each
// step goes to an earlier snapshot.
const ChoiceSnapshot& ChoiceSnapshot::Stores() const {
  const ChoiceSnapshot* stores = this;
  while (stores->shared) stores = stores->shared;
  return *stores;
}

// A sharing snapshot reads its label from the owner's system values, because AppendRecord writes
// no choiceLabel for it and after loading its own field is unset. The equal stores give the same
// label.
CScriptValue ChoiceSnapshot::Label() const {
  if (!shared) return choiceLabel;
  const ScriptValues& system = Stores().systemValues;
  return system.size() > CScriptFlags::kChoiceLabel ? system[CScriptFlags::kChoiceLabel] : CScriptValue();
}

void CChoiceSave::Take(const CScriptFlags& flags, const CSaveData& table, IScriptDocument& document) {
  std::unique_ptr<ChoiceSnapshot> snapshot = NewSnapshot();
  // The newest earlier snapshot with the same stores; the current index may lie past the end
  // after a clear.
  const int32_t last = std::min<int64_t>(current_, static_cast<int64_t>(snapshots_.size()) - 1);
  // With an empty list last is -1 and the search is skipped, so the snapshot gets stores of its
  // own.
  for (int32_t i = last; i >= 0; --i) {
    const ChoiceSnapshot& candidate = *snapshots_[static_cast<size_t>(i)];
    if (SameStores(candidate.Stores(), flags)) {
      // The snapshots are held by pointer, so this address stays good when the list grows and
      // moves its elements.
      snapshot->shared = &candidate;
      break;
    }
  }
  if (!snapshot->shared) {
    snapshot->name = flags.name;
    snapshot->byteFlags = flags.byteFlags;
    snapshot->wordFlags = flags.wordFlags;
    snapshot->systemValues = flags.systemValues;
    snapshot->values = flags.values;
  }
  snapshot->saveData.Assign(table);
  if (flags.systemValues.size() > CScriptFlags::kChoiceLabel) {
    snapshot->choiceLabel = flags.systemValues[CScriptFlags::kChoiceLabel];
  }
  // The script stack goes into the snapshot's own copy of the table, after Assign has filled it;
  // the caller's table is left as it was.
  document.StoreScriptStack(snapshot->saveData);
  snapshots_.push_back(std::move(snapshot));
  current_ = static_cast<int32_t>(snapshots_.size()) - 1;
}

// Records the choice made at the current snapshot. A different choice makes the snapshots after it
// void: with five snapshots and current_ at 2, the list is cut to three. The same choice again
// keeps them all.
void CChoiceSave::SetChoice(int32_t value) {
  if (!IsValid(current_)) return;
  ChoiceSnapshot& snapshot = *snapshots_[static_cast<size_t>(current_)];
  if (snapshot.chosen == value) return;
  // Later snapshots only ever refer to earlier ones, so dropping them leaves no reference behind.
  snapshots_.resize(static_cast<size_t>(current_) + 1);
  snapshot.chosen = value;
}

uint32_t CChoiceSave::IndexOf(const ChoiceSnapshot* snapshot) const {
  for (size_t i = 0; i < snapshots_.size(); ++i) {
    if (snapshots_[i].get() == snapshot) return static_cast<uint32_t>(i);
  }
  return kNotInFile;
}

// Writes the shared byte, the index of the snapshot referred to if there is one, the chosen value,
// the stores if they are its own, and last the save-data table.
void CChoiceSave::AppendRecord(const ChoiceSnapshot& snapshot, std::vector<uint8_t>& out) const {
  out.push_back(snapshot.shared ? 1 : 0);
  if (snapshot.shared) AppendU32(out, IndexOf(snapshot.shared));
  AppendU32(out, static_cast<uint32_t>(snapshot.chosen));
  if (!snapshot.shared) {
    // The length is one byte: a longer name is cut.
    const size_t length = std::min(snapshot.name.size(), kMaxNameLength);
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), snapshot.name.begin(), snapshot.name.begin() + static_cast<std::ptrdiff_t>(length));
    AppendU32(out, static_cast<uint32_t>(snapshot.byteFlags.size()));
    out.insert(out.end(), snapshot.byteFlags.begin(), snapshot.byteFlags.end());
    // Counts words, not bytes: three flags are written as 3 followed by six bytes.
    AppendU32(out, static_cast<uint32_t>(snapshot.wordFlags.size()));
    for (uint16_t word : snapshot.wordFlags) AppendU16(out, word);
    AppendValues(snapshot.systemValues, out);
    AppendValues(snapshot.values, out);
    snapshot.choiceLabel.AppendTo(out);
  }
  const std::vector<uint8_t> table = snapshot.saveData.Serialize();
  out.insert(out.end(), table.begin(), table.end());
}

std::vector<uint8_t> CChoiceSave::Serialize() const {
  std::vector<uint8_t> records;
  std::vector<uint32_t> sizes;
  for (const auto& snapshot : snapshots_) {
    // The records are built first because their sizes stand before them in the file.
    const size_t before = records.size();
    AppendRecord(*snapshot, records);
    sizes.push_back(static_cast<uint32_t>(records.size() - before));
  }
  std::vector<uint8_t> out;
  AppendU32(out, static_cast<uint32_t>(snapshots_.size()));
  AppendU32(out, static_cast<uint32_t>(current_));
  for (uint32_t size : sizes) AppendU32(out, size);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

// Reads everything into a local list and replaces the members after the last check, so a false
// result leaves the present snapshots and current_ untouched.
bool CChoiceSave::Deserialize(const std::vector<uint8_t>& bytes) {
  const uint8_t* data = bytes.data();
  const size_t size = bytes.size();
  size_t offset = 0;
  uint32_t count = 0;
  int32_t current = 0;
  if (!ReadU32(data, size, &offset, &count) || !ReadI32(data, size, &offset, &current)) return false;
  // Each snapshot takes its size word and at least 9 bytes of record (the shared byte, the
  // chosen value and the table's count).
  if (count > (size - offset) / 13) return false;
  // Cannot run past the end: the check above has found room for 13 bytes a snapshot, and this
  // skips 4 of them.
  offset += static_cast<size_t>(count) * 4;  // the sizes are not needed to read the records
  std::vector<std::unique_ptr<ChoiceSnapshot>> loaded;
  loaded.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<ChoiceSnapshot> snapshot = NewSnapshot();
    uint8_t shared = 0;
    if (!ReadU8(data, size, &offset, &shared) || shared > 1) return false;
    if (shared) {
      uint32_t index = 0;
      // Only an earlier record of the same file can hold the stores.
      if (!ReadU32(data, size, &offset, &index) || index >= i) return false;
      // Stays valid when loaded is moved into snapshots_, since the move hands over the pointers
      // and not the snapshots themselves.
      snapshot->shared = loaded[index].get();
    }
    if (!ReadI32(data, size, &offset, &snapshot->chosen)) return false;
    if (!shared) {
      uint8_t length = 0;
      if (!ReadU8(data, size, &offset, &length) || length > size - offset) return false;
      snapshot->name.assign(reinterpret_cast<const char*>(data + offset), length);
      offset += length;
      uint32_t byteCount = 0;
      if (!ReadU32(data, size, &offset, &byteCount) || byteCount > size - offset) return false;
      snapshot->byteFlags.assign(data + offset, data + offset + byteCount);
      offset += byteCount;
      uint32_t wordCount = 0;
      // Dividing the bytes left avoids doubling a count that could overflow: 5 bytes left allow 2
      // words.
      if (!ReadU32(data, size, &offset, &wordCount) || wordCount > (size - offset) / 2) return false;
      snapshot->wordFlags.resize(wordCount);
      for (uint16_t& word : snapshot->wordFlags) ReadU16(data, size, &offset, &word);
      if (!ReadValues(snapshot->systemValues, data, size, &offset) ||
          !ReadValues(snapshot->values, data, size, &offset) || !snapshot->choiceLabel.ReadFrom(data, size, &offset)) {
        return false;
      }
    }
    if (!ReadTable(snapshot->saveData, data, size, &offset)) return false;
    loaded.push_back(std::move(snapshot));
  }
  // Bytes left over after the last record count as damage too.
  if (offset != size) return false;
  snapshots_ = std::move(loaded);
  // The index may lie outside the list; Take limits it to the last snapshot and SetChoice asks
  // IsValid first.
  current_ = current;
  return true;
}

// Tells a file that is absent from one that could not be opened or read, and both from one whose
// bytes Deserialize refuses. In all of these cases the snapshots stay as they were.
CChoiceSave::LoadResult CChoiceSave::LoadFile(const std::string& enginePath) {
  std::vector<uint8_t> bytes;
  switch (ReadWholeFile(enginePath, &bytes)) {
    case WholeFileRead::kRead:
      return Deserialize(bytes) ? LoadResult::kLoaded : LoadResult::kDamaged;
    case WholeFileRead::kNotFound:
      return LoadResult::kNotFound;
    case WholeFileRead::kNotOpened:
    case WholeFileRead::kNotRead:
      break;
  }
  return LoadResult::kNotRead;
}
