// Zeroed memory that costs nothing resident until it is written: whole pages mapped straight from
// the system, which hands out pages of zeros on first touch. For buffers that are made early and
// mostly wait unused, such as every sound channel's ring, where clearing them up front would
// make all of their pages resident at once.
#pragma once
#include <cstddef>
#include <memory>

namespace platform {

struct ZeroPagesRelease {
  size_t bytes = 0;
  void operator()(void* block) const;
};

using ZeroPages = std::unique_ptr<void, ZeroPagesRelease>;

// A block of at least the bytes, zeroed; null when none can be had.
ZeroPages MapZeroPages(size_t bytes);

}  // namespace platform
