/*
 * Maps font files read-only and shares one mapping per path among its holders, with a mutex
 * guarding the lookup table.
 */
#include "platform/mapped_font_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace platform {

MappedFontFile::~MappedFontFile() { munmap(const_cast<void*>(data_), size_); }

std::shared_ptr<const MappedFontFile> MapFontFile(const std::string& path) {
  static std::mutex mutex;
  // Weak pointers leave ownership with the callers: the last holder's release unmaps the file, and
  // the next request maps it anew.
  static std::map<std::string, std::weak_ptr<const MappedFontFile>> mapped;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto shared = mapped[path].lock()) return shared;
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  void* data = MAP_FAILED;
  if (fstat(descriptor, &status) == 0 && status.st_size > 0) {
    data = mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
  }
  // A mapping stays valid after its descriptor is closed.
  close(descriptor);
  if (data == MAP_FAILED) return nullptr;
  auto file = std::make_shared<const MappedFontFile>(data, static_cast<size_t>(status.st_size));
  mapped[path] = file;
  return file;
}

}  // namespace platform
