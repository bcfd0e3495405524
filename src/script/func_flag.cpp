#include "script/func_flag.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "frame/file.h"
#include "frame/save_file_names.h"
#include "frame/text_util.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "script/func_save.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "script/shared_flags.h"
#include "script/slot_saves.h"

namespace {

constexpr uint32_t kSystemFile = 0;  // flag file 0 keeps the shared flags between runs

// A script may size a store up to this many elements; far more than any game needs, and small
// enough that a wrong count cannot exhaust memory.
constexpr int32_t kMaxStoreCount = 1 << 24;

void ReportFile(const char* utf8Format, const std::string& fileName) {
  ShowScriptError(Format(platform::Sjis(utf8Format).c_str(), platform::DisplayPath(fileName).c_str()));
}

void ReportReadBeyond() { ShowScriptError(platform::Sjis("フラグバッファを超えて読み込もうとしています")); }
void ReportWriteBeyond() { ShowScriptError(platform::Sjis("フラグバッファを超えて書き込みを行おうとしています")); }

uint32_t FileNumber(int32_t popped) { return static_cast<uint32_t>(popped); }

// Copies elements start .. start+count-1 from one store to the other while both hold the index;
// false (after the range message) at the first index either lacks. What was copied stays.
template <typename T>
bool CopyRange(const std::vector<T>& from, std::vector<T>& to, int32_t start, int32_t count) {
  for (int64_t i = start; i < static_cast<int64_t>(start) + count; ++i) {
    if (i < 0 || static_cast<uint64_t>(i) >= from.size() || static_cast<uint64_t>(i) >= to.size()) {
      ReportReadBeyond();
      return false;
    }
    to[static_cast<size_t>(i)] = from[static_cast<size_t>(i)];
  }
  return true;
}

}  // namespace

int IFuncFlag::LoadFlagFile(uint32_t number, CScriptFlags* store) {
  const std::string name = MakeFlagFileName(number);
  if (!CanReadSlotFile(number, name)) return 0;
  std::vector<uint8_t> bytes;
  const WholeFileRead read = ReadWholeFile(name, &bytes);
  if (read == WholeFileRead::kNotFound || read == WholeFileRead::kNotOpened) {
    ReportFile("%s が存在しません", name);
    return 0;
  }
  CScriptFlags loaded;
  if (read != WholeFileRead::kRead || !loaded.Deserialize(bytes)) {
    ReportFile("%s を読み込めません", name);
    return 0;
  }
  if (store) {
    *store = std::move(loaded);
    return 1;
  }
  // The game's own store: what the player unlocked, saw or read stays with the loaded state.
  shared_flags::KeepRunning(loaded.byteFlags, flags_->byteFlags);
  *flags_ = std::move(loaded);
  if (number == kSystemFile && document_) document_->SetSharedFlagsReadEnd(flags_->byteFlags.size());
  return 1;
}

int IFuncFlag::WriteFlagFile(uint32_t number, const CScriptFlags* store) {
  CSectionLock lock(lock_);
  return WriteSlotFile(number, MakeFlagFileName(number), (store ? *store : *flags_).Serialize());
}

int IFuncFlag::SaveFlagFile(uint32_t number, const CScriptFlags* store) {
  const CScriptFlags& given = store ? *store : *flags_;
  CScriptFlags file;
  if (!LoadFlagFile(number, &file)) return 0;
  if (file.byteFlags.size() > given.byteFlags.size()) {
    ReportWriteBeyond();
    return 0;
  }
  for (size_t i = 0; i < file.byteFlags.size(); ++i) {
    file.byteFlags[i] = std::max(file.byteFlags[i], given.byteFlags[i]);
  }
  return WriteFlagFile(number, &file);
}

void IFuncFlag::SetFlags(const CScriptFlags& store) { *flags_ = store; }

int CFuncFlag::SaveFlagFile(uint32_t number, const CScriptFlags* store) {
  const CScriptFlags& given = store ? *store : *flags_;
  CScriptFlags file;
  // Without the file there is nothing to merge into; a file shorter than the store would need
  // flags it does not hold.
  if (!LoadFlagFile(number, &file)) return 0;
  if (file.byteFlags.size() < given.byteFlags.size()) {
    ReportWriteBeyond();
    return 0;
  }
  // Only the game's own store can hold what it read from flag file 0.
  const bool running = &given == flags_ && document_ && number == kSystemFile;
  shared_flags::MergeIntoSystemFile(file.byteFlags, given.byteFlags,
                                    running ? document_->GetSharedFlagsReadEnd() : 0);
  return WriteFlagFile(number, &file);
}

template <typename T>
bool CFuncFlag::LoadRange(uint32_t number, int32_t start, int32_t count, std::vector<T> CScriptFlags::*field) {
  CScriptFlags file;
  if (!flags_ || !LoadFlagFile(number, &file)) return false;
  if (!CopyRange(file.*field, flags_->*field, start, count)) return false;
  // The store now holds flag file 0's shared flags up to the range's end.
  if constexpr (std::is_same_v<T, uint8_t>) {
    if (field == &CScriptFlags::byteFlags && number == kSystemFile && document_ && count > 0) {
      const size_t readEnd = document_->GetSharedFlagsReadEnd();
      const size_t first = static_cast<size_t>(start);
      if (first <= std::max(readEnd, CScriptFlags::kSharedFlagStart)) {
        document_->SetSharedFlagsReadEnd(std::max(readEnd, first + static_cast<size_t>(count)));
      }
    }
  }
  return true;
}

bool CFuncFlag::LoadRawRange(uint32_t number, int32_t start, int32_t count) {
  return LoadRange(number, start, count, &CScriptFlags::raw);
}

