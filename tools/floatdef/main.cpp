// floatdef: writes the definition of a floating sprite, the data-archive member that names its
// picture and says where it floats.
//
//   floatdef OUT x y cx cy picture-name
//
// OUT receives 276 bytes, little-endian: x, y, cx, cy as 32-bit integers, then the picture's name
// in Shift-JIS, ended by a NUL and padded with NULs to 260 bytes.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace {

constexpr size_t kDefinitionBytes = 276;
constexpr size_t kNameBytes = 260;

constexpr const char* kUsage =
    "usage: floatdef OUT x y cx cy picture-name\n"
    "\n"
    "  Writes the floating-sprite definition OUT: the sprite starts at (x, y) and scales about\n"
    "  (cx, cy); picture-name is a picture of the layer archive. The name is stored in Shift-JIS\n"
    "  and must take fewer than 260 bytes there.\n";

std::optional<int32_t> ParseInt32(const std::string& text) {
  int32_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

void PutLittleEndian32(std::vector<uint8_t>& out, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() != 6) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  static const char* const kNames[] = {"x", "y", "cx", "cy"};
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < 4; ++i) {
    const std::optional<int32_t> value = ParseInt32(args[i + 1]);
    if (!value) {
      std::fprintf(stderr, "floatdef: %s '%s' is not a whole number of 32 bits\n", kNames[i], args[i + 1].c_str());
      return 1;
    }
    PutLittleEndian32(bytes, *value);
  }
  const std::optional<std::string> name = platform::Utf8ToCp932(args[5]);
  if (!name) {
    std::fprintf(stderr, "floatdef: the picture name has no Shift-JIS form: %s\n", args[5].c_str());
    return 1;
  }
  if (name->empty() || name->size() >= kNameBytes) {
    std::fprintf(stderr, "floatdef: the picture name takes %zu bytes in Shift-JIS; 1 to %zu fit\n", name->size(),
                 kNameBytes - 1);
    return 1;
  }
  bytes.insert(bytes.end(), name->begin(), name->end());
  bytes.resize(kDefinitionBytes, 0);
  if (!platform::WriteFileDurably(args[0], bytes.data(), bytes.size())) {
    std::fprintf(stderr, "floatdef: cannot write %s (error %u)\n", args[0].c_str(), platform::LastFileError());
    return 1;
  }
  return 0;
}
