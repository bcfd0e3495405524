/*
 * Checks how a layer's pixels in memory reach a device texture, by counting the creates, fills and
 * uploads asked of a fake device. A drawing object is made first, because its texture rules decide
 * the size Create gives the layer. Changes then collect in the layer, and PrepareTexture brings
 * them to the device it is handed, a CountingDevice apart from the drawing object's own. The
 * counts are therefore read after PrepareTexture. Its second argument numbers the device, and a
 * new number stands for another device even when the same object is passed.
 */
#include "graphics/texture_layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "akb_files.h"
#include "common/archive_writer.h"
#include "drawing_system.h"
#include "frame/exceptions.h"
#include "frame/user_config.h"
#include "graphics/dib.h"
#include "graphics/direct3d_error.h"
#include "graphics/layer_file.h"
#include "platform/text_codec.h"
#include "support/app_fixture.h"

namespace {

// A software device of its own that counts what is asked of it; the test moves its texture
// generation (a device whose textures lost their pixels).
struct CountingDevice {
  CountingDevice() : script(std::make_shared<testing_support::FakeDeviceScript>()), device(Parameters(), {}, script) {}
  static platform::PresentParameters Parameters() {
    platform::PresentParameters parameters;
    parameters.backBufferWidth = 64;
    parameters.backBufferHeight = 64;
    return parameters;
  }

  // The top-left texel of the texture, drawn as it is over black, read back as 0xAARRGGBB.
  uint32_t DrawnCorner(platform::TextureId texture) {
    platform::IRenderDevice& inner = device.Inner();
    inner.Clear(0xFF000000);
    inner.BeginScene();
    // Each corner is x, y and then the position in the texture, counted in texels. This quad is
    // one pixel wide and high and covers one texel, so pixel (0, 0) shows texel (0, 0) unscaled.
    // Over the opaque black, a clear texel reads back as 0xFF000000.
    platform::QuadCorner quad[4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}};
    EXPECT_EQ(inner.DrawQuad(texture, quad, platform::QuadBlend::kAlpha), 0);
    inner.EndScene();
    uint8_t bytes[4] = {};
    EXPECT_EQ(inner.ReadPixels(platform::Rect{0, 0, 1, 1}, bytes, 4), 0);
    uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
  }
  int Creates() const { return script->textureCreates; }
  int Uploads() const { return script->uploads; }
  size_t Fills() const { return script->fills.size(); }

  // Must stay declared before device: members are initialised in declaration order, and device is
  // built from this script.
  std::shared_ptr<testing_support::FakeDeviceScript> script;
  testing_support::FakeRenderDevice device;
};

// Writes straight to memory, so the layer is not told which pixel changed. Callers put it between
// Lock and Unlock, which marks the pixels as changed for the next PrepareTexture.
void SetPixel(ILayer& layer, int32_t x, int32_t y, uint32_t pixel) {
  std::memcpy(layer.GetPixelAddress(x, y), &pixel, 4);
}

// Not a neutral read: asking for the address makes a layer that only remembers a whole fill write
// that colour into its pixels first.
uint32_t GetPixel(ILayer& layer, int32_t x, int32_t y) {
  uint32_t pixel;
  std::memcpy(&pixel, layer.GetPixelAddress(x, y), 4);
  return pixel;
}

class TextureLayerTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    messages_.clear();  // the test game has no game-file information
  }
  // The drawing object on a device with these texture rules.
  void MakeDevice(bool powerOfTwo, bool square, int32_t maxWidth, int32_t maxHeight) {
    drawing_.config->caps.powerOfTwoTextures = powerOfTwo;
    drawing_.config->caps.squareTextures = square;
    drawing_.config->caps.maxTextureWidth = maxWidth;
    drawing_.config->caps.maxTextureHeight = maxHeight;
    // The caps are set before this call so that the device is made under them. A failed ASSERT
    // leaves only this helper; the calling test runs on.
    ASSERT_NE(drawing_.Create(), nullptr);
  }

  DrawingSystem drawing_;
};

