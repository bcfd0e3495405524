#include "platform/large_blocks.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/address_sanitizer.h"

using namespace platform;

namespace {

constexpr size_t kScreen = 1280 * 720 * 4;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

bool AllZero(const void* block, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(block);
  for (size_t i = 0; i < bytes; i += 4093) {
    if (p[i] != 0) return false;
  }
  return p[bytes - 1] == 0;
}

TEST(LargeBlocks, BlocksOfEverySizeComeZeroedAndWritable) {
  for (size_t bytes : {size_t{1}, size_t{4096}, size_t{1} << 20, kScreen, size_t{2} << 20}) {
    SCOPED_TRACE(bytes);
    void* block = AllocateZeroed(bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    if (bytes >= kHugePage) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u) << "on a huge page";
    } else if (bytes >= (size_t{1} << 20)) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u) << "on pages of its own";
    }
    EXPECT_TRUE(AllZero(block, bytes));
    std::memset(block, 0xA5, bytes);
    FreeZeroed(block);
  }
  FreeZeroed(nullptr);
  EXPECT_EQ(AllocateZeroed(SIZE_MAX - 4096), nullptr);
}

// A full-screen picture spans one huge page and part of a second: that part takes small pages, so
// the picture written whole holds its own pages and not the rest of the second huge page.
TEST(LargeBlocks, APictureHoldsNoMemoryPastItsLastPage) {
  constexpr size_t kPage = 4096;
  constexpr size_t kOdd = kScreen + 100;  // not a whole number of pages either
  auto* block = static_cast<uint8_t*>(AllocateZeroed(kOdd));
  ASSERT_NE(block, nullptr);
  std::memset(block, 0x3C, kOdd);
  const size_t pages = (kOdd + kPage - 1) / kPage;
  std::vector<unsigned char> resident(pages + 1);
  ASSERT_EQ(mincore(block, pages * kPage, resident.data()), 0);
  for (size_t i = 0; i < pages; ++i) ASSERT_EQ(resident[i] & 1, 1) << "page " << i << " of the written picture";
  // Past the last page: not the block's (unmapped), or at least not in memory on its behalf.
  const int past = mincore(block + pages * kPage, kPage, &resident[pages]);
  EXPECT_TRUE(past != 0 || (resident[pages] & 1) == 0) << "the page after the picture is in memory";
  FreeZeroed(block);
}

// Once glibc has seen a large block freed it would serve the next ones from its heap, where a
// freed block stays resident; kept apart, a freed picture-sized block leaves the process.
TEST(LargeBlocks, PictureSizedHeapBlocksGoBackToTheSystemWhenFreed) {
#ifdef VORLENT_TEST_ASAN
  GTEST_SKIP() << "the address sanitizer's allocator stands in for glibc's and holds freed blocks back";
#endif
  KeepLargeHeapBlocksApart();
  void* large = std::malloc(size_t{8} << 20);
  ASSERT_NE(large, nullptr);
  std::memset(large, 1, size_t{8} << 20);
  std::free(large);
  auto* picture = static_cast<uint8_t*>(std::malloc(kScreen));
  ASSERT_NE(picture, nullptr);
  std::memset(picture, 1, kScreen);
  void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(picture + kScreen / 2) & ~uintptr_t{4095});
  std::free(picture);
  unsigned char resident = 0;
  EXPECT_NE(mincore(page, 4096, &resident), 0) << "the freed picture's pages are no longer mapped";
}

