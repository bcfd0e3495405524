#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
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

std::string LockPath(const std::string& hostFolder, const std::string& fileName) {
  std::string path = hostFolder;
  if (path.empty() || path.back() != '/') path += '/';
  return path + fileName;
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
  // A file open for writing holds an exclusive lock that is never waited for (see
  // file_system.h): another copy that has it open makes this a sharing violation. The file is
  // emptied only once the lock is this process's.
  const FileHandle handle = OpenFileForWrite(LockPath(hostFolder, fileName), Disposition::CreateAlways);
  if (handle == 0) {
    const bool taken = LastFileError() == kErrorSharingViolation;
    Release();
    return taken ? Result::kTaken : Result::kFailed;
  }
  handle_ = handle;
  // Without its id the lock still keeps a second copy out; that copy only cannot name this one.
  const std::string id = std::to_string(::getpid()) + "\n";
  uint32_t written = 0;
  WriteToFile(handle_, id.data(), static_cast<uint32_t>(id.size()), &written);
  return Result::kHeld;
}

std::optional<int> InstanceLock::HolderOf(const std::string& hostFolder, const std::string& fileName) {
  // A plain read: the file system's own opening is refused while the holder's lock stands.
  const int fd = ::open(LockPath(hostFolder, fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[32];
  const ssize_t size = ::read(fd, text, sizeof text);
  ::close(fd);
  if (size <= 0) return std::nullopt;
  int id = 0;
  const auto [end, error] = std::from_chars(text, text + size, id);
  if (error != std::errc() || end == text || end == text + size || *end != '\n' || id <= 0) return std::nullopt;
  return id;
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
