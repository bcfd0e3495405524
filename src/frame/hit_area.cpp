/*
 * Turns the bytes of a hit-area file into a list of rectangles and answers which one holds a point
 * or carries an identifier. Load fetches the bytes and hands them to Parse, which keeps whatever
 * whole records it finds, while Check applies strict rules to the same layout without touching a
 * list. Moving the cursor finds a record, takes its centre in logical coordinates and maps that
 * into the window before setting the mouse.
 */
#include "frame/hit_area.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frame/archive_manager.h"
#include "frame/input.h"
#include "frame/screen_mapping.h"

namespace {

uint32_t LittleEndian32(const uint8_t* bytes) {
  // Each byte is widened to unsigned before its shift; a promoted int would reach the sign bit for
  // a top byte of 0x80 or more.
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

int32_t Signed32(const uint8_t* bytes) { return static_cast<int32_t>(LittleEndian32(bytes)); }


}  // namespace

bool CHitAreaList::Load(CArchiveManager& archives, const std::string& name) {
  archives.OpenFile(name);
  // Declared after OpenFile, so an open that throws closes nothing, while an exception from the
  // allocation or the read still closes the file.
  struct CloseOnExit {
    CArchiveManager& archives;
    ~CloseOnExit() { archives.CloseFile(); }
  } close{archives};
  std::vector<uint8_t> bytes(archives.GetSize());
  archives.Read(bytes.data());
  Parse(bytes.data(), bytes.size());
  return true;
}

void CHitAreaList::Parse(const void* data, size_t size) {
  records_.clear();
  // Must precede the subtraction below, which would wrap around for a size under 4.
  if (size < kHeaderSize) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const size_t present = (size - kHeaderSize) / kRecordSize;
  // The smaller count wins: 50 bytes that announce 3 records hold (50 - 4) / 20 = 2 whole ones, so
  // 2 are read and the last 6 bytes are ignored.
  const size_t count = std::min<size_t>(LittleEndian32(bytes), present);
  records_.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = bytes + kHeaderSize + i * kRecordSize;
    records_.push_back({LittleEndian32(record), Signed32(record + 4), Signed32(record + 8), Signed32(record + 12),
                        Signed32(record + 16)});
  }
}

HitAreaFault CHitAreaList::Check(const void* data, size_t size, std::span<const HitAreaGroup> known) {
  using Kind = HitAreaFault::Kind;
  if (size < kHeaderSize + kRecordSize || (size - kHeaderSize) % kRecordSize != 0) return {Kind::kNotWholeRecords};
  const auto* bytes = static_cast<const uint8_t*>(data);
  const size_t records = (size - kHeaderSize) / kRecordSize;
  if (LittleEndian32(bytes) != records) return {Kind::kNotWholeRecords};
  for (size_t i = 0; i < records; ++i) {
    const uint32_t id = LittleEndian32(bytes + kHeaderSize + i * kRecordSize);
    const bool knownId = std::any_of(known.begin(), known.end(), [id](const HitAreaGroup& group) {
      // Id 0x0203 is group 2, index 3, so it is known only if group 2 has a count of at least 4.
      return id >> 8 == group.group && (id & 255) < group.count;
    });
    if (!knownId) return {Kind::kUnknownId, id};
  }
  return {};
}

// Where rectangles overlap, the earlier record wins. The pointer refers into the list, so Parse,
// Clear or Add can invalidate it.
const HitAreaRecord* CHitAreaList::HitTest(int32_t x, int32_t y) const {
  for (const HitAreaRecord& record : records_) {
    if (record.left <= x && x < record.right && record.top <= y && y < record.bottom) return &record;
  }
  return nullptr;
}

const HitAreaRecord* CHitAreaList::Find(uint32_t id) const {
  for (const HitAreaRecord& record : records_) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

bool CHitAreaList::MoveCursorTo(uint32_t group, uint32_t index) { return MoveCursorToArea(MakeId(group, index)); }

bool CHitAreaList::MoveCursorToArea(uint32_t id) {
  const HitAreaRecord* record = Find(id);
  if (!record) return false;
  // Halved in 64 bits so that coordinates near the 32-bit limits cannot overflow the sum.
  const auto cx = static_cast<int32_t>((int64_t{record->left} + record->right) / 2);
  const auto cy = static_cast<int32_t>((int64_t{record->top} + record->bottom) / 2);
  const platform::Point client = LogicalToWindow({cx, cy});
  CInput* input = GetInput();
  IMouse* mouse = input ? input->GetMouse() : nullptr;
  if (mouse) mouse->SetPos(client.x, client.y);
  return false;
}
