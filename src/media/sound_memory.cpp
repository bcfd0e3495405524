#include "media/sound_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "frame/win_app.h"
#include "platform/critical_section.h"

namespace {

// The players' heap: the process allocator, with the heap's life kept as a count of its live
// blocks so that its creation and destruction stay where the players expect them.
struct PlayerHeap {
  CCriticalSection lock;
  bool exists = false;
  uint32_t liveBlocks = 0;
  uint32_t created = 0;
};

// Never destroyed: a player may close after the statics' destructors have run (an exit() while
// the display goes away), and must still find its heap and lock alive.
PlayerHeap& Heap() {
  static PlayerHeap* const heap = new PlayerHeap;
  return *heap;
}

// The work area. Players are created and closed on the main thread, but the count is kept under
// a lock all the same: a stray commit from another thread must not tear it.
struct WorkArea {
  std::mutex lock;
  uint8_t* base = nullptr;
  size_t mappedBytes = 0;
  uint32_t remaining = 0;
  // The live pieces: offset -> bytes they span. Pieces given back out of order leave gaps.
  std::map<uint32_t, uint32_t> pieces;
};

WorkArea& Area() {
  static WorkArea* const area = new WorkArea;
  return *area;
}

size_t PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

size_t RoundUpToPage(size_t bytes) { return (bytes + PageSize() - 1) & ~(PageSize() - 1); }

}  // namespace

void* CMemBase::operator new(size_t size) noexcept {
  PlayerHeap& heap = Heap();
  {
    CSectionLock lock(heap.lock);
    if (!heap.exists) {
      heap.exists = true;
      ++heap.created;
    }
  }
  void* block = std::calloc(1, size == 0 ? 1 : size);
  CSectionLock lock(heap.lock);
  if (block) ++heap.liveBlocks;
  return block;
}

void CMemBase::operator delete(void* block) noexcept {
  if (!block) return;
  PlayerHeap& heap = Heap();
  CSectionLock lock(heap.lock);
  std::free(block);
  // The last block gone: the heap goes too, and the next object makes a fresh one.
  if (--heap.liveBlocks == 0) heap.exists = false;
}

bool CMemBase::HeapExists() {
  CSectionLock lock(Heap().lock);
  return Heap().exists;
}

uint32_t CMemBase::LiveBlocks() {
  CSectionLock lock(Heap().lock);
  return Heap().liveBlocks;
}

uint32_t CMemBase::HeapsCreated() {
  CSectionLock lock(Heap().lock);
  return Heap().created;
}

bool ReserveSoundWorkArea() {
  WorkArea& area = Area();
  std::lock_guard<std::mutex> lock(area.lock);
  if (area.base) return true;
  // The whole pages that hold the area, so that the page-granular protection of a commit at its
  // very end stays inside the mapping.
  const size_t bytes = RoundUpToPage(kSoundWorkAreaBytes);
  void* base = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) return false;
  area.base = static_cast<uint8_t*>(base);
  area.mappedBytes = bytes;
  area.remaining = kSoundWorkAreaBytes;
  return true;
}

void ReleaseSoundWorkArea() {
  WorkArea& area = Area();
  std::lock_guard<std::mutex> lock(area.lock);
  if (area.base) munmap(area.base, area.mappedBytes);
  area.base = nullptr;
  area.mappedBytes = 0;
  area.remaining = 0;
  area.pieces.clear();
}

void* AllocSoundWorkMemory(uint32_t bytes, uint32_t* charged) {
  if (charged) *charged = 0;
  WorkArea& area = Area();
  bool overCharged = false;
  void* address = nullptr;
  {
    std::lock_guard<std::mutex> lock(area.lock);
    if (!area.base || bytes == 0) return nullptr;
    // The count decides whether a commit may be made; the place is the first gap that holds it.
    // Given back in reverse order, pieces follow one another exactly as the count says; given
    // back in any other order, a new piece still never lands on a live one.
    if (bytes > area.remaining) return nullptr;
    const uint32_t span = std::max<uint32_t>(SoundWorkCharge(bytes), static_cast<uint32_t>(RoundUpToPage(bytes)));
    uint32_t offset = 0;
    for (const auto& [start, length] : area.pieces) {
      if (start - offset >= span) break;
      offset = start + length;
    }
    if (offset > kSoundWorkAreaBytes || RoundUpToPage(bytes) > kSoundWorkAreaBytes - offset) return nullptr;
    uint8_t* piece = area.base + offset;
    if (mprotect(piece, RoundUpToPage(bytes), PROT_READ | PROT_WRITE) != 0) return nullptr;
    address = piece;
    area.pieces[offset] = std::min<uint32_t>(span, kSoundWorkAreaBytes - offset);
    const uint32_t charge = SoundWorkCharge(bytes);
    overCharged = area.remaining < charge;
    const uint32_t taken = overCharged ? area.remaining : charge;
    area.remaining -= taken;
    if (charged) *charged = taken;
  }
  // Shown after the area's lock is let go: the box may wait for the player.
  if (overCharged) ShowAppError("Sound Buffer Memory out", 0);
  return address;
}

void FreeSoundWorkMemory(void* address, uint32_t bytes, uint32_t charged) {
  if (!address) return;
  WorkArea& area = Area();
  std::lock_guard<std::mutex> lock(area.lock);
  if (!area.base) return;
  const size_t length = RoundUpToPage(bytes);
  // Decommitted pages read back as zeros when they are committed again.
  madvise(address, length, MADV_DONTNEED);
  mprotect(address, length, PROT_NONE);
  area.pieces.erase(static_cast<uint32_t>(static_cast<uint8_t*>(address) - area.base));
  // Gives back what the commit took, not the byte count, so that the count balances.
  area.remaining = charged > kSoundWorkAreaBytes - area.remaining ? kSoundWorkAreaBytes : area.remaining + charged;
}

uint32_t GetSoundWorkRemaining() {
  std::lock_guard<std::mutex> lock(Area().lock);
  return Area().remaining;
}

uint8_t* GetSoundWorkBase() {
  std::lock_guard<std::mutex> lock(Area().lock);
  return Area().base;
}
