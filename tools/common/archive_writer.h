// Writes archives in the layout the engine's CArchiveFile reads (frame/archive_file.h): an index
// of upper-cased, scrambled member names and the members in the order given.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct ArchiveMember {
  std::string name;  // Shift-JIS bytes; upper-cased when written
  std::vector<uint8_t> bytes;
};

// Thrown for a member that cannot be written: a name that is empty, longer than 255 bytes, holds a
// NUL byte or repeats an earlier name once upper-cased; an archive past the 4 GiB its offsets reach.
class ArchiveWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole archive. With compress every member is stored LZSS-compressed and the index keeps its
// size before compression; without, the expanded-size field repeats the stored size.
std::vector<uint8_t> BuildArchive(const std::vector<ArchiveMember>& members, bool compress);

// BuildArchive written whole to a host path, replacing any file there only once it is complete.
void WriteArchive(const std::string& hostPath, const std::vector<ArchiveMember>& members, bool compress);

// Upper-cases ASCII letters byte by byte, as the engine does to the names it looks up.
std::string ArchiveMemberName(const std::string& name);
