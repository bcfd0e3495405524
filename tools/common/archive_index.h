// Reads an archive's index (the layout is in frame/archive_file.h) without the engine's archive
// object: the tools list and check members of archives they did not write themselves.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct ArchiveIndexEntry {
  std::string name;  // Shift-JIS bytes, as stored (upper-cased by the writer)
  uint32_t storedSize = 0;
  uint32_t expandedSize = 0;
  uint32_t offset = 0;
};

// Thrown for an archive that cannot be opened or whose header or index is damaged; the message
// names the archive.
class ArchiveIndexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The index in its own order (the engine keeps it sorted by name), checked as the engine checks it.
std::vector<ArchiveIndexEntry> ReadArchiveIndex(const std::string& hostPath);
