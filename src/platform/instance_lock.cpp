#include "platform/instance_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// FNV-1a, 64 bits: the same text gives the same name in every build of the program.
uint64_t NameHash(const std::string& text) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

}  // namespace

InstanceLock::Result InstanceLock::Acquire(const std::string& hostFolder, const std::string& fileName) {
  Release();
  if (!MakeFolders(hostFolder)) return Result::kFailed;
  switch (HoldFolderName(hostFolder, fileName)) {
    case NameHold::kTaken:
      return Result::kTaken;
    case NameHold::kHeld:
    case NameHold::kUnavailable:
      break;
  }
  std::string path = hostFolder;
  if (path.empty() || path.back() != '/') path += '/';
  path += fileName;
  // A file open for writing holds an exclusive lock that is never waited for (see
  // file_system.h): another copy that has it open makes this a sharing violation.
  const FileHandle handle = OpenFileForWrite(path, Disposition::OpenAlways);
  if (handle == 0) {
    const bool taken = LastFileError() == kErrorSharingViolation;
    Release();
    return taken ? Result::kTaken : Result::kFailed;
  }
  handle_ = handle;
  return Result::kHeld;
}

InstanceLock::NameHold InstanceLock::HoldFolderName(const std::string& hostFolder, const std::string& fileName) {
  char real[PATH_MAX];
  if (::realpath(hostFolder.c_str(), real) == nullptr) return NameHold::kUnavailable;
  char name[64];
  const int length = std::snprintf(name, sizeof name, "vorlent-lock-%016" PRIx64,
                                   NameHash(std::string(real) + '/' + fileName));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return NameHold::kUnavailable;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An abstract name: a leading NUL, no file anywhere.
  std::copy(name, name + length, address.sun_path + 1);
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(length));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
    const bool taken = errno == EADDRINUSE;
    ::close(fd);
    return taken ? NameHold::kTaken : NameHold::kUnavailable;
  }
  nameSocket_ = fd;
  return NameHold::kHeld;
}

void InstanceLock::Release() {
  if (handle_ != 0) {
    CloseFile(handle_);  // closing drops the lock; the file stays for the next run
    handle_ = 0;
  }
  if (nameSocket_ >= 0) {
    ::close(nameSocket_);  // the name goes with its last socket
    nameSocket_ = -1;
  }
}

}  // namespace platform
