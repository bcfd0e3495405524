// The store behind the backlog: a ring of entries, each with the recorded script bytes of one
// message (its code block, which run again redraws the message), its text with escape codes, a
// name, a voice mark, and a snapshot of the game state (save data with the script call stack,
// and the variable store) taken when the message began.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/save_data.h"
#include "script/script_flags.h"

struct CHistoryEntry {
  CHistoryEntry();

  // Appends to the code block, keeping it ended by one 0 byte.
  void AppendByte(uint8_t byte);
  // Appends to the text the same way.
  void AppendTextByte(uint8_t byte);
  // The name becomes the text up to its first NUL.
  void SetName(const std::string& text);
  // Empties code, text and name and drops the mark (the snapshot stays); handles given out for
  // the entry go stale.
  void Clear();
  // Which contents the entry holds: new for every entry made and at every Clear, never reused,
  // so a handle can tell a replaced or cleared entry from the one it was given for.
  uint64_t GetSerial() const { return serial_; }

  std::vector<uint8_t> code;
  std::vector<uint8_t> text;
  std::string name;
  uint32_t mark = 0;
  CSaveData saveData;
  CScriptFlags flags;

 private:
  uint64_t serial_;
};

class CHistoryBuffer {
 public:
  // Appends count empty entries (nothing below 1).
  void Create(int32_t count);
  // No current entry; every entry's code, text, name and mark emptied (snapshots kept).
  void Clear();
  // Moves to the next entry (a full ring drops its oldest) and snapshots the document's state
  // into it; false without entries.
  bool Step();
  // Restores entry n's state and rebuilds the script stack there (throws kRestoreScriptStack); other
  // n do nothing.
  void RestorePoint(int32_t n);
  // The open entry: null before the first Step.
  CHistoryEntry* GetCurrentEntry();
  CHistoryEntry* GetEntry(int32_t n);
  int32_t GetCurrentIndex() const { return current_; }
  int32_t GetEntryCount() const { return static_cast<int32_t>(entries_.size()); }
  // Entries whose code block is not empty.
  int32_t CountRecorded() const;

  // Begins an entry for a message when recording is on (a script error without entries); keeps
  // the open one. EndEntry closes it.
  void BeginEntry();
  void EndEntry();

  // Script-visible handles to an entry's code block or name: small numbers from a table, never
  // addresses, 0 for none. A handle stays the same for the same entry contents and goes stale
  // (resolves to null) once the entry is cleared or replaced.
  int32_t GetCodeHandle(int32_t n);
  int32_t GetNameHandle(int32_t n);
  // The NUL-ended code block or name a handle stands for; null for 0, unknown or stale handles.
  const std::vector<uint8_t>* ResolveCodeHandle(int32_t handle) const;
  const std::string* ResolveNameHandle(int32_t handle) const;

 private:
  enum class HandleKind : uint8_t { kCode, kName };
  using HandleTarget = std::pair<uint64_t, HandleKind>;  // entry serial, what of it

  int32_t MakeHandle(const CHistoryEntry& entry, HandleKind kind);
  const CHistoryEntry* Resolve(int32_t handle, HandleKind kind) const;
  void DropStaleHandles();

  std::vector<std::unique_ptr<CHistoryEntry>> entries_;
  int32_t current_ = -1;
  std::map<int32_t, HandleTarget> handles_;
  std::map<HandleTarget, int32_t> handleOf_;
  int32_t nextHandle_ = 1;
};
