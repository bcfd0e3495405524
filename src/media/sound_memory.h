// Memory of the sound players.
//
// CMemBase: every playback object comes from one small heap of its own, made with the first
// object and dropped with the last, so an engine without live sounds holds none of it.
//
// The work area: one address range reserved when the sound device starts (16 MiB plus two
// seconds of 44.1 kHz stereo), from which each player commits its staging memory like a stack.
// Commits are charged in 64 KiB units; closing a player gives back exactly what its commit
// charged, so the remaining count returns to where it was.
#pragma once
#include <cstddef>
#include <cstdint>

class CMemBase {
 public:
  CMemBase() = default;
  CMemBase(const CMemBase&) = delete;
  CMemBase& operator=(const CMemBase&) = delete;
  virtual ~CMemBase() = default;

  // Blocks come zero-filled. A failed allocation gives null, and the new-expression then yields
  // null without running a constructor (the allocation function does not throw).
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  // What the heap looks like now: whether it exists, its live blocks, and how many heaps have
  // been made since the process started (a new one after each time the last block went).
  static bool HeapExists();
  static uint32_t LiveBlocks();
  static uint32_t HeapsCreated();
};

constexpr uint32_t kSoundWorkAreaBytes = 17130016;  // 16 MiB + 352,800 bytes
constexpr uint32_t kSoundWorkUnit = 0x10000;

// Reserves the work area (nothing committed) and sets the remaining count to the whole area.
// False when the address range cannot be had. Keeps an existing area as it is.
bool ReserveSoundWorkArea();
// Unmaps the whole area; base and remaining go to 0.
void ReleaseSoundWorkArea();

// The charge of a commit of n bytes: n rounded down to 64 KiB, plus 64 KiB.
constexpr uint32_t SoundWorkCharge(uint32_t bytes) {
  return static_cast<uint32_t>((uint64_t{bytes} + kSoundWorkUnit) & ~uint64_t{kSoundWorkUnit - 1});
}

// Commits the next n bytes of the area (readable and writable, zero-filled) and takes the
// charge from the remaining count; *charged receives what was taken. Null when the area is
// missing, n is 0 or the bytes lie beyond the area. A charge above the remaining count shows
// "Sound Buffer Memory out", takes the count to 0 and still succeeds.
void* AllocSoundWorkMemory(uint32_t bytes, uint32_t* charged = nullptr);
// Decommits a piece and gives back what its commit charged.
void FreeSoundWorkMemory(void* address, uint32_t bytes, uint32_t charged);

uint32_t GetSoundWorkRemaining();
uint8_t* GetSoundWorkBase();
