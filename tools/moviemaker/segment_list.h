// Segment-list members from a small text:
//   movie NAME            the movie member whose segments follow
//   segment               starts the next segment's command list (segment 0, 1, ...)
//   play START STOP       frames START to STOP (exclusive)
//   end | repeat          ends the list / starts it again from its first command
//   effect "TEXT"         hands TEXT to the effect function
// Lines starting with # are comments.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace moviemaker {

enum SegmentCommandKind : uint32_t { kPlay = 0, kEnd = 3, kRepeat = 4, kEffect = 5 };

constexpr size_t kSegmentNameOffset = 4;
constexpr size_t kSegmentNameBytes = 526;
constexpr size_t kSegmentTableOffset = 530;
constexpr size_t kSegmentCommandBytes = 276;
constexpr size_t kSegmentTextOffset = 12;
constexpr size_t kSegmentTextBytes = 264;

struct SegmentCommand {
  uint32_t kind = kEnd;
  uint32_t start = 0;
  uint32_t stop = 0;
  std::string text;
};

struct SegmentList {
  std::string movie;
  std::vector<std::vector<SegmentCommand>> segments;
};

// False with the line's number and reason in *error.
bool ParseSegmentList(const std::string& text, SegmentList* list, std::string* error);
std::vector<uint8_t> WriteSegmentList(const SegmentList& list);

}  // namespace moviemaker
