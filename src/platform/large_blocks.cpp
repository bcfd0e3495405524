#include "platform/large_blocks.h"

#include <SDL.h>
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/zero_pages.h"

namespace platform {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kSmallPage = 4096;
// Blocks from here on are pictures (a 640 x 480 screen is 1.2 MB); smaller ones stay in the heap.
constexpr size_t kLargeBlock = size_t{1} << 20;
// Freed blocks kept mapped, up to this many bytes, for the next block of the same length: a
// scene change frees a screen's pictures and makes the next ones at once, and clearing pages
// already in memory costs far less than the faults and the kernel's clearing of fresh ones.
constexpr size_t kKeptBytes = size_t{48} << 20;

struct KeptBlock {
  void* block;
  size_t length;
};

struct Mappings {
  std::mutex mutex;
  std::unordered_map<void*, size_t> lengths;  // every live block of MapLarge
  std::vector<KeptBlock> kept;                // freed blocks, oldest first
  size_t keptBytes = 0;
};

Mappings& TheMappings() {
  static Mappings* mappings = new Mappings;  // never destroyed: SDL may free blocks at exit
  return *mappings;
}

// A kept block of the length, now live, or null. Its bytes are what its last owner left.
void* TakeKept(size_t length) {
  Mappings& mappings = TheMappings();
  std::lock_guard<std::mutex> lock(mappings.mutex);
  for (auto it = mappings.kept.rbegin(); it != mappings.kept.rend(); ++it) {
    if (it->length != length) continue;
    void* block = it->block;
    mappings.kept.erase(std::next(it).base());
    mappings.keptBytes -= length;
    mappings.lengths[block] = length;
    return block;
  }
  return nullptr;
}

// Fresh pages of the length on a huge-page boundary, or null. Huge pages back the whole huge pages
// the block spans; its last part, shorter than a huge page, takes small pages, for a huge page there
// would hold memory the block never asked for (half a megabyte of a 1280 x 720 picture's four).
void* MapOnHugePages(size_t length) {
  const size_t reserved = length + kHugePage;
  void* raw = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (base + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
  const size_t head = start - base;
  if (head > 0) munmap(raw, head);
  if (reserved - head > length) munmap(reinterpret_cast<void*>(start + length), reserved - head - length);
  void* block = reinterpret_cast<void*>(start);
  madvise(block, length, MADV_HUGEPAGE);  // only advice: without huge pages the block still works
  return block;
}

// A block of whole small pages, its first bytes zeroed when asked, a kept one if there is one of
// its length; null when none. A block of a huge page or more starts on a huge-page boundary; a
// smaller one stays on small pages: a huge page would hold up to twice the memory it asks for.
void* MapLarge(size_t bytes, bool zeroed) {
  if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  const size_t length = (bytes + kSmallPage - 1) & ~(kSmallPage - 1);
  if (void* reused = TakeKept(length)) {
    if (zeroed) std::memset(reused, 0, bytes);
    return reused;
  }
  void* block = bytes >= kHugePage ? MapOnHugePages(length) : MapZeroPages(length).release();
  if (!block) return nullptr;
  Mappings& mappings = TheMappings();
  std::lock_guard<std::mutex> lock(mappings.mutex);
  mappings.lengths[block] = length;
  return block;
}

// The mapping's length when the block is one of MapLarge, else 0.
size_t LargeLength(void* block) {
  Mappings& mappings = TheMappings();
  std::lock_guard<std::mutex> lock(mappings.mutex);
  const auto found = mappings.lengths.find(block);
  return found == mappings.lengths.end() ? 0 : found->second;
}

// Keeps a block of MapLarge for reuse, unmapping the oldest kept ones beyond the bound; false
// when the block is not one.
bool UnmapLarge(void* block) {
  std::vector<KeptBlock> dropped;
  {
    Mappings& mappings = TheMappings();
    std::lock_guard<std::mutex> lock(mappings.mutex);
    const auto found = mappings.lengths.find(block);
    if (found == mappings.lengths.end()) return false;
    const size_t length = found->second;
    mappings.lengths.erase(found);
    mappings.kept.push_back({block, length});
    mappings.keptBytes += length;
    size_t oldest = 0;
    while (mappings.keptBytes > kKeptBytes) {
      dropped.push_back(mappings.kept[oldest]);
      mappings.keptBytes -= mappings.kept[oldest].length;
      ++oldest;
    }
    mappings.kept.erase(mappings.kept.begin(), mappings.kept.begin() + static_cast<ptrdiff_t>(oldest));
  }
  for (const KeptBlock& gone : dropped) munmap(gone.block, gone.length);
  return true;
}

struct SdlAllocator {
  SDL_malloc_func malloc = nullptr;
  SDL_calloc_func calloc = nullptr;
  SDL_realloc_func realloc = nullptr;
  SDL_free_func free = nullptr;
};

SdlAllocator& SdlOwn() {
  static SdlAllocator own;
  return own;
}

void* SDLCALL SdlMalloc(size_t size) { return size >= kLargeBlock ? MapLarge(size, false) : SdlOwn().malloc(size); }

void* SDLCALL SdlCalloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return count * size >= kLargeBlock ? MapLarge(count * size, true) : SdlOwn().calloc(count, size);
}

void* SDLCALL SdlRealloc(void* block, size_t size) {
  if (!block) return SdlMalloc(size);
  const size_t length = LargeLength(block);
  if (length == 0) return SdlOwn().realloc(block, size);  // SDL's own block stays with SDL's allocator
  if (size <= length) return block;
  void* grown = MapLarge(size, false);
  if (!grown) return nullptr;
  std::memcpy(grown, block, length);
  UnmapLarge(block);
  return grown;
}

void SDLCALL SdlFree(void* block) {
  if (block && !UnmapLarge(block)) SdlOwn().free(block);
}

}  // namespace

void* AllocateZeroed(size_t bytes) { return bytes >= kLargeBlock ? MapLarge(bytes, true) : std::calloc(bytes, 1); }

void FreeZeroed(void* block) {
  if (block && !UnmapLarge(block)) std::free(block);
}

void KeepLargeHeapBlocksApart() {
  // glibc maps a block of its own only above a threshold it raises to the size of any such block
  // freed; after the first picture, pictures would come from the heap, where a freed one stays
  // resident and a new one has to be cleared by hand. Fixed at the size of a picture, every
  // picture-sized block is a mapping of its own again, that comes zeroed and goes back whole.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlock));
}

void RouteSdlAllocations() {
  SdlAllocator& own = SdlOwn();
  if (own.malloc) return;
  SDL_GetMemoryFunctions(&own.malloc, &own.calloc, &own.realloc, &own.free);
  SDL_SetMemoryFunctions(&SdlMalloc, &SdlCalloc, &SdlRealloc, &SdlFree);
}

}  // namespace platform
