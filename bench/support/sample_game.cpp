#include "sample_game.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "frame/archive_file.h"
#include "frame/exceptions.h"

namespace bench {

std::string DemoProgram() { return VORLENT_DEMO_DIR "/vorlent"; }

std::vector<uint8_t> LayerMember(const std::string& name, std::string* error) {
  const std::string archivePath = VORLENT_DEMO_DIR "/layer.arc";
  try {
    CArchiveFile archive;
    if (!archive.OpenArchive(archivePath, 0, 0) || !archive.Open(name)) {
      *error = "no member " + name + " in " + archivePath + " (build the demo target)";
      return {};
    }
    std::vector<uint8_t> bytes(archive.GetSize());
    archive.ReadEntry(bytes.data());
    return bytes;
  } catch (const CString&) {
  } catch (const CExecException&) {
  }
  *error = "cannot read " + name + " from " + archivePath;
  return {};
}

MemberFile::MemberFile(const std::string& member) {
  bytes_ = LayerMember(member, &error_);
  if (!error_.empty()) return;
  char pattern[] = "/tmp/vorlent-bench-picture-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) {
    error_ = "no temporary file";
    return;
  }
  path_ = pattern;
  const bool written = write(fd, bytes_.data(), bytes_.size()) == static_cast<ssize_t>(bytes_.size());
  close(fd);
  if (!written) error_ = "cannot write " + path_;
}

MemberFile::~MemberFile() {
  if (!path_.empty()) std::remove(path_.c_str());
}

}  // namespace bench
