// The member names an archive of the game holds, for the resource check: read from the archive
// itself, from the folder it is packed from, or from a list.
#pragma once
#include <optional>
#include <set>
#include <string>

namespace mesasm {

// A folder: the names of its regular files. A file ending in ".arc": the names in the archive's
// index. Any other file: one name a line (blank lines skipped). Names come back in UTF-8. None,
// with *error set, when the path cannot be read.
std::optional<std::set<std::string>> ReadMemberNames(const std::string& path, std::string* error);

}  // namespace mesasm
