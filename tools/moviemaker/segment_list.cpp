/*
 * Reads a line-based text into command lists, one for each segment, and lays them out as a binary
 * member. The member is a fixed head, a table with the offset of each segment from the member's
 * start, and then the commands, all of one size. WriteSegmentList copies the name and texts
 * without checking their lengths and relies on the limits that ParseSegmentList enforces.
 */
#include "moviemaker/segment_list.h"

#include <cstring>
#include <sstream>

namespace moviemaker {
namespace {

// Stores the low byte first, into space that must already exist.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// Adds to *list, so it should come in empty; after a failure it keeps what the earlier lines gave.
bool ParseSegmentList(const std::string& text, SegmentList* list, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  const auto fail = [&](const std::string& reason) {
    if (error) *error = "line " + std::to_string(number) + ": " + reason;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    if (word == "movie") {
      // The limit leaves room for a zero byte: a name has at most 525 characters.
      if (!(words >> list->movie) || list->movie.size() >= kSegmentNameBytes) return fail("movie NAME");
      continue;
    }
    if (word == "segment") {
      list->segments.emplace_back();
      continue;
    }
    if (list->segments.empty()) return fail("a command before the first segment");
    SegmentCommand command;
    if (word == "play") {
      command.kind = kPlay;
      if (!(words >> command.start >> command.stop)) return fail("play START STOP");
    } else if (word == "end") {
      command.kind = kEnd;
    } else if (word == "repeat") {
      command.kind = kRepeat;
    } else if (word == "effect") {
      command.kind = kEffect;
      const size_t open = line.find('"');
      // The text runs from the first quote to the last, so quotes inside it are kept. A single
      // quote makes both positions equal and is refused.
      const size_t close = line.rfind('"');
      if (open == std::string::npos || close == open) return fail("effect \"TEXT\"");
      command.text = line.substr(open + 1, close - open - 1);
      if (command.text.size() >= kSegmentTextBytes) return fail("the effect's text is too long");
    } else {
      return fail("unknown command " + word);
    }
    list->segments.back().push_back(command);
  }
  // The movie line may stand anywhere, so it is checked only at the end.
  if (list->movie.empty()) return fail("no movie line");
  return true;
}

std::vector<uint8_t> WriteSegmentList(const SegmentList& list) {
  size_t size = kSegmentTableOffset + 4 * list.segments.size();
  for (const auto& segment : list.segments) size += kSegmentCommandBytes * segment.size();
  // Zero filling ends the name and texts. For segments of one and two commands the table ends at
  // 538, the second segment starts at 814 and the size is 1366.
  std::vector<uint8_t> bytes(size, 0);
  std::memcpy(bytes.data() + kSegmentNameOffset, list.movie.data(), list.movie.size());
  size_t at = kSegmentTableOffset + 4 * list.segments.size();
  for (size_t index = 0; index < list.segments.size(); ++index) {
    PutU32(bytes, kSegmentTableOffset + 4 * index, static_cast<uint32_t>(at));
    for (const SegmentCommand& command : list.segments[index]) {
      PutU32(bytes, at, command.kind);
      PutU32(bytes, at + 4, command.start);
      PutU32(bytes, at + 8, command.stop);
      std::memcpy(bytes.data() + at + kSegmentTextOffset, command.text.data(), command.text.size());
      at += kSegmentCommandBytes;
    }
  }
  return bytes;
}

}  // namespace moviemaker