TEST_F(TextureLayerTest, TheTextureIsSizedByTheDevicesRulesAndTheHeaderKeepsTheRequest) {
  struct Case {
    const char* what;
    bool powerOfTwo, square;
    int32_t width, height;
    int32_t textureWidth, textureHeight;
  };
  // Each side is rounded up on its own, 1280 to 2048 and 720 to 1024. The square rule then takes
  // the longer side for both, so with powers of two 720 becomes 2048, and without them 1280.
  const Case cases[] = {
      {"powers of two", true, false, 1280, 720, 2048, 1024},
      {"powers of two start at 2", true, false, 1, 2, 2, 2},
      {"any size", false, false, 1280, 720, 1280, 720},
      {"square powers of two", true, true, 1280, 720, 2048, 2048},
      {"square", false, true, 1280, 720, 1280, 1280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeDevice(c.powerOfTwo, c.square, 4096, 4096);
    CTextureLayer layer;
    layer.Create(c.width, c.height);
    EXPECT_EQ(layer.GetWidth(), c.textureWidth);
    EXPECT_EQ(layer.GetHeight(), c.textureHeight);
    EXPECT_EQ(layer.GetInfoHeader()->width, c.width);
    EXPECT_EQ(layer.GetInfoHeader()->height, c.height);
    // The header counts the requested size, 1280 * 720 * 4 bytes, while the pitch below follows
    // the texture: 2048 * 4 = 8192 bytes a row in the first case. Code walking the rows must step
    // by the pitch, not by the header's width.
    EXPECT_EQ(layer.GetInfoHeader()->sizeImage, uint32_t(c.width * c.height * 4));
    EXPECT_EQ(layer.GetPitch(), c.textureWidth * 4);
    // In the first case 12 + 2 * 8192 = 16396.
    EXPECT_EQ(layer.GetOffset(3, 2), 3 * 4 + 2 * c.textureWidth * 4) << "rows top-down";
    // The drawing object goes at the end of each case, so that the next MakeDevice makes one under
    // the next case's rules.
    DeleteDirect3DApp();
  }
}

TEST_F(TextureLayerTest, ASizeTheDeviceCannotHoldOrNoDeviceThrows) {
  CTextureLayer layer;
  try {
    // No MakeDevice has run yet, so there is no drawing object whose rules could size the texture.
    layer.Create(16, 16);
    ADD_FAILURE() << "made without a drawing object";
  } catch (const tagDirect3DExecException& failure) {
    EXPECT_EQ(failure.GetCode(), platform::kRenderFail);
  }

  // A logical screen the device can hold, for the primary layer.
  SetConfigInt("/Screen/Original/Width", 640);
  SetConfigInt("/Screen/Original/Height", 480);
  MakeDevice(false, false, 1024, 1024);
  try {
    // Only the width is too large. The message gives the size with each side cut to its own
    // maximum, 1024 x 720, but the layer is not made at that size.
    layer.Create(1280, 720);
    ADD_FAILURE() << "made beyond the maximum size";
  } catch (const CExecException& failure) {
    EXPECT_EQ(failure.GetMessage(),
              platform::Sjis("作成不可能なサイズを指定しています") + " 1280 x 720 -> 1024 x 720 max( 1024 x 1024 )");
  }
  // Neither failed Create leaves pixels behind.
  EXPECT_EQ(layer.GetBits(), nullptr);
}

TEST_F(TextureLayerTest, NestedLocksUploadThePixelsOnceAfterTheLastUnlock) {
  MakeDevice(false, false, 4096, 4096);
  CountingDevice device;
  CTextureLayer layer;
  layer.Create(4, 4);
  const platform::TextureId texture = layer.PrepareTexture(&device.device, 1);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(device.Fills(), 1u) << "a new texture gets the clear pixels";

  ASSERT_EQ(layer.Lock(), 0);
  ASSERT_EQ(layer.Lock(), 0);
  SetPixel(layer, 0, 0, 0xFFFF0000);
  ASSERT_EQ(layer.Unlock(), 0);
  // Preparing in the middle of a nest still returns the texture, with its old pixels. The change
  // waits for the Unlock that brings the lock count back to zero.
  EXPECT_EQ(layer.PrepareTexture(&device.device, 1), texture);
  EXPECT_EQ(device.Uploads(), 0) << "still locked once";
  EXPECT_EQ(device.DrawnCorner(texture), 0xFF000000u);
  ASSERT_EQ(layer.Unlock(), 0);
  EXPECT_EQ(layer.PrepareTexture(&device.device, 1), texture);
  EXPECT_EQ(device.Uploads(), 1);
  EXPECT_EQ(device.DrawnCorner(texture), 0xFFFF0000u);
  layer.PrepareTexture(&device.device, 1);
  EXPECT_EQ(device.Uploads(), 1) << "unchanged pixels are not uploaded again";
  EXPECT_EQ(device.Fills(), 1u);
}

TEST_F(TextureLayerTest, OnlyTheRectangleAroundWhatChangedSinceTheLastUploadIsUploaded) {
  MakeDevice(false, false, 4096, 4096);
  // A 4 x 2 picture at (1, 1) of a 6 x 4 canvas, loaded at (8, 2).
  akbtest::Pixels stored{4, 2, std::vector<uint32_t>(8, 0xFF336699)};
  // The archive's picture stores only the part that is not empty, but loading it writes the whole
  // canvas. At (8, 2) the 6 x 4 canvas changes (8, 2) - (14, 6), the area expected below, not just
  // the 4 x 2 stored pixels.
  WriteArchive(GameFile("layer.arc"), {{"pic.akb", akbtest::FullPicture(6, 4, {1, 1, 5, 3}, stored)}}, false);
  CLayerFile pictures(GameFile("layer.arc"));
  CDIB other;
  other.Create(16, 8);
  using Change = std::function<void(CTextureLayer&)>;
  const auto fill = [](int32_t x, int32_t y, int32_t w, int32_t h) {
    // Captures by value, because the numbers belong to a call that has returned by the time the
    // change runs.
    return [=](CTextureLayer& layer) { layer.FillRect(x, y, w, h, 0xFF00FF00, 1); };
  };
  struct Case {
    const char* what;
    std::vector<Change> changes;
    std::vector<platform::Rect> uploaded;
  };
  // Right and bottom are exclusive. The fills (0, 0) - (1, 1) and (10, 5) - (12, 7) join to (0, 0)
  // - (12, 7), including untouched pixels between them. The fill at (14, 6) would reach (19, 11)
  // and is cut to the layer's 16 x 8. Reading the layer as the source of a copy changes nothing.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"a fill", {fill(2, 1, 3, 2)}, {{2, 1, 5, 3}}},
      {"two fills: the rectangle around both", {fill(0, 0, 1, 1), fill(10, 5, 2, 2)}, {{0, 0, 12, 7}}},
      {"a fill reaching past the edge", {fill(14, 6, 5, 5)}, {{14, 6, 16, 8}}},
      {"a fill outside", {fill(20, 0, 5, 5)}, {}},
      {"a copy onto it", {[&](CTextureLayer& layer) { layer.Copy(4, 3, 2, 2, &other, 0, 0, 1); }}, {{4, 3, 6, 5}}},
      {"a copy out of it", {[&](CTextureLayer& layer) { other.Copy(0, 0, 16, 8, &layer, 0, 0, 1); }}, {}},
      {"a picture loaded",
       {[&](CTextureLayer& layer) { pictures.LoadPicture("pic.akb", &layer, 2, nullptr, 8, 2, 0); }},
       {{8, 2, 14, 6}}},
      {"pixels written under a lock that gives no area",
       {[](CTextureLayer& layer) {
         layer.Lock();
         SetPixel(layer, 3, 3, 0xFFFFFFFF);
         layer.Unlock();
       }},
       {{0, 0, 16, 8}}},
      {"a fill inside a lock that gives no area",
       {[](CTextureLayer& layer) {
         // The outer lock already counts as a change of the whole layer, so the fill's known 1 x 1
         // area cannot narrow the upload.
         layer.Lock();
         layer.FillRect(1, 1, 1, 1, 0xFFFFFFFF, 1);
         layer.Unlock();
       }},
       {{0, 0, 16, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingDevice device;
    CTextureLayer layer;
    layer.Create(16, 8);
    // The first call makes the texture and fills it. The record is cleared after it, so that only
    // the areas caused by the case's changes are compared.
    ASSERT_NE(layer.PrepareTexture(&device.device, 1), 0u);
    device.script->uploadAreas.clear();
    for (const Change& change : c.changes) change(layer);
    layer.PrepareTexture(&device.device, 1);
    // Must be an ASSERT: the loop below indexes uploadAreas by the expected count.
    ASSERT_EQ(device.script->uploadAreas.size(), c.uploaded.size());
    for (size_t i = 0; i < c.uploaded.size(); ++i) {
      const platform::Rect& got = device.script->uploadAreas[i];
      const platform::Rect& want = c.uploaded[i];
      // Compared as vectors so that a mismatch prints the four numbers.
      EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
                (std::vector<int32_t>{want.left, want.top, want.right, want.bottom}));
    }
  }
  EXPECT_TRUE(messages_.empty());
}

// A whole upload tells the device where the picture is not clear (alpha 0), so that blended
// draws can leave the rest alone; an opaque picture and a part uploaded tell nothing.
TEST_F(TextureLayerTest, AWholeUploadTellsWhereThePictureIsNotClear) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> shown;  // pixels given alpha 0x80, the rest clear
    bool opaque;
    std::vector<std::string> told;  // left,top-right,bottom
  };
  // The pixels (3, 1) and (9, 6) give 3,1-10,7, with right and bottom one past the last pixel. A
  // clear picture tells an empty rectangle, which differs from telling nothing, as the opaque one
  // does.
  const Case cases[] = {
      {"two pixels far apart", {{3, 1}, {9, 6}}, false, {"3,1-10,7"}},
      {"one pixel at the far corner", {{15, 7}}, false, {"15,7-16,8"}},
      {"a clear picture", {}, false, {"0,0-0,0"}},
      {"an opaque picture", {}, true, {}},
  };
  MakeDevice(false, false, 4096, 4096);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingDevice device;
    CTextureLayer layer;
    layer.Create(16, 8);
    // The lock sends the whole fill to the pixels. Without it the clear and the opaque picture
    // would be filled on the device as one colour and no whole upload would take place.
    layer.Lock();
    layer.FillRect(0, 0, 16, 8, c.opaque ? 0xFF102030u : 0x00FFFFFFu, 1);
    for (const auto& [x, y] : c.shown) SetPixel(layer, x, y, 0x80FFFFFFu);
    layer.Unlock();
    ASSERT_NE(layer.PrepareTexture(&device.device, 1), 0u);
    std::vector<std::string> told;
    for (const platform::Rect& r : device.script->contents) {
      told.push_back(std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
                     std::to_string(r.bottom));
    }
    EXPECT_EQ(told, c.told);
    // A part changed later is told by its upload alone.
    device.script->contents.clear();
    device.script->uploadAreas.clear();
    layer.FillRect(1, 1, 2, 2, 0x80FFFFFFu, 1);
    layer.PrepareTexture(&device.device, 1);
    EXPECT_EQ(device.script->uploadAreas.size(), 1u);
    EXPECT_TRUE(device.script->contents.empty());
  }
}