template <typename T>
void CFuncFlag::SaveRange(uint32_t number, int32_t start, int32_t count, std::vector<T> CScriptFlags::*field) {
  CScriptFlags file;
  if (!LoadFlagFile(number, &file)) return;
  if (!CopyRange(flags_->*field, file.*field, start, count)) return;
  WriteFlagFile(number, &file);
}

void CFuncFlag::Resize() {
  const int32_t bytes = PopInt();
  const int32_t words = PopInt();
  const int32_t raw = PopInt();
  const int32_t values = PopInt();
  for (int32_t count : {bytes, words, raw, values}) {
    if (count < 0 || count > kMaxStoreCount) {
      ShowScriptError(Format(platform::Sjis("フラグバッファの大きさが不正です (%d, %d, %d, %d)").c_str(), bytes, words,
                             raw, values));
      return;
    }
  }
  flags_->byteFlags.resize(static_cast<size_t>(bytes));
  // Flags added later start at 0: they hold nothing read from flag file 0.
  if (document_ && document_->GetSharedFlagsReadEnd() > flags_->byteFlags.size()) {
    document_->SetSharedFlagsReadEnd(flags_->byteFlags.size());
  }
  flags_->wordFlags.resize(static_cast<size_t>(words));
  flags_->raw.resize(static_cast<size_t>(raw));
  flags_->values.resize(static_cast<size_t>(values));
}

void CFuncFlag::ClearAll() {
  std::fill(flags_->byteFlags.begin(), flags_->byteFlags.end(), 0);
  std::fill(flags_->wordFlags.begin(), flags_->wordFlags.end(), 0);
  std::fill(flags_->raw.begin(), flags_->raw.end(), 0);
  for (CScriptValue& value : flags_->values) {
    value.type = CScriptValue::kInteger;
    value.integer = 0;
  }
}

void CFuncFlag::FillBytes() {
  const int32_t start = PopInt();
  const int32_t end = PopInt();
  const int32_t byte = PopInt();
  if (start >= end) return;
  if (start < 0 || static_cast<uint32_t>(end) > flags_->byteFlags.size()) {
    ReportWriteBeyond();
    return;
  }
  std::fill(flags_->byteFlags.begin() + start, flags_->byteFlags.begin() + end, static_cast<uint8_t>(byte));
}

void CFuncFlag::Execute(CScript*) {
  const int32_t function = PopInt();
  if (!flags_) return;
  switch (static_cast<FlagFunction>(function)) {
    case FlagFunction::kResize:
      Resize();
      break;
    case FlagFunction::kLoadGame: {
      // Loading a saved game: the document reopens the saved script and rebuilds its call stack
      // from the save data. A file that cannot be loaded leaves the game where it is.
      if (!LoadFlagFile(FileNumber(PopInt()))) return;
      document_->OpenCurrentScript(flags_->name);
      throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
    }
    case FlagFunction::kWriteFile: {
      // A save: committed with the save data just staged for the same number (slot_saves.h).
      CSectionLock lock(lock_);
      const uint32_t number = FileNumber(PopInt());
      // Flag file 0 written whole from the store holds the store's shared flags as they stand.
      if (document_->GetSlotSaves().WriteFlagFile(number, flags_->Serialize()) == 1 && number == kSystemFile) {
        document_->SetSharedFlagsReadEnd(flags_->byteFlags.size());
      }
      break;
    }
    case FlagFunction::kLoadByteRange:
    case FlagFunction::kLoadWordRange:
    case FlagFunction::kLoadRawRange:
    case FlagFunction::kLoadValueRange:
    case FlagFunction::kSaveByteRange:
    case FlagFunction::kSaveWordRange:
    case FlagFunction::kSaveRawRange:
    case FlagFunction::kSaveValueRange: {
      const uint32_t number = FileNumber(PopInt());
      const int32_t start = PopInt();
      const int32_t count = PopInt();
      switch (static_cast<FlagFunction>(function)) {
        case FlagFunction::kLoadByteRange:
          LoadRange(number, start, count, &CScriptFlags::byteFlags);
          break;
        case FlagFunction::kLoadWordRange:
          LoadRange(number, start, count, &CScriptFlags::wordFlags);
          break;
        case FlagFunction::kLoadRawRange:
          LoadRange(number, start, count, &CScriptFlags::raw);
          break;
        case FlagFunction::kLoadValueRange:
          LoadRange(number, start, count, &CScriptFlags::values);
          break;
        case FlagFunction::kSaveByteRange:
          SaveRange(number, start, count, &CScriptFlags::byteFlags);
          break;
        case FlagFunction::kSaveWordRange:
          SaveRange(number, start, count, &CScriptFlags::wordFlags);
          break;
        case FlagFunction::kSaveRawRange:
          SaveRange(number, start, count, &CScriptFlags::raw);
          break;
        default:
          SaveRange(number, start, count, &CScriptFlags::values);
          break;
      }
      break;
    }
    case FlagFunction::kSaveShared:
      SaveFlagFile(FileNumber(PopInt()));
      break;
    case FlagFunction::kReadFile:
      ReadFlagFile(FileNumber(PopInt()));
      break;
    case FlagFunction::kClearAll:
      ClearAll();
      break;
    case FlagFunction::kFillBytes:
      FillBytes();
      break;
    default:
      break;
  }
}

void RegisterFlagAndSaveLibraries() {
  RegisterLibrary(LibraryId::kFlag, [] { return std::make_unique<CFuncFlag>(); });
  RegisterLibrary(LibraryId::kSave, [] { return std::make_unique<CFuncSave>(); });
}
