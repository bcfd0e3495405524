/*
 * Keeps the save slots' directory as raw bytes, one record of kEntrySize per slot, and turns
 * records into SaveSlotEntry values and back. Get and Set share the offsets below, and both pass
 * the note through BoundedSaveNote, so it is cut alike on reading and on writing. A slot number of
 * kSlotCount or more reads as a default entry, and writes to it are ignored.
 */
#include "save/save_directory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "frame/text_util.h"

using namespace save_slots;

namespace {

constexpr size_t kUsedOffset = 0;
constexpr size_t kDateOffset = 1;
// Six 16-bit date fields follow the used byte: 1 + 6 * 2 = 13.
constexpr size_t kNoteOffset = 13;

size_t EntryOffset(uint32_t slot) { return static_cast<size_t>(slot) * kEntrySize; }

}  // namespace

// Steps by whole characters so that the cut never splits a two-byte one: with a single byte left
// below kNoteTextLimit, a lead byte ends the note.
std::string BoundedSaveNote(const std::string& note) {
  size_t end = 0;
  while (end < note.size() && note[end] != '\0') {
    const size_t width = IsSjisLeadByte(static_cast<unsigned char>(note[end])) ? 2 : 1;
    if (end + width > kNoteTextLimit || end + width > note.size()) break;
    // A lead byte whose trail is the end mark is no character: the note ends at the mark.
    if (width == 2 && note[end + 1] == '\0') break;
    end += width;
  }
  return note.substr(0, end);
}

uint16_t CSaveDirectory::ReadU16(size_t offset) const {
  // Low byte first, whatever the host's order: 0xE8 0x07 reads as 2024.
  return static_cast<uint16_t>(raw_[offset] | raw_[offset + 1] << 8);
}

void CSaveDirectory::WriteU16(size_t offset, uint16_t value) {
  raw_[offset] = static_cast<uint8_t>(value);
  raw_[offset + 1] = static_cast<uint8_t>(value >> 8);
}

SaveSlotEntry CSaveDirectory::Get(uint32_t slot) const {
  SaveSlotEntry entry;
  if (slot >= kSlotCount) return entry;
  const size_t base = EntryOffset(slot);
  entry.used = raw_[base + kUsedOffset] != 0;
  uint16_t* fields[] = {&entry.year, &entry.month, &entry.day, &entry.hour, &entry.minute, &entry.second};
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = ReadU16(base + kDateOffset + 2 * i);
  // The note field comes from a file: it need not be ended, nor hold whole characters.
  const char* note = reinterpret_cast<const char*>(&raw_[base + kNoteOffset]);
  entry.note = BoundedSaveNote(std::string(note, strnlen(note, kNoteSize)));
  return entry;
}

bool CSaveDirectory::IsUsed(uint32_t slot) const { return slot < kSlotCount && raw_[EntryOffset(slot)] != 0; }

void CSaveDirectory::Set(uint32_t slot, const SaveSlotEntry& entry) {
  if (slot >= kSlotCount) return;
  const size_t base = EntryOffset(slot);
  raw_[base + kUsedOffset] = entry.used ? 1 : 0;
  const uint16_t fields[] = {entry.year, entry.month, entry.day, entry.hour, entry.minute, entry.second};
  for (size_t i = 0; i < std::size(fields); ++i) WriteU16(base + kDateOffset + 2 * i, fields[i]);
  // The whole field is cleared first, or the tail of a longer earlier note would stay behind a
  // shorter one.
  std::fill_n(raw_.begin() + static_cast<std::ptrdiff_t>(base + kNoteOffset), kNoteSize, 0);
  const std::string note = BoundedSaveNote(entry.note);
  std::copy(note.begin(), note.end(), raw_.begin() + static_cast<std::ptrdiff_t>(base + kNoteOffset));
}

void CSaveDirectory::Copy(uint32_t from, uint32_t to) {
  if (from >= kSlotCount || to >= kSlotCount) return;
  std::copy_n(raw_.begin() + static_cast<std::ptrdiff_t>(EntryOffset(from)), kEntrySize,
              raw_.begin() + static_cast<std::ptrdiff_t>(EntryOffset(to)));
}

// Touches only the used byte and the note's first kNoteClearedOnDelete bytes; Get still returns
// the old date.
void CSaveDirectory::MarkDeleted(uint32_t slot) {
  if (slot >= kSlotCount) return;
  const size_t base = EntryOffset(slot);
  raw_[base + kUsedOffset] = 0;
  std::fill_n(raw_.begin() + static_cast<std::ptrdiff_t>(base + kNoteOffset), kNoteClearedOnDelete, 0);
}

bool CSaveDirectory::AnyUsed(uint32_t first, uint32_t count) const {
  for (uint32_t slot = first; slot < first + count && slot < kSlotCount; ++slot) {
    if (IsUsed(slot)) return true;
  }
  return false;
}
