// The small heap the sound stream objects are allocated from. It comes into being with the first
// allocation and goes away when its last live block is freed, so an idle program holds nothing.
#pragma once
#include <cstddef>

// A block of at least size bytes, or null when none can be had.
void* PrivateHeapAlloc(size_t size);
// Returns a block from PrivateHeapAlloc; null is ignored.
void PrivateHeapFree(void* block);

// Blocks allocated and not yet freed: the heap exists while this is above 0.
size_t PrivateHeapLiveBlocks();
