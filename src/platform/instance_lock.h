// The lock that keeps a second copy of the program from running: a named lock file held with an
// exclusive advisory lock for the life of the process.
#pragma once
#include <string>

namespace platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this process now holds the lock of that name; false when another holds it.
  bool Acquire(const std::string& name);
  void Release();
  bool IsHeld() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
