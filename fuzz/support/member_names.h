// The member names of an archive's index as the engine reads it, so that a target can ask for
// every member of an archive it was given.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace fuzz {

// At most this many members of an input are read: enough to reach every way a member is read,
// few enough that an index of thousands of tiny entries still runs quickly.
constexpr size_t kMaxMembersRead = 16;

// Every name (in name order) of the archive at the engine path, opened as the engine opens it
// (compressed or not); none when it does not open.
std::vector<std::string> ArchiveMemberNames(const std::string& enginePath, int compressed);

}  // namespace fuzz
