// areatool: writes a screen's ".area" file of clickable rectangles from a text.
//
//   areatool TEXT AREA
//
// TEXT holds one area per line, "group index left top right bottom", in the order the engine
// tests them (the first area holding the pointer wins). Blank lines and lines starting with '#'
// are skipped.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace {

constexpr const char* kUsage =
    "usage: areatool TEXT AREA\n"
    "\n"
    "  Writes the .area file AREA from TEXT, one area per line:\n"
    "    group index left top right bottom\n"
    "  group and index are 0 to 255 (the area's identifier is group * 256 + index); left, top,\n"
    "  right and bottom are logical screen pixels, right and bottom exclusive. Blank lines and\n"
    "  lines starting with '#' are skipped. Areas keep the order of the text.\n";

// ParseArea lets right equal left and bottom equal top, which makes an empty area since both ends
// are exclusive, but neither may be smaller.
struct Area {
  uint32_t id;
  int32_t left, top, right, bottom;
};

// A line that cannot be read; main prints it with the line number and exits with 1.
struct LineError {
  std::string message;
};

// Returns false instead of throwing, so that ParseArea can name the field in its message. On a
// failed conversion std::from_chars leaves *value as it was, possibly unset, so the error test
// must stay ahead of the range tests.
bool ParseNumber(const std::string& field, int64_t low, int64_t high, int64_t* value) {
  const char* first = field.data();
  const char* last = first + field.size();
  const auto [end, error] = std::from_chars(first, last, *value);
  return error == std::errc() && end == last && *value >= low && *value <= high;
}

Area ParseArea(const std::string& line) {
  std::istringstream fields(line);
  std::vector<std::string> words;
  for (std::string word; fields >> word;) words.push_back(word);
  if (words.size() != 6) {
    throw LineError{"expected 6 numbers (group index left top right bottom), found " + std::to_string(words.size()) +
                    " fields"};
  }
  static const char* const kNames[] = {"group", "index", "left", "top", "right", "bottom"};
  int64_t values[6];
  for (int i = 0; i < 6; ++i) {
    // Group and index must each fit a byte and the coordinates 32 bits, so the narrowing casts
    // below lose nothing.
    const int64_t low = i < 2 ? 0 : std::numeric_limits<int32_t>::min();
    const int64_t high = i < 2 ? 255 : std::numeric_limits<int32_t>::max();
    if (!ParseNumber(words[i], low, high, &values[i])) {
      throw LineError{std::string(kNames[i]) + " '" + words[i] + "' is not a whole number from " + std::to_string(low) +
                      " to " + std::to_string(high)};
    }
  }
  // The index is below 256, so it fills the low byte without touching the group: group 2 and index
  // 5 give 2 * 256 + 5 = 517.
  const Area area{static_cast<uint32_t>(values[0] << 8 | values[1]), static_cast<int32_t>(values[2]),
                  static_cast<int32_t>(values[3]), static_cast<int32_t>(values[4]), static_cast<int32_t>(values[5])};
  if (area.right < area.left) throw LineError{"right lies left of left"};
  if (area.bottom < area.top) throw LineError{"bottom lies above top"};
  return area;
}

// Shifting gives the same bytes whatever the machine's own byte order: 517, or 0x205, becomes 05
// 02 00 00.
void PutLittleEndian32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The file is a count followed by 20 bytes for each area, its id and four coordinates, so two
// areas take 4 + 2 * 20 = 44 bytes.
std::vector<uint8_t> AreaFileBytes(const std::vector<Area>& areas) {
  std::vector<uint8_t> bytes;
  PutLittleEndian32(bytes, static_cast<uint32_t>(areas.size()));
  for (const Area& area : areas) {
    PutLittleEndian32(bytes, area.id);
    for (const int32_t coordinate : {area.left, area.top, area.right, area.bottom}) {
      // A negative coordinate is stored in two's complement: -1 becomes FF FF FF FF.
      PutLittleEndian32(bytes, static_cast<uint32_t>(coordinate));
    }
  }
  return bytes;
}

}  // namespace

// Exits with 0 on success or help, 2 on a wrong number of arguments and 1 on any other failure.
// All lines are parsed before the output is touched, so a bad line leaves an existing AREA file
// alone.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& textPath = args[0];
  const std::string& areaPath = args[1];

  std::ifstream text(textPath, std::ios::binary);
  if (!text) {
    std::fprintf(stderr, "areatool: cannot open %s\n", textPath.c_str());
    return 1;
  }
  std::vector<Area> areas;
  size_t lineNumber = 0;
  for (std::string line; std::getline(text, line);) {
    ++lineNumber;
    // The file is opened in binary, so a CRLF text keeps its carriage return. It is dropped here
    // because the blank test below looks past spaces and tabs alone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    // A '#' is a comment only as the first thing on a line; after the numbers it counts as a
    // further field and the line is refused.
    if (first == std::string::npos || line[first] == '#') continue;
    try {
      areas.push_back(ParseArea(line));
    } catch (const LineError& error) {
      std::fprintf(stderr, "areatool: %s:%zu: %s\n", textPath.c_str(), lineNumber, error.message.c_str());
      return 1;
    }
  }
  // The loop ends alike at the end of the text and on a read error. The bad bit tells them apart,
  // so a text read halfway is not written as if it were whole.
  if (text.bad()) {
    std::fprintf(stderr, "areatool: cannot read %s\n", textPath.c_str());
    return 1;
  }

  // A text without areas still gives a file, of four bytes holding the count 0.
  const std::vector<uint8_t> bytes = AreaFileBytes(areas);
  if (!platform::WriteFileDurably(areaPath, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "areatool: cannot write %s (error %u)\n", areaPath.c_str(), platform::LastFileError());
    return 1;
  }
  return 0;
}
