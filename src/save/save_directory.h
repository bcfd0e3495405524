// The save directory: which of the 120 save slots hold a save, when each was made and the
// player's note on it, with the slot of the newest ordinary save and the slot that "continue"
// loads. It lives in the first 5693 raw bytes of the variable store, which flag file 0 keeps.
//
// Slots 0-99 are the player's own, 100-109 the quick saves (100 the newest), 110-119 the auto
// saves (110 the newest). Every file of slot s carries the file number s + 1.
//
// An entry is 47 bytes, little-endian: u8 used, u16 year, month, day, hour, minute, second, and
// a 34-byte Shift-JIS note ended by a NUL, of at most 32 bytes of text. The block is entry s at
// s x 47, then (at 5687) u16 the newest ordinary slot and (at 5689) u16 the newest slot saved by
// anything but the auto save.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace save_slots {

constexpr uint32_t kSlotCount = 120;
constexpr uint32_t kFirstQuickSlot = 100;
constexpr uint32_t kFirstAutoSlot = 110;
constexpr uint32_t kRotatedSlots = 10;  // quick and auto saves each
constexpr size_t kEntrySize = 47;
constexpr size_t kNoteSize = 34;
constexpr size_t kNoteTextLimit = 32;
constexpr size_t kNoteClearedOnDelete = 22;  // a deleted entry keeps its date and the rest of its note
constexpr size_t kLastOrdinaryOffset = 5687;
constexpr size_t kLastNonAutoOffset = 5689;
constexpr size_t kBlockSize = 5693;  // raw bytes 0 to 5692

inline uint32_t FileNumberOfSlot(uint32_t slot) { return slot + 1; }

}  // namespace save_slots

struct SaveSlotEntry {
  bool used = false;
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::string note;  // Shift-JIS, at most 32 bytes

  bool operator==(const SaveSlotEntry&) const = default;
};

// A view of the directory in a raw byte store that holds the whole block (HoldsDirectory).
class CSaveDirectory {
 public:
  static bool HoldsDirectory(const std::vector<uint8_t>& raw) { return raw.size() >= save_slots::kBlockSize; }

  explicit CSaveDirectory(std::vector<uint8_t>& raw) : raw_(raw) {}

  // Slots past 119 read as empty and are never written.
  SaveSlotEntry Get(uint32_t slot) const;
  bool IsUsed(uint32_t slot) const;
  // The note is cut to 32 bytes, never inside a double-byte character.
  void Set(uint32_t slot, const SaveSlotEntry& entry);
  void Copy(uint32_t from, uint32_t to);
  // Used 0 and the start of the note blanked; the date stays.
  void MarkDeleted(uint32_t slot);
  // Whether any slot of first .. first + count - 1 is used.
  bool AnyUsed(uint32_t first, uint32_t count) const;

  uint16_t GetLastOrdinarySlot() const { return ReadU16(save_slots::kLastOrdinaryOffset); }
  void SetLastOrdinarySlot(uint16_t slot) { WriteU16(save_slots::kLastOrdinaryOffset, slot); }
  uint16_t GetLastNonAutoSlot() const { return ReadU16(save_slots::kLastNonAutoOffset); }
  void SetLastNonAutoSlot(uint16_t slot) { WriteU16(save_slots::kLastNonAutoOffset, slot); }

 private:
  uint16_t ReadU16(size_t offset) const;
  void WriteU16(size_t offset, uint16_t value);

  std::vector<uint8_t>& raw_;
};

// The note as it is kept: at most 32 bytes, cut before a double-byte character that would not fit.
std::string BoundedSaveNote(const std::string& note);
