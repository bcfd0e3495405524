/*
 * Hands out anonymous private pages in a unique_ptr whose deleter keeps the length munmap needs.
 */
#include "platform/zero_pages.h"

#include <sys/mman.h>

namespace platform {

void ZeroPagesRelease::operator()(void* block) const {
  if (block) munmap(block, bytes);
}

ZeroPages MapZeroPages(size_t bytes) {
  // mmap refuses a length of 0, so one byte is asked for.
  const size_t length = bytes == 0 ? 1 : bytes;
  void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return ZeroPages(nullptr, ZeroPagesRelease{});
  return ZeroPages(block, ZeroPagesRelease{length});
}

}  // namespace platform
