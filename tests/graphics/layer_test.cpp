// The multiply table and the memory bitmaps: their addressing, creation and drawing context.
#include "graphics/layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "frame/exceptions.h"
#include "graphics/dib.h"
#include "layer_test_layers.h"
#include "support/test_support.h"

namespace {

// Checks the blend table and the pixel layout that blitters rely on in three layer classes. CDIB
// keeps its rows bottom-up, so its pitch is negative; CDIBDC keeps them the same way and adds a
// drawing context onto the same pixels; TopDownLayer has padded rows in reading order. For the two
// memory bitmaps Create makes the pixels, Resize replaces them and stores the size, and Release
// leaves null bits. Each test builds its own layers, so no state passes between them.
TEST(MultiplyTable, HoldsTheTruncatedProductOfEveryPair) {
  CDIB layer;
  const uint8_t* table = layer.GetBlendTable();
  ASSERT_EQ(table, ILayer::MultiplyTable());
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t b = 0; b < 256; ++b) ASSERT_EQ(table[a * 256 + b], a * b / 255) << a << " " << b;
  }
  struct Edge {
    uint32_t a, b, product;
  };
  // Pairs at the ends of the range, where rounding would show: 254 * 254 = 64516, and 64516 / 255
  // truncates to 253, while 1 * 254 / 255 truncates to 0.
  for (const Edge& edge : {Edge{255, 255, 255}, Edge{128, 255, 128}, Edge{1, 254, 0}, Edge{254, 254, 253},
                           Edge{0, 255, 0}, Edge{255, 7, 7}}) {
    EXPECT_EQ(table[edge.a * 256 + edge.b], edge.product) << edge.a << " x " << edge.b;
  }
}

TEST(Dib, TwoByTwoIsStoredBottomUpAndZeroed) {
  CDIB dib;
  dib.Create(2, 2);
  EXPECT_EQ(dib.GetType(), 0);
  EXPECT_EQ(dib.GetStride(), 8);
  // The offset is (height - 1 - y) * stride + x * 4. With 8 bytes a row, (0, 0) lies at 1 * 8 + 0
  // = 8 and (1, 1) at 0 * 8 + 4 = 4, so adding the pitch of -8 moves one row down the picture.
  EXPECT_EQ(dib.GetOffset(0, 0), 8);
  EXPECT_EQ(dib.GetOffset(1, 0), 12);
  EXPECT_EQ(dib.GetOffset(0, 1), 0);
  EXPECT_EQ(dib.GetOffset(1, 1), 4);
  EXPECT_EQ(dib.GetPitch(), -8);
  EXPECT_EQ(dib.GetPixelAddress(1, 0), dib.GetBits() + 12);
  ASSERT_NE(dib.GetBits(), nullptr);
  const uint8_t zeros[16] = {};
  EXPECT_EQ(std::memcmp(dib.GetBits(), zeros, 16), 0);
  EXPECT_EQ(dib.GetDC(), nullptr);
  EXPECT_EQ(dib.Lock(), 0);
  EXPECT_EQ(dib.Unlock(), 0);
}

TEST(Dib, CreateDescribesThePixelsInTheInfoHeader) {
  CDIB dib;
  dib.Create(5, 3);
  const BitmapInfoHeader* info = dib.GetInfoHeader();
  EXPECT_EQ(info->size, 40u);
  EXPECT_EQ(info->width, 5);
  EXPECT_EQ(info->height, 3);
  EXPECT_EQ(info->planes, 1);
  EXPECT_EQ(info->bitCount, 32);
  EXPECT_EQ(info->compression, 0u);
  EXPECT_EQ(info->sizeImage, 60u);
  EXPECT_EQ(info->xPelsPerMeter, 0);
  EXPECT_EQ(info->clrUsed, 0u);
  EXPECT_EQ(dib.GetWidth(), 5);
  EXPECT_EQ(dib.GetHeight(), 3);
  // Create does not set the stored size; Resize does.
  EXPECT_EQ(dib.GetSize().width, 0);
  EXPECT_EQ(dib.GetSize().height, 0);
}

TEST(Dib, ResizeGivesNewZeroedPixelsAndStoresTheSize) {
  CDIB dib;
  dib.Create(3, 2);
  // Dirties the 3 * 2 * 4 = 24 bytes, so that zeros found after Resize cannot be ones that Create
  // left.
  std::memset(dib.GetBits(), 0xAB, 24);
  dib.Resize(4, 3);
  EXPECT_EQ(dib.GetWidth(), 4);
  EXPECT_EQ(dib.GetHeight(), 3);
  EXPECT_EQ(dib.GetSize().width, 4);
  EXPECT_EQ(dib.GetSize().height, 3);
  for (uint32_t pixel : Pixels(dib)) EXPECT_EQ(pixel, 0u);
  // The same size again also starts from nothing.
  std::memset(dib.GetBits(), 0xCD, 48);
  dib.Resize(4, 3);
  for (uint32_t pixel : Pixels(dib)) EXPECT_EQ(pixel, 0u);
}

