// Memory for pictures of a screen's size: the engine's texture layers and the surfaces SDL's
// software renderer makes (the window's, the back buffer, every texture). Each such block gets
// a mapping of its own, aligned to and advised onto huge pages where the system has them, so that
// first touching a full-screen picture costs a couple of faults rather than one per 4 KiB page
// (a block smaller than a huge page takes small pages, and so does the part of a larger one past
// its last whole huge page: neither holds more memory than it asks for).
// Freed blocks stay mapped for a while and serve the next block of the same length, cleared.
#pragma once
#include <cstddef>

namespace platform {

// Zeroed memory of the size, or null. Small blocks come from calloc.
void* AllocateZeroed(size_t bytes);
// Frees a block of AllocateZeroed (null is ignored).
void FreeZeroed(void* block);

// From now on malloc also gives every block of a picture's size a mapping of its own, cleared by
// the system and returned to it when freed, however large the blocks freed before.
void KeepLargeHeapBlocksApart();

// From now on SDL allocates through the same rule; blocks it made before are still freed by its
// own allocator. Once per process; later calls do nothing.
void RouteSdlAllocations();

}  // namespace platform
