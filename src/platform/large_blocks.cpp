#include "platform/large_blocks.h"

#include <SDL.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Blocks from here on are pictures (a 640 x 480 screen is 1.2 MB); smaller ones stay in the heap.
constexpr size_t kLargeBlock = size_t{1} << 20;

struct Mappings {
  std::mutex mutex;
  std::unordered_map<void*, size_t> lengths;  // every live block of MapLarge
};

Mappings& TheMappings() {
  static Mappings* mappings = new Mappings;  // never destroyed: SDL may free blocks at exit
  return *mappings;
}

// A zeroed block of whole huge pages starting on a huge-page boundary; null when none.
void* MapLarge(size_t bytes) {
  if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  const size_t length = (bytes + kHugePage - 1) & ~(kHugePage - 1);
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

// Unmaps a block of MapLarge; false when the block is not one.
bool UnmapLarge(void* block) {
  size_t length = 0;
  {
    Mappings& mappings = TheMappings();
    std::lock_guard<std::mutex> lock(mappings.mutex);
    const auto found = mappings.lengths.find(block);
    if (found == mappings.lengths.end()) return false;
    length = found->second;
    mappings.lengths.erase(found);
  }
  munmap(block, length);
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

void* SDLCALL SdlMalloc(size_t size) { return size >= kLargeBlock ? MapLarge(size) : SdlOwn().malloc(size); }

void* SDLCALL SdlCalloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return count * size >= kLargeBlock ? MapLarge(count * size) : SdlOwn().calloc(count, size);
}

void* SDLCALL SdlRealloc(void* block, size_t size) {
  if (!block) return SdlMalloc(size);
  const size_t length = LargeLength(block);
  if (length == 0) return SdlOwn().realloc(block, size);  // SDL's own block stays with SDL's allocator
  if (size <= length) return block;
  void* grown = MapLarge(size);
  if (!grown) return nullptr;
  std::memcpy(grown, block, length);
  UnmapLarge(block);
  return grown;
}

void SDLCALL SdlFree(void* block) {
  if (block && !UnmapLarge(block)) SdlOwn().free(block);
}

}  // namespace

void* AllocateZeroed(size_t bytes) { return bytes >= kLargeBlock ? MapLarge(bytes) : std::calloc(bytes, 1); }

void FreeZeroed(void* block) {
  if (block && !UnmapLarge(block)) std::free(block);
}

void RouteSdlAllocations() {
  SdlAllocator& own = SdlOwn();
  if (own.malloc) return;
  SDL_GetMemoryFunctions(&own.malloc, &own.calloc, &own.realloc, &own.free);
  SDL_SetMemoryFunctions(&SdlMalloc, &SdlCalloc, &SdlRealloc, &SdlFree);
}

}  // namespace platform
