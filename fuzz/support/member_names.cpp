/*
 * Lets the engine's own archive class parse the index, then copies the names out through a
 * subclass.
 */
#include "support/member_names.h"

#include "frame/archive_file.h"
#include "frame/exceptions.h"

namespace fuzz {

namespace {

class IndexReader final : public CArchiveFile {
 public:
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : index_) names.push_back(name);
    return names;
  }
};

}  // namespace

std::vector<std::string> ArchiveMemberNames(const std::string& enginePath, int compressed) {
  IndexReader archive;
  try {
    // Failure can come as a zero return or as a CExecException; both give an empty list.
    if (!archive.OpenArchive(enginePath, compressed, 0)) return {};
  } catch (const CExecException&) {
    return {};
  }
  return archive.Names();
}

}  // namespace fuzz