TEST_F(TextureLayerTest, AnUploadOfPartOfTheLayerShowsItsPixelsInPlace) {
  MakeDevice(false, false, 4096, 4096);
  CountingDevice device;
  CTextureLayer layer;
  layer.Create(4, 4);
  // Uses up the new texture's clear fill, so the FillRect after it is a partial change to a
  // texture that already exists.
  const platform::TextureId texture = layer.PrepareTexture(&device.device, 1);
  layer.FillRect(1, 1, 2, 2, 0xFFFF0000, 1);
  layer.PrepareTexture(&device.device, 1);
  ASSERT_EQ(device.Fills(), 1u);
  ASSERT_EQ(device.Uploads(), 1);
  // The texture drawn over the 64 x 64 back buffer: texel (x, y) covers pixels 16x .. 16x + 15.
  platform::IRenderDevice& inner = device.device.Inner();
  inner.Clear(0xFF000000);
  inner.BeginScene();
  platform::QuadCorner quad[4] = {{0, 0, 0, 0}, {64, 0, 4, 0}, {64, 64, 4, 4}, {0, 64, 0, 4}};
  ASSERT_EQ(inner.DrawQuad(texture, quad, platform::QuadBlend::kAlpha), 0);
  inner.EndScene();
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      uint8_t bytes[4] = {};
      // Reads one pixel at the middle of each 16 x 16 block, away from its edges: texel (1, 1) is
      // read at (24, 24).
      ASSERT_EQ(inner.ReadPixels(platform::Rect{16 * x + 8, 16 * y + 8, 16 * x + 9, 16 * y + 9}, bytes, 4), 0);
      uint32_t pixel;
      std::memcpy(&pixel, bytes, 4);
      const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      EXPECT_EQ(pixel, inside ? 0xFFFF0000u : 0xFF000000u) << x << ", " << y;
    }
  }
}

