/*
 * Checks that the live-block count follows allocations and frees, with a zero-byte request counted
 * as a block and a null free changing nothing.
 */
#include "frame/private_heap.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PrivateHeap, CountsLiveBlocksAndStartsAgainAfterTheLast) {
  // The second pass allocates after the count has reached zero.
  for (int life = 0; life < 2; ++life) {
    void* first = PrivateHeapAlloc(100);
    void* second = PrivateHeapAlloc(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(PrivateHeapLiveBlocks(), 2u);
    std::memset(first, 0x5A, 100);
    PrivateHeapFree(first);
    EXPECT_EQ(PrivateHeapLiveBlocks(), 1u);
    PrivateHeapFree(nullptr);
    PrivateHeapFree(second);
    EXPECT_EQ(PrivateHeapLiveBlocks(), 0u);  // the heap is gone; the next allocation makes a new one
  }
}
