/*
 * Picks one segment's commands out of a member held in memory, checking each offset before it is
 * followed. Load validates the movie name, walks the offset table to the wanted entry, then reads
 * fixed-size commands until an end or repeat. Results are built in locals and stored last, so
 * after a refusal both getters return empty values.
 */
#include "media/segment_list.h"

#include <algorithm>
#include <cstring>

namespace {

// Assembles the value byte by byte, lowest first, so neither alignment nor the host's byte order
// matters. The caller must have checked that four bytes exist.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

bool Refuse(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

bool CSegmentList::Load(const std::vector<uint8_t>& member, int32_t segment, std::string* error) {
  movieName_.clear();
  commands_.clear();
  const size_t size = member.size();
  if (size < kTableOffset) return Refuse(error, "the segment list is shorter than its name field");
  const auto nameBegin = member.begin() + kNameOffset;
  const auto nameEnd = std::find(nameBegin, member.begin() + kTableOffset, uint8_t{0});
  if (nameEnd == member.begin() + kTableOffset) return Refuse(error, "the movie name is not terminated");
  if (nameEnd == nameBegin) return Refuse(error, "the movie name is empty");
  if (segment < 0) return Refuse(error, "a negative segment index");

  // Walk the table up to the wanted entry; it ends at the first command list seen.
  size_t tableEnd = size;
  size_t listOffset = 0;
  for (size_t index = 0;; ++index) {
    const size_t entry = kTableOffset + 4 * index;
    // If entry 0 holds 538, the table has room for the entries at 530 and 534; index 2 would need
    // bytes 538 to 541 and is refused.
    if (entry + 4 > tableEnd) return Refuse(error, "the segment index lies beyond the segment table");
    const uint32_t offset = ReadU32(member, entry);
    if (offset < entry + 4 || offset > size) return Refuse(error, "a segment offset lies outside the member");
    tableEnd = std::min(tableEnd, static_cast<size_t>(offset));
    if (index == static_cast<size_t>(segment)) {
      listOffset = offset;
      break;
    }
  }

  std::vector<SegmentCommand> commands;
  for (size_t at = listOffset;; at += kCommandBytes) {
    if (at + kCommandBytes > size) return Refuse(error, "the command list does not end inside the member");
    SegmentCommand command;
    command.kind = ReadU32(member, at);
    command.start = ReadU32(member, at + 4);
    command.stop = ReadU32(member, at + 8);
    if (command.kind == static_cast<uint32_t>(SegmentCommandKind::kEffect)) {
      const auto text = member.begin() + static_cast<std::ptrdiff_t>(at + kTextOffset);
      // The size check above covers the whole text field (12 + 264 = 276), so the search stays
      // inside the member even without a NUL.
      command.text.assign(text, std::find(text, text + kTextBytes, uint8_t{0}));
    }
    commands.push_back(std::move(command));
    const uint32_t kind = commands.back().kind;
    if (kind == static_cast<uint32_t>(SegmentCommandKind::kEnd) ||
        kind == static_cast<uint32_t>(SegmentCommandKind::kRepeat)) {
      break;
    }
  }
  movieName_.assign(nameBegin, nameEnd);
  commands_ = std::move(commands);
  return true;
}
