// A segment-list member: the name of the movie member whose segments it lists, a table of offsets
// (one per segment) and, at each offset, a run of fixed-size commands that play ranges of the
// movie, end, repeat or hand a text to the stream's effect.
//
//   0    u32   not interpreted
//   4    526   NUL-terminated Shift-JIS name of the movie member
//   530  4 x n u32 offsets from the member's start to each segment's command list
//
// The segment count is not stored. The table ends where the first command list it points at
// begins (or at the member's end), so an index is accepted only when its entry lies before every
// command list read so far: a damaged member can never make the table run into command bytes.
// Every command list must reach an end or repeat command inside the member; a list that does not
// is refused whole rather than read past the member's end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class SegmentCommandKind : uint32_t { kPlay = 0, kEnd = 3, kRepeat = 4, kEffect = 5 };

struct SegmentCommand {
  uint32_t kind = 0;
  uint32_t start = 0;  // kPlay: first frame
  uint32_t stop = 0;   // kPlay: the frame after the last
  std::string text;    // kEffect: up to the first NUL of its 264 bytes
};

class CSegmentList {
 public:
  static constexpr size_t kNameOffset = 4;
  static constexpr size_t kNameBytes = 526;
  static constexpr size_t kTableOffset = 530;
  static constexpr size_t kCommandBytes = 276;
  static constexpr size_t kTextOffset = 12;
  static constexpr size_t kTextBytes = 264;

  // Checks the member and takes segment `segment`'s commands up to and including its end or
  // repeat command; false with the reason in *error (and nothing kept) when it is refused.
  bool Load(const std::vector<uint8_t>& member, int32_t segment, std::string* error);

  const std::string& GetMovieName() const { return movieName_; }
  const std::vector<SegmentCommand>& GetCommands() const { return commands_; }

 private:
  std::string movieName_;
  std::vector<SegmentCommand> commands_;
};