TEST_F(TextureLayerTest, TheTextureIsMadeAgainForANewDeviceAndUploadedAgainWhenTheDeviceLostItsPixels) {
  MakeDevice(false, false, 4096, 4096);
  CountingDevice device;
  CTextureLayer layer;
  layer.Create(4, 4);
  const platform::TextureId first = layer.PrepareTexture(&device.device, 1);

  // The texture keeps its id and is not created again; only its content is renewed. The layer
  // still has one colour, so that takes a second fill rather than an upload.
  device.script->lostGenerations = 1;  // a reset that lost every texture's pixels
  EXPECT_EQ(layer.PrepareTexture(&device.device, 1), first);
  EXPECT_EQ(device.Creates(), 1);
  EXPECT_EQ(device.Fills(), 2u);

  const platform::TextureId second = layer.PrepareTexture(&device.device, 2);  // another device
  EXPECT_NE(second, first);
  EXPECT_EQ(device.Creates(), 2);
  EXPECT_EQ(device.Fills(), 3u);

  // Pixels of its own are uploaded again, as the one colour was filled again.
  ASSERT_EQ(layer.Lock(), 0);
  SetPixel(layer, 2, 2, 0xFF00FF00);
  ASSERT_EQ(layer.Unlock(), 0);
  layer.PrepareTexture(&device.device, 2);
  device.script->lostGenerations = 2;
  layer.PrepareTexture(&device.device, 2);
  // One upload for the changed pixel and one for the loss. The pixels in memory are the copy the
  // texture is restored from.
  EXPECT_EQ(device.Uploads(), 2);
}

