// What the plain SDL programs share: reading a 1280 x 720 picture file and decoding it with the
// engine's .akb decoder (the same format and the same work as the engine's).
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "graphics/akb.h"
#include "graphics/dib.h"

namespace baseline {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

inline bool ReadFile(const char* path, std::vector<uint8_t>* bytes) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  bytes->resize(static_cast<size_t>(status.st_size));
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  close(fd);
  return done == bytes->size();
}

// Reads the picture into `file` and decodes it into `bitmap`, a kWidth x kHeight bitmap already
// made (bottom-up); false, with the reason on standard error after the program's name, when the
// file cannot be read or is no picture of that size.
inline bool LoadScreenPicture(const char* program, const char* path, std::vector<uint8_t>* file, CDIB* bitmap) {
  if (!ReadFile(path, file)) {
    std::fprintf(stderr, "%s: cannot read %s\n", program, path);
    return false;
  }
  CAkb akb(file->data(), file->size());
  if (!akb.IsWellFormed() || akb.GetCanvasWidth() != kWidth || akb.GetCanvasHeight() != kHeight ||
      !akb.Decode(bitmap, 0, 0, nullptr, 0)) {
    std::fprintf(stderr, "%s: %s is not a %d x %d picture\n", program, path, kWidth, kHeight);
    return false;
  }
  return true;
}

}  // namespace baseline
