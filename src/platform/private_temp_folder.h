// A folder of the user's temporary folder that only this user can enter, made with a fresh name
// and removed with everything in it when the object goes: files that must not be swapped or read
// by others while the program uses them.
#pragma once
#include <string>

namespace platform {

class PrivateTempFolder {
 public:
  PrivateTempFolder();  // Path() is empty when the folder could not be made
  ~PrivateTempFolder();
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace platform
