#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

bool InstanceLock::Acquire(const std::string& name) {
  Release();
  const std::string file = "/" + name + "-" + std::to_string(::getuid()) + ".lock";
  // The session's runtime folder, else the shared temporary folder (the runtime folder may be
  // unset or missing outside a desktop session).
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  int fd = runtime && runtime[0] == '/' ? ::open((runtime + file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
  if (fd < 0) fd = ::open(("/tmp" + file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing drops the lock; the file stays for the next run
  fd_ = -1;
}

}  // namespace platform
