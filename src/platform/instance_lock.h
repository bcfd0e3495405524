// The lock that keeps two copies of the program off one save folder: a lock file inside that
// folder, held open with an exclusive advisory lock for the life of the process. It lies in the
// folder it guards, so copies started with other session or runtime folders still meet it. The
// holder writes its process id into the file, so that a second copy can tell which copy runs.
// The folder can be deleted under a running copy, and its lock file with it: the copy also holds
// a name of the folder's own (an abstract local socket named after the folder's real path), which
// lives as long as the process, so a copy started on the folder made again meets that instead.
#pragma once
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace platform {

class InstanceLock {
 public:
  enum class Result {
    kHeld,    // this process holds the lock now
    kTaken,   // another process holds it
    kFailed,  // the folder or the lock file could not be made or opened (LastFileError says why)
  };

  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the folder's name and the lock file of that name in the folder, making the folder (and
  // its parents) and the file when they are missing. Where the host gives no such names, the
  // lock file alone keeps other copies out.
  Result Acquire(const std::string& hostFolder, const std::string& fileName);
  void Release();
  bool IsHeld() const { return handle_ != 0; }

  // The process id the holder of that lock file wrote, read without waiting for its lock; nullopt
  // when the file holds none. Meaningful while Acquire answers kTaken (a file left by a copy that
  // ended names a process that is gone).
  static std::optional<int> HolderOf(const std::string& hostFolder, const std::string& fileName);

 private:
  enum class NameHold { kHeld, kTaken, kUnavailable };
  NameHold HoldFolderName(const std::string& hostFolder, const std::string& fileName);

  FileHandle handle_ = 0;
  int nameSocket_ = -1;
};

}  // namespace platform
