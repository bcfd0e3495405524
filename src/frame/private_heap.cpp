#include "frame/private_heap.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>

#include "platform/critical_section.h"

namespace {

// Each block carries its size in front of it, as the pool needs it back when the block is freed.
constexpr size_t kHeaderSize = alignof(std::max_align_t);

struct PrivateHeap {
  CCriticalSection lock;
  std::unique_ptr<std::pmr::unsynchronized_pool_resource> pool;
  size_t liveBlocks = 0;
};

PrivateHeap& Heap() {
  static PrivateHeap heap;
  return heap;
}

}  // namespace

void* PrivateHeapAlloc(size_t size) {
  PrivateHeap& heap = Heap();
  CSectionLock lock(heap.lock);
  if (size > SIZE_MAX - kHeaderSize) return nullptr;
  try {
    if (!heap.pool) heap.pool = std::make_unique<std::pmr::unsynchronized_pool_resource>();
    auto* raw = static_cast<unsigned char*>(heap.pool->allocate(size + kHeaderSize, kHeaderSize));
    *reinterpret_cast<size_t*>(raw) = size;
    ++heap.liveBlocks;
    return raw + kHeaderSize;
  } catch (const std::bad_alloc&) {
    if (heap.liveBlocks == 0) heap.pool.reset();
    return nullptr;
  }
}

void PrivateHeapFree(void* block) {
  if (!block) return;
  PrivateHeap& heap = Heap();
  CSectionLock lock(heap.lock);
  unsigned char* raw = static_cast<unsigned char*>(block) - kHeaderSize;
  heap.pool->deallocate(raw, *reinterpret_cast<size_t*>(raw) + kHeaderSize, kHeaderSize);
  // The last block gone: the heap goes too, and the next allocation makes a new one.
  if (--heap.liveBlocks == 0) heap.pool.reset();
}

size_t PrivateHeapLiveBlocks() {
  PrivateHeap& heap = Heap();
  CSectionLock lock(heap.lock);
  return heap.liveBlocks;
}
