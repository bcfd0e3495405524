// A screen's clickable rectangles, loaded from an ".area" file of the data archive.
//
// Layout (little-endian): u32 count N, then N records of 20 bytes: u32 identifier
// (group << 8 | index), i32 left, top, right, bottom. Right and bottom are exclusive.
// Coordinates are pixels of the logical screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CArchiveManager;

struct HitAreaRecord {
  uint32_t id = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Ids a screen knows: indexes 0 to count - 1 of a group.
struct HitAreaGroup {
  uint32_t group;
  uint32_t count;
};

// What makes a hit-area file unfit for the screen that reads it.
struct HitAreaFault {
  enum class Kind {
    kNone,
    kNotWholeRecords,  // empty, no record, a count the size does not match, or a part of a record
    kUnknownId,        // a record whose id the screen does not know
  };
  Kind kind = Kind::kNone;
  uint32_t id = 0;  // the first unknown id
};

class CHitAreaList {
 public:
  static constexpr size_t kHeaderSize = 4;
  static constexpr size_t kRecordSize = 20;

  static constexpr uint32_t MakeId(uint32_t group, uint32_t index) { return (group & 255) << 8 | (index & 255); }

  // Reads the whole member through the manager and parses it. A missing member passes on the
  // manager's CString. Returns true.
  bool Load(CArchiveManager& archives, const std::string& name);
  // Replaces the list with the records of the bytes. Only whole records present are read: a
  // count larger than the data gives the records there are, fewer than 4 bytes an empty list.
  void Parse(const void* data, size_t size);
  // Whether the bytes are a whole hit-area file for a screen that knows the ids of `known`: a
  // file that is not would leave the screen with nothing (or something else) to click.
  static HitAreaFault Check(const void* data, size_t size, std::span<const HitAreaGroup> known);
  // For a list a screen builds as it lays itself out (the choice menu's plates, page by page).
  void Clear() { records_.clear(); }
  void Add(const HitAreaRecord& record) { records_.push_back(record); }

  // The first record in file order whose rectangle holds the point, or null.
  const HitAreaRecord* HitTest(int32_t x, int32_t y) const;
  // The first record with that identifier, or null.
  const HitAreaRecord* Find(uint32_t id) const;

  // Puts the mouse cursor on the centre of the area (group & 255) << 8 | (index & 255).
  bool MoveCursorTo(uint32_t group, uint32_t index);
  // Puts the mouse cursor on the centre of the area, mapped into the window; an unknown
  // identifier does nothing. Returns false in every case.
  bool MoveCursorToArea(uint32_t id);

  const std::vector<HitAreaRecord>& GetRecords() const { return records_; }

 private:
  std::vector<HitAreaRecord> records_;
};
