#include "script/history.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>
#include <set>

#include "frame/exceptions.h"
#include "frame/user_config.h"
#include "platform/text_codec.h"
#include "script/func_flag.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "script/shared_flags.h"

namespace {

// More entries than any backlog shows: a larger count from a script is a damaged script and is
// refused as the failure to make the buffer, before memory runs out under it.
constexpr size_t kMaxEntries = 65536;

std::atomic<uint64_t> g_nextSerial{1};

[[noreturn]] void ThrowCreateFailure() { throw CExecException(platform::Sjis("履歴バッファの作成に失敗しました")); }

std::unique_ptr<CHistoryEntry> NewEntry() {
  try {
    return std::make_unique<CHistoryEntry>();
  } catch (const std::bad_alloc&) {
    ThrowCreateFailure();
  }
}

// Keeps the block ended by exactly one 0 after the appended bytes, so that an appended 0 leaves
// two: the block then runs as the message followed by the end of its script.
void AppendTerminated(std::vector<uint8_t>& block, uint8_t byte) {
  if (!block.empty()) block.pop_back();
  block.push_back(byte);
  block.push_back(0);
}

}  // namespace

CHistoryEntry::CHistoryEntry() : serial_(g_nextSerial++) {}

void CHistoryEntry::AppendByte(uint8_t byte) { AppendTerminated(code, byte); }

void CHistoryEntry::AppendTextByte(uint8_t byte) { AppendTerminated(text, byte); }

void CHistoryEntry::SetName(const std::string& value) { name.assign(value.c_str()); }

void CHistoryEntry::Clear() {
  code.clear();
  text.clear();
  name.clear();
  mark = 0;
  serial_ = g_nextSerial++;
}

void CHistoryBuffer::Create(int32_t count) {
  if (count < 1) return;
  if (static_cast<size_t>(count) > kMaxEntries - std::min(entries_.size(), kMaxEntries)) ThrowCreateFailure();
  try {
    entries_.reserve(entries_.size() + static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    ThrowCreateFailure();
  }
  for (int32_t i = 0; i < count; ++i) entries_.push_back(NewEntry());
}

void CHistoryBuffer::Clear() {
  current_ = -1;
  for (auto& entry : entries_) entry->Clear();
}

bool CHistoryBuffer::Step() {
  if (entries_.empty()) return false;
  if (current_ + 1 >= GetEntryCount()) {
    // The full ring drops its oldest message; the fresh entry is made first so that a failure
    // leaves the ring as it was.
    auto fresh = NewEntry();
    std::rotate(entries_.begin(), entries_.begin() + 1, entries_.end());
    entries_.back() = std::move(fresh);
    current_ = GetEntryCount() - 1;
  } else {
    ++current_;
  }

  IScriptDocument* document = GetScriptDocument();
  if (!document) return true;
  CScriptFlags& flags = document->GetFlags();
  CHistoryEntry& entry = *entries_[static_cast<size_t>(current_)];
  // The copy is taken with 0x1000 set and 0x100 clear, which is how a restored state knows it
  // began a message from a snapshot.
  const bool entryOpen = flags.TestStatus(CScriptFlags::kStatusEntryOpen);
  flags.ClearStatusBits(CScriptFlags::kStatusEntryOpen);
  flags.SetStatusBits(CScriptFlags::kStatusSnapshot);
  entry.saveData.Assign(document->GetSaveData());
  entry.flags = flags;
  document->StoreScriptStack(entry.saveData);
  flags.ClearStatusBits(CScriptFlags::kStatusSnapshot);
  if (entryOpen) flags.SetStatusBits(CScriptFlags::kStatusEntryOpen);
  return true;
}

void CHistoryBuffer::RestorePoint(int32_t n) {
  CHistoryEntry* entry = GetEntry(n);
  IScriptDocument* document = GetScriptDocument();
  if (!entry || !document) return;
  // The shared flags (1000 and up) of the state being left are carried into flag file 0 before
  // it is replaced, so that what the player has already seen stays seen.
  CFuncFlag flagLibrary;
  flagLibrary.SaveFlagFile(0, &document->GetFlags());
  document->GetSaveData().Assign(entry->saveData);
  // The earlier message's store takes them too: what the player has seen since stays seen.
  CScriptFlags restored = entry->flags;
  shared_flags::KeepRunning(restored.byteFlags, document->GetFlags().byteFlags);
  flagLibrary.SetFlags(restored);
  SetConfigInt("/Config/OneMes", 0);
  throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
}

CHistoryEntry* CHistoryBuffer::GetCurrentEntry() { return GetEntry(current_); }

CHistoryEntry* CHistoryBuffer::GetEntry(int32_t n) {
  if (n < 0 || n >= GetEntryCount()) return nullptr;
  return entries_[static_cast<size_t>(n)].get();
}

int32_t CHistoryBuffer::CountRecorded() const {
  return static_cast<int32_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& entry) { return !entry->code.empty(); }));
}

