/*
 * Chooses a reader by what the path is: a folder is listed, a name ending in ".arc" is read as an
 * archive index, and anything else as a text list. The folder test comes first, so a folder named
 * "x.arc" is listed.
 */
#include "mesasm/member_list.h"

#include <filesystem>
#include <fstream>

#include "common/archive_index.h"
#include "platform/text_codec.h"

namespace mesasm {

std::optional<std::set<std::string>> ReadMemberNames(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  std::set<std::string> names;
  std::error_code failed;
  if (fs::is_directory(path, failed)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(path, failed)) {
      if (entry.is_regular_file(failed)) names.insert(entry.path().filename().string());
    }
    if (failed) {
      *error = "cannot list " + path + ": " + failed.message();
      return std::nullopt;
    }
    return names;
  }
  if (path.ends_with(".arc")) {
    try {
      for (const ArchiveIndexEntry& entry : ReadArchiveIndex(path)) {
        const std::optional<std::string> name = platform::Cp932ToUtf8(entry.name);
        // A name that cannot be converted is kept in its original bytes instead of being dropped.
        names.insert(name ? *name : entry.name);
      }
    } catch (const ArchiveIndexError& failure) {
      *error = failure.what();
      return std::nullopt;
    }
    return names;
  }
  std::ifstream list(path);
  if (!list) {
    *error = "cannot open " + path;
    return std::nullopt;
  }
  // Trailing blanks and the '\r' of Windows line endings are cut; leading blanks stay part of the
  // name.
  for (std::string line; std::getline(list, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) names.insert(line);
  }
  return names;
}

}  // namespace mesasm