// A picture freed at a scene change serves the next one of its size: the pages are already in
// memory (no fault, no kernel clearing), and the block comes cleared of the old picture.
TEST(LargeBlocks, AFreedBlockIsReusedClearedWithItsPagesInMemory) {
  constexpr size_t kPage = 4096;
  auto* first = static_cast<uint8_t*>(AllocateZeroed(kScreen));
  ASSERT_NE(first, nullptr);
  std::memset(first, 0x5A, kScreen);
  FreeZeroed(first);

  auto* next = static_cast<uint8_t*>(AllocateZeroed(kScreen));
  ASSERT_NE(next, nullptr);
  std::vector<unsigned char> resident((kScreen + kPage - 1) / kPage);
  ASSERT_EQ(mincore(next, kScreen, resident.data()), 0);
  size_t inMemory = 0;
  for (unsigned char page : resident) inMemory += page & 1;
  EXPECT_EQ(inMemory, resident.size()) << "the freed block's pages serve the new one";
  size_t stale = 0;
  for (size_t i = 0; i < kScreen; ++i) stale += next[i] != 0;
  EXPECT_EQ(stale, 0u) << "no byte of the old picture shows";

  // Blocks of another length, and more blocks than are kept, still come zeroed.
  std::vector<uint8_t*> many;
  for (int i = 0; i < 40; ++i) {
    auto* block = static_cast<uint8_t*>(AllocateZeroed(kScreen * 2));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, kScreen * 2));
    std::memset(block, 0xC3, kScreen * 2);
    many.push_back(block);
  }
  for (uint8_t* block : many) FreeZeroed(block);
  for (int i = 0; i < 40; ++i) {
    auto* block = static_cast<uint8_t*>(AllocateZeroed(kScreen * 2));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, kScreen * 2));
    many[static_cast<size_t>(i)] = block;
  }
  for (uint8_t* block : many) FreeZeroed(block);
  FreeZeroed(next);
}

// SDL's surfaces and their reallocations go through the engine's rule once routed; what SDL
// allocated before keeps working and is freed by SDL's own allocator.
TEST(LargeBlocks, SdlAllocatesThroughTheRuleAfterRouting) {
  void* before = SDL_malloc(kScreen);
  ASSERT_NE(before, nullptr);
  std::memset(before, 1, kScreen);
  RouteSdlAllocations();
  RouteSdlAllocations();  // a second call keeps the first routing

  uint8_t* grown = static_cast<uint8_t*>(SDL_realloc(before, kScreen + 4096));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown[kScreen - 1], 1);
  SDL_free(grown);

  auto* picture = static_cast<uint8_t*>(SDL_calloc(720, 1280 * 4));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(picture) % kHugePage, 0u) << "SDL's picture is one of the engine's blocks";
  EXPECT_TRUE(AllZero(picture, kScreen));
  for (size_t i = 0; i < kScreen; ++i) picture[i] = static_cast<uint8_t>(i % 251);
  auto* moved = static_cast<uint8_t*>(SDL_realloc(picture, 3 * kScreen));
  ASSERT_NE(moved, nullptr);
  bool kept = true;
  for (size_t i = 0; i < kScreen; ++i) kept = kept && moved[i] == static_cast<uint8_t>(i % 251);
  EXPECT_TRUE(kept) << "growing keeps the pixels";
  EXPECT_EQ(SDL_realloc(moved, kScreen), moved) << "shrinking keeps the block";
  SDL_free(moved);

  char* small = static_cast<char*>(SDL_malloc(16));
  ASSERT_NE(small, nullptr);
  std::strcpy(small, "fifteen letters");
  small = static_cast<char*>(SDL_realloc(small, 64));
  ASSERT_NE(small, nullptr);
  EXPECT_STREQ(small, "fifteen letters");
  SDL_free(small);
  SDL_free(nullptr);
  EXPECT_EQ(SDL_calloc(SIZE_MAX / 2, 4), nullptr);

  // A surface of the software renderer's size, as SDL makes the window's and its textures'.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  EXPECT_LT(reinterpret_cast<uintptr_t>(surface->pixels) % kHugePage, 4096u) << "its pixels lie in one of the blocks";
  EXPECT_TRUE(AllZero(surface->pixels, kScreen));
  SDL_FillRect(surface, nullptr, 0xFF102030);
  EXPECT_EQ(static_cast<uint32_t*>(surface->pixels)[1280 * 720 - 1], 0xFF102030u);
  SDL_FreeSurface(surface);
}

}  // namespace
