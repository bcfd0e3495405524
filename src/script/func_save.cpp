/*
 * Moves save data between three places: the document's current table, its save-point copy and the
 * value store of the flags. Scripts change the current table; the copy is what gets staged for
 * writing, and it is brought up to date by a file read or by an explicit keep. Function arguments
 * come off the script stack top first, and keys and value ranges are checked before either table
 * or the value store is touched.
 */
#include "script/func_save.h"

#include <algorithm>

#include "frame/save_file_names.h"
#include "frame/text_util.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "script/save_data.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "script/slot_saves.h"

namespace {

// Groups and indices are 16-bit in the table; anything else a script gives is refused.
bool ToKeyPart(int32_t popped, uint16_t* part) {
  // 0 and 65535 pass, -1 and 65536 are refused. On refusal the target keeps what it held, so
  // callers must look at the result before using it.
  if (popped < 0 || popped > 0xFFFF) {
    ShowScriptError(Format(platform::Sjis("セーブデータの番号が範囲外です (%d)").c_str(), popped));
    return false;
  }
  *part = static_cast<uint16_t>(popped);
  return true;
}

// Whether values[start] .. values[start+count-1] exist; a script error when they do not.
bool CheckValueRange(const ScriptValues& values, int32_t start, size_t count) {
  // The sum is made in 64 bits, so a start near the 32-bit limit cannot wrap round to a small
  // index. Start 8 with count 3 needs at least 11 values.
  if (start >= 0 && static_cast<uint64_t>(start) + count <= values.size()) return true;
  ShowScriptError(
      Format(platform::Sjis("値バッファを超えてアクセスしようとしています (%d, %zu)").c_str(), start, count));
  return false;
}

}  // namespace

SaveDataRead ReadSaveDataFile(uint32_t number, CSaveData& into) {
  const std::string name = MakeSaveDataFileName(number);
  // Asked before the load, because loading already changes the table and a refusal must leave it
  // as it was.
  if (!CanReadSlotFile(number, name)) return SaveDataRead::kRefused;
  if (into.LoadFile(name)) return SaveDataRead::kRead;
  ShowScriptError(Format(platform::Sjis("%s を読み込めません").c_str(), platform::DisplayPath(name).c_str()));
  return SaveDataRead::kDamaged;
}

CFuncSave::CFuncSave() {
  // Both tables are set together or not at all, which is why Execute tests only current_ before
  // using either.
  if (document_) {
    current_ = &document_->GetSaveData();
    savePoint_ = &document_->GetSavePointData();
  }
}

void CFuncSave::RecordToValues() {
  const int32_t start = PopInt();
  uint16_t group = 0, index = 0;
  const bool key = ToKeyPart(PopInt(), &group);
  // The index is popped on the left of the && so that it leaves the stack even when the group was
  // bad. Swapping the operands would leave it behind.
  if (!(ToKeyPart(PopInt(), &index) && key)) {
    PushInt(0);
    return;
  }
  CSectionLock hold(current_->GetLock());  // the record stays put while it is copied
  const SaveDataRecord* record = current_->Find(group, index);
  // A missing record gives 0 without a script error here; a range that does not fit also reports
  // one. Nothing is copied in either case.
  if (!record || !CheckValueRange(flags_->values, start, record->values.size())) {
    PushInt(0);
    return;
  }
  std::copy(record->values.begin(), record->values.end(), flags_->values.begin() + start);
  PushInt(1);
}

void CFuncSave::GroupToValues() {
  const int32_t start = PopInt();
  uint16_t group = 0;
  if (!ToKeyPart(PopInt(), &group)) {
    PushInt(0);
    return;
  }
  CSectionLock hold(current_->GetLock());
  const std::vector<const SaveDataRecord*> records = current_->CollectGroup(group);
  // An empty group skips the range check, so it pushes 0 without an error whatever the start.
  if (!records.empty() && !CheckValueRange(flags_->values, start, records.size())) {
    PushInt(0);
    return;
  }
  for (size_t k = 0; k < records.size(); ++k) {
    // With start 20 and records of index 4 and 9, in the order collected, values 20 and 21 become
    // 4 and 9 and 2 is pushed.
    CScriptValue& value = flags_->values[static_cast<size_t>(start) + k];
    value.type = CScriptValue::kInteger;
    value.integer = records[k]->index;
  }
  PushInt(static_cast<int32_t>(records.size()));
}

void CFuncSave::ValuesToRecord() {
  const int32_t start = PopInt();
  const int32_t count = PopInt();
  SaveDataRecord record;
  const bool group = ToKeyPart(PopInt(), &record.group);
  if (!(ToKeyPart(PopInt(), &record.index) && group)) return;
  // A count of 0 or less stores a record with no values, and start is then not checked.
  if (count > 0) {
    if (!CheckValueRange(flags_->values, start, static_cast<size_t>(count))) return;
    record.values.assign(flags_->values.begin() + start, flags_->values.begin() + start + count);
  }
  current_->Set(record);
}

void CFuncSave::Execute(CScript*) {
  const int32_t function = PopInt();
  if (!current_ || !flags_) return;
  switch (static_cast<SaveFunction>(function)) {
    case SaveFunction::kWriteFile:
      // Put in place with the flag file that follows (slot_saves.h).
      document_->GetSlotSaves().StageSaveData(static_cast<uint32_t>(PopInt()), savePoint_->Serialize());
      break;
    case SaveFunction::kReadFile:
      // Save data of another save than the flag file's is refused; both tables stay.
      if (ReadSaveDataFile(static_cast<uint32_t>(PopInt()), *current_) != SaveDataRead::kRefused) {
        // A damaged file gets here too: the current table is then empty, and so the save-point
        // copy becomes empty with it.
        savePoint_->Assign(*current_);
      }
      break;
    case SaveFunction::kRecordToValues:
      RecordToValues();
      break;
    case SaveFunction::kGroupToValues:
      GroupToValues();
      break;
    case SaveFunction::kValuesToRecord:
      ValuesToRecord();
      break;
    case SaveFunction::kRemoveRecord: {
      uint16_t group = 0, index = 0;
      const bool key = ToKeyPart(PopInt(), &group);
      if (ToKeyPart(PopInt(), &index) && key) current_->Remove(group, index);
      break;
    }
    case SaveFunction::kRemoveGroup: {
      uint16_t group = 0;
      if (ToKeyPart(PopInt(), &group)) current_->RemoveGroup(group);
      break;
    }
    case SaveFunction::kClear:
      current_->Clear();
      break;
    case SaveFunction::kStoreScriptStack:
      document_->StoreScriptStack(*savePoint_);
      break;
    case SaveFunction::kRestoreScriptStack:
      document_->RestoreScriptStack();
      break;
    case SaveFunction::kJumpToRestorePoint:
      document_->JumpToRestoreLabel();
      break;
    case SaveFunction::kKeepCurrent:
      // Changes made to the current table reach the next staged file only after this copy.
      savePoint_->Assign(*current_);
      break;
    default:
      break;
  }
}
