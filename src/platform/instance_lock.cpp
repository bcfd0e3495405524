#include "platform/instance_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>

namespace platform {

namespace {

std::string LockPath(const std::string& hostFolder, const std::string& fileName) {
  std::string path = hostFolder;
  if (path.empty() || path.back() != '/') path += '/';
  return path + fileName;
}

}  // namespace

InstanceLock::Result InstanceLock::Acquire(const std::string& hostFolder, const std::string& fileName) {
  Release();
  if (!MakeFolders(hostFolder)) return Result::kFailed;
  // A file open for writing holds an exclusive lock that is never waited for (see
  // file_system.h): another copy that has it open makes this a sharing violation. The file is
  // emptied only once the lock is this process's.
  const FileHandle handle = OpenFileForWrite(LockPath(hostFolder, fileName), Disposition::CreateAlways);
  if (handle == 0) return LastFileError() == kErrorSharingViolation ? Result::kTaken : Result::kFailed;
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

void InstanceLock::Release() {
  if (handle_ == 0) return;
  CloseFile(handle_);  // closing drops the lock; the file stays for the next run
  handle_ = 0;
}

}  // namespace platform
