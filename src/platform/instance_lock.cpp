#include "platform/instance_lock.h"

namespace platform {

InstanceLock::Result InstanceLock::Acquire(const std::string& hostFolder, const std::string& fileName) {
  Release();
  if (!MakeFolders(hostFolder)) return Result::kFailed;
  std::string path = hostFolder;
  if (path.empty() || path.back() != '/') path += '/';
  path += fileName;
  // A file open for writing holds an exclusive lock that is never waited for (see
  // file_system.h): another copy that has it open makes this a sharing violation.
  const FileHandle handle = OpenFileForWrite(path, Disposition::OpenAlways);
  if (handle == 0) return LastFileError() == kErrorSharingViolation ? Result::kTaken : Result::kFailed;
  handle_ = handle;
  return Result::kHeld;
}

void InstanceLock::Release() {
  if (handle_ == 0) return;
  CloseFile(handle_);  // closing drops the lock; the file stays for the next run
  handle_ = 0;
}

}  // namespace platform
