// The choice snapshots: at every choice point the game state is copied, so that the player can go
// back to an earlier choice, forward again along the choices already made, or retry the current
// one. A snapshot holds a copy of the current save-data table (with the script call stack as
// group 0xFFFF), the value chosen there, and the variable store's name, byte flags, word flags,
// system values and values (the raw bytes are not kept). A snapshot whose stores equal those of
// an earlier one keeps none of its own and refers to that one instead.
//
// The snapshot file "%ssel%03u" (little-endian): u32 N, i32 current index, N u32 record sizes,
// then N records. A record: u8 shared; when shared, u32 index of the referred record in the file;
// i32 chosen value; when not shared, u8 name length and the name, u32 B and B byte flags, u32 W
// and W u16 word flags, the system values and the values in vector form and the choice label as
// one value; finally the save-data table in its file form (u32 count, then the records).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/save_data.h"
#include "script/script_value.h"

class CScriptFlags;
class IScriptDocument;

struct ChoiceSnapshot {
  CSaveData saveData;
  int32_t chosen = -1;  // -1: nothing chosen here yet
  std::string name;
  std::vector<uint8_t> byteFlags;
  std::vector<uint16_t> wordFlags;
  ScriptValues systemValues;
  ScriptValues values;
  CScriptValue choiceLabel;
  const ChoiceSnapshot* shared = nullptr;  // an earlier snapshot with the same stores

  // The snapshot that holds the stores: the end of the shared chain.
  const ChoiceSnapshot& Stores() const;
  // The choice label at the time of the snapshot. A shared snapshot read from a file carries no
  // label of its own; its stores' system value 54 is the same label, since equal stores include it.
  CScriptValue Label() const;
};

class CChoiceSave {
 public:
  enum class LoadResult { kLoaded, kNotFound, kNotRead, kDamaged };

  // Appends a snapshot of the store and the table and makes it current; the document writes its
  // script call stack into the snapshot's table. Throws CExecException when it cannot be made.
  void Take(const CScriptFlags& flags, const CSaveData& table, IScriptDocument& document);
  // Records the value chosen at the current snapshot. A value other than the one recorded drops
  // every snapshot after the current one. Nothing happens while no snapshot is current.
  void SetChoice(int32_t value);
  // Drops every snapshot; the current index stays as it was (and may then name no snapshot).
  void Clear() { snapshots_.clear(); }

  std::vector<uint8_t> Serialize() const;
  // False for a truncated or damaged file: the store is then left as it was.
  bool Deserialize(const std::vector<uint8_t>& bytes);
  // A file that is missing, unreadable or damaged leaves the store as it was.
  LoadResult LoadFile(const std::string& enginePath);

  int32_t GetCurrent() const { return current_; }
  void SetCurrent(int32_t index) { current_ = index; }
  size_t GetCount() const { return snapshots_.size(); }
  // Whether the index names a snapshot.
  bool IsValid(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < snapshots_.size(); }
  const ChoiceSnapshot& Get(int32_t index) const { return *snapshots_[static_cast<size_t>(index)]; }

 private:
  // The position of a snapshot in the store, or 0xFFFFFFFF.
  uint32_t IndexOf(const ChoiceSnapshot* snapshot) const;
  void AppendRecord(const ChoiceSnapshot& snapshot, std::vector<uint8_t>& out) const;

  std::vector<std::unique_ptr<ChoiceSnapshot>> snapshots_;
  int32_t current_ = -1;
};