void CHistoryBuffer::BeginEntry() {
  IScriptDocument* document = GetScriptDocument();
  if (!document) return;
  CScriptFlags& flags = document->GetFlags();
  if (!flags.TestStatus(CScriptFlags::kStatusRecording)) return;
  if (!flags.TestStatus(CScriptFlags::kStatusEntryOpen) && !Step()) {
    ShowScriptError(platform::Sjis("履歴バッファが作成されていません"));
    return;
  }
  flags.SetStatusBits(CScriptFlags::kStatusEntryOpen);
}

void CHistoryBuffer::EndEntry() {
  IScriptDocument* document = GetScriptDocument();
  if (!document) return;
  CScriptFlags& flags = document->GetFlags();
  if (!flags.TestStatus(CScriptFlags::kStatusRecording)) return;
  if (flags.TestStatus(CScriptFlags::kStatusEntryOpen)) {
    if (CHistoryEntry* entry = GetCurrentEntry()) entry->AppendByte(0);
  }
  flags.ClearStatusBits(CScriptFlags::kStatusEntryOpen);
}

int32_t CHistoryBuffer::GetCodeHandle(int32_t n) {
  if (n < 0 || n >= CountRecorded()) return 0;
  const CHistoryEntry* entry = GetEntry(n);
  // An empty block has nothing to run: "none" rather than a handle to nothing.
  return entry && !entry->code.empty() ? MakeHandle(*entry, HandleKind::kCode) : 0;
}

int32_t CHistoryBuffer::GetNameHandle(int32_t n) {
  const CHistoryEntry* entry = GetEntry(n);
  return entry && !entry->name.empty() ? MakeHandle(*entry, HandleKind::kName) : 0;
}

const std::vector<uint8_t>* CHistoryBuffer::ResolveCodeHandle(int32_t handle) const {
  const CHistoryEntry* entry = Resolve(handle, HandleKind::kCode);
  return entry ? &entry->code : nullptr;
}

const std::string* CHistoryBuffer::ResolveNameHandle(int32_t handle) const {
  const CHistoryEntry* entry = Resolve(handle, HandleKind::kName);
  return entry ? &entry->name : nullptr;
}

int32_t CHistoryBuffer::MakeHandle(const CHistoryEntry& entry, HandleKind kind) {
  const HandleTarget target{entry.GetSerial(), kind};
  if (auto found = handleOf_.find(target); found != handleOf_.end()) return found->second;
  // Every live entry holds at most two handles, so a fuller table has stale ones to drop; the
  // backlog asks again each time it opens and the table stays small.
  if (handles_.size() >= 2 * entries_.size()) DropStaleHandles();
  int32_t handle = nextHandle_;
  while (handles_.count(handle)) handle = handle == INT32_MAX ? 1 : handle + 1;
  nextHandle_ = handle == INT32_MAX ? 1 : handle + 1;
  handles_.emplace(handle, target);
  handleOf_.emplace(target, handle);
  return handle;
}

const CHistoryEntry* CHistoryBuffer::Resolve(int32_t handle, HandleKind kind) const {
  const auto found = handles_.find(handle);
  if (found == handles_.end() || found->second.second != kind) return nullptr;
  for (const auto& entry : entries_) {
    if (entry->GetSerial() == found->second.first) return entry.get();
  }
  return nullptr;
}

void CHistoryBuffer::DropStaleHandles() {
  std::set<uint64_t> live;
  for (const auto& entry : entries_) live.insert(entry->GetSerial());
  for (auto it = handles_.begin(); it != handles_.end();) {
    if (live.count(it->second.first)) {
      ++it;
    } else {
      handleOf_.erase(it->second);
      it = handles_.erase(it);
    }
  }
}
