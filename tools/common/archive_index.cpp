/*
 * Loads the whole index into memory, then walks it entry by entry. The index size is
 * little-endian, the numbers in the entries big-endian. Damage found on the way throws, so no
 * partial list is returned.
 */
#include "archive_index.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

std::vector<ArchiveIndexEntry> ReadArchiveIndex(const std::string& archive) {
  std::error_code error;
  std::ifstream in(archive, std::ios::binary);
  if (!fs::is_regular_file(archive, error) || !in) throw ArchiveIndexError("cannot open " + archive);
  in.seekg(0, std::ios::end);
  const uint64_t fileSize = static_cast<uint64_t>(in.tellg());
  in.seekg(0);
  uint8_t head[4] = {};
  if (!in.read(reinterpret_cast<char*>(head), 4)) throw ArchiveIndexError(archive + ": no archive header");
  const uint32_t indexSize = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
  // Four bytes were read, so fileSize - 4 cannot wrap; checking here bounds the allocation below
  // by the file's size.
  if (indexSize > fileSize - 4)
    throw ArchiveIndexError(archive + ": index size " + std::to_string(indexSize) + " exceeds the file");
  std::vector<uint8_t> index(indexSize);
  if (!in.read(reinterpret_cast<char*>(index.data()), indexSize))
    throw ArchiveIndexError(archive + ": cannot read the index");

  const auto big32 = [](const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
  };
  std::vector<ArchiveIndexEntry> entries;
  for (uint32_t at = 0; at < indexSize;) {
    const uint32_t length = index[at];
    if (indexSize - at < 13 + length)
      throw ArchiveIndexError(archive + ": index entry at " + std::to_string(at) + " runs past the index");
    std::string name;
    for (uint32_t k = 0; k < length; ++k) {
      // Each byte is stored reduced by the count of name bytes left: with length 3, 3E 40 42
      // becomes 41 42 43, "ABC".
      const char byte = static_cast<char>(index[at + 1 + k] + (length - k));
      // A zero ends the name early, but the walk still advances by the full stored length.
      if (byte == '\0') break;
      name.push_back(byte);
    }
    const uint8_t* fields = index.data() + at + 1 + length;
    entries.push_back({name, big32(fields), big32(fields + 4), big32(fields + 8)});
    at += 13 + length;
  }
  return entries;
}