TEST(Dib, ImpossibleSizesThrowAndLeaveNoPixels) {
  struct Size {
    int32_t width, height;
  };
  const int32_t big = std::numeric_limits<int32_t>::max();
  // Besides the negative sizes, these overflow 32-bit arithmetic: 65536 * 65536 is 2^32 pixels,
  // which wraps to 0, and big / 4 + 1 = 536870912 pixels make a row of 2^31 bytes, one more than
  // int32_t holds.
  for (const Size& size : {Size{-1, 4}, Size{4, -1}, Size{big, big}, Size{65536, 65536}, Size{big / 4 + 1, 1}}) {
    CDIB dib;
    // Gives the bitmap pixels to lose: a failed Create must not leave the old ones behind.
    dib.Create(2, 2);
    try {
      dib.Create(size.width, size.height);
      ADD_FAILURE() << size.width << " x " << size.height << " did not throw";
    } catch (const CExecException& e) {
      EXPECT_EQ(e.GetMessage(), SJ("CDIB::Create : バッファの確保に失敗しました"));
    }
    EXPECT_EQ(dib.GetBits(), nullptr) << size.width << " x " << size.height;
  }
}

TEST(Dib, ReleaseLeavesNoPixelsAndBlitsIntoItDoNothing) {
  CDIB dib, src;
  dib.Create(4, 4);
  src.Create(4, 4);
  Fill(src, [](int32_t, int32_t) { return 0xFF123456u; });
  dib.Release();
  EXPECT_EQ(dib.GetBits(), nullptr);
  EXPECT_EQ(dib.GetPixelAddress(0, 0), nullptr);
  // The released bitmap serves as destination and then as source; src must come through with its
  // own pixels unchanged.
  dib.Copy(0, 0, 4, 4, &src, 0, 0, 1);
  dib.FillRect(0, 0, 4, 4, 0xFF000000u, 1);
  src.Copy(0, 0, 4, 4, &dib, 0, 0, 1);
  EXPECT_EQ(Get(src, 3, 3), 0xFF123456u);
}

TEST(Dib, EmptySizeHasNoPixels) {
  CDIB dib;
  // A zero side is no error, unlike a negative one: Create returns normally and the bits are null.
  dib.Create(0, 5);
  EXPECT_EQ(dib.GetBits(), nullptr);
  dib.Clear();  // nothing to clear, nothing to touch
  EXPECT_EQ(dib.GetWidth(), 0);
}

TEST(DibDc, DrawingThroughTheContextShowsUpInThePixels) {
  CDIBDC dib;
  EXPECT_EQ(dib.GetType(), 1);
  EXPECT_EQ(dib.GetDC(), nullptr);
  dib.Create(3, 2);
  platform::DrawingContext* dc = dib.GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->width, 3);
  EXPECT_EQ(dc->height, 2);
  // Pixel (x, y) of the context is pixel (x, y) of the layer.
  const uint32_t ink = 0xFF102030u;
  // The context's bits point at the top row, which is the last in memory, so its pitch must be
  // negative too: row 1 is reached by adding it once, and column 2 is 8 bytes further.
  std::memcpy(dc->bits + 1 * dc->pitch + 2 * 4, &ink, 4);
  EXPECT_EQ(Get(dib, 2, 1), ink);
  EXPECT_EQ(dc->bits + dc->pitch, dib.GetPixelAddress(0, 1));
  // Still a memory bitmap for the blitter: bottom-up.
  EXPECT_EQ(dib.GetOffset(0, 0), 12);
  EXPECT_EQ(dib.GetPitch(), -12);

  dib.Resize(5, 4);
  // Asks for the context again, since Resize replaced the pixels the earlier one pointed into.
  dc = dib.GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->width, 5);
  EXPECT_EQ(dc->bits, dib.GetPixelAddress(0, 0));
  for (uint32_t pixel : Pixels(dib)) EXPECT_EQ(pixel, 0u);

  dib.Release();
  EXPECT_EQ(dib.GetDC(), nullptr);
  EXPECT_EQ(dib.GetBits(), nullptr);
}

TEST(LayerBase, AddressesAndSizeOfATopDownLayer) {
  TopDownLayer layer(3, 2, "layer", 2);  // 5 pixels a row
  // The pitch counts the padding, (3 + 2) * 4 = 20, and the stride does not, 3 * 4 = 12. Pixel (2,
  // 1) is therefore at 20 + 8 = 28.
  EXPECT_EQ(layer.GetPitch(), 20);
  EXPECT_EQ(layer.GetStride(), 12);
  EXPECT_EQ(layer.GetPixelAddress(2, 1), layer.GetBits() + 28);
  layer.Resize(7, 8);  // the base only stores the size
  EXPECT_EQ(layer.GetSize().width, 7);
  EXPECT_EQ(layer.GetSize().height, 8);
  EXPECT_EQ(layer.GetWidth(), 3);
}

}  // namespace