// A layer filled whole with one colour is filled so on the device, not uploaded; its pixels get
// the colour when they are asked for, and from then on go up as pixels again. A fill of a part,
// or one inside a lock nest, goes to the pixels at once.
TEST_F(TextureLayerTest, APictureOfOneColourIsFilledOnTheDeviceAndWrittenWhenItsPixelsAreAskedFor) {
  MakeDevice(false, false, 4096, 4096);
  CountingDevice device;
  CTextureLayer layer;
  layer.Create(8, 8);
  const platform::TextureId texture = layer.PrepareTexture(&device.device, 1);
  layer.FillRect(0, 0, 8, 8, 0xFF102030, 1);
  EXPECT_EQ(layer.PrepareTexture(&device.device, 1), texture);
  // The first entry is the clear fill of the new texture, the second the colour.
  EXPECT_EQ(device.script->fills, (std::vector<uint32_t>{0u, 0xFF102030u}));
  EXPECT_EQ(device.Uploads(), 0);
  EXPECT_TRUE(layer.IsOpaque());
  EXPECT_EQ(device.DrawnCorner(texture), 0xFF102030u);

  EXPECT_EQ(GetPixel(layer, 7, 7), 0xFF102030u) << "the pixels hold the colour once asked for";
  // GetPixel above has already written the colour into the pixels, so this one pixel is changed on
  // top of it and the corner keeps 0xFF102030.
  ASSERT_EQ(layer.Lock(), 0);
  SetPixel(layer, 3, 3, 0x80FFFFFF);
  ASSERT_EQ(layer.Unlock(), 0);
  layer.PrepareTexture(&device.device, 1);
  EXPECT_EQ(device.Uploads(), 1);
  // A single pixel with alpha 0x80 is enough to end the opaque state.
  EXPECT_FALSE(layer.IsOpaque());
  EXPECT_EQ(device.DrawnCorner(texture), 0xFF102030u);

  // Larger than the layer counts as whole; a part does not; nor does a fill inside a nest.
  layer.FillRect(-2, -2, 20, 20, 0x00000000, 1);
  layer.PrepareTexture(&device.device, 1);
  EXPECT_EQ(device.script->fills.back(), 0u);
  EXPECT_EQ(device.Uploads(), 1);
  EXPECT_FALSE(layer.IsOpaque());
  // One row short of the whole layer, so it is uploaded and the count of fills stays at 3.
  layer.FillRect(0, 0, 8, 7, 0xFF405060, 1);
  layer.PrepareTexture(&device.device, 1);
  EXPECT_EQ(device.Uploads(), 2);
  EXPECT_EQ(device.Fills(), 3u);
  ASSERT_EQ(layer.Lock(), 0);
  layer.FillRect(0, 0, 8, 8, 0xFF708090, 1);
  EXPECT_EQ(GetPixel(layer, 7, 7), 0xFF708090u);
  ASSERT_EQ(layer.Unlock(), 0);
  layer.PrepareTexture(&device.device, 1);
  EXPECT_EQ(device.Uploads(), 3);
  EXPECT_EQ(device.Fills(), 3u);
  EXPECT_EQ(device.DrawnCorner(texture), 0xFF708090u);
}

TEST_F(TextureLayerTest, AnAttachedTextureIsDrawnInPlaceOfThePixels) {
  MakeDevice(false, false, 4096, 4096);
  CountingDevice device;
  CTextureLayer layer;
  layer.Create(4, 4);
  const platform::TextureId target = device.device.CreateTexture(32, 16, true);
  // The last argument is the number of the device the texture was made on, which PrepareTexture
  // compares with its own.
  layer.AttachTexture(new CDirect3DTexture(target, 32, 16, 1));
  EXPECT_EQ(layer.GetWidth(), 32);
  EXPECT_EQ(layer.GetBits(), nullptr);
  EXPECT_EQ(layer.PrepareTexture(&device.device, 1), target);
  // A texture of the layer's own would be made again for device 2. An attached one has no pixels
  // in memory to make it from, so the result is 0.
  EXPECT_EQ(layer.PrepareTexture(&device.device, 2), 0u) << "made on another device";
  EXPECT_EQ(device.Uploads(), 0);
}

TEST_F(TextureLayerTest, ALayerWithoutPixelsRefusesLocksAndShowsWhy) {
  MakeDevice(false, false, 4096, 4096);
  CTextureLayer layer;
  // Create was never called. Lock and Unlock each fail and each show the error text, hence the two
  // equal messages.
  EXPECT_EQ(layer.Lock(), platform::kRenderFail);
  EXPECT_EQ(layer.Unlock(), platform::kRenderFail);
  const std::string shown = platform::ToDisplayUtf8(GetDirect3DErrorText(platform::kRenderFail));
  EXPECT_EQ(messages_, (std::vector<std::string>{shown, shown}));
}

}  // namespace
