#include "graphics/texture_layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drawing_system.h"
#include "frame/exceptions.h"
#include "graphics/direct3d_error.h"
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
    platform::QuadCorner quad[4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}};
    EXPECT_EQ(inner.DrawQuad(texture, quad, false), 0);
    inner.EndScene();
    uint8_t bytes[4] = {};
    EXPECT_EQ(inner.ReadPixels(platform::Rect{0, 0, 1, 1}, bytes, 4), 0);
    uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
  }
  int Creates() const { return script->textureCreates; }
  int Uploads() const { return script->uploads; }

  std::shared_ptr<testing_support::FakeDeviceScript> script;
  testing_support::FakeRenderDevice device;
};

void SetPixel(ILayer& layer, int32_t x, int32_t y, uint32_t pixel) {
  std::memcpy(layer.GetPixelAddress(x, y), &pixel, 4);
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
    EXPECT_EQ(layer.GetInfoHeader()->sizeImage, uint32_t(c.width * c.height * 4));
    EXPECT_EQ(layer.GetPitch(), c.textureWidth * 4);
    EXPECT_EQ(layer.GetOffset(3, 2), 3 * 4 + 2 * c.textureWidth * 4) << "rows top-down";
    DeleteDirect3DApp();
  }
}

TEST_F(TextureLayerTest, ASizeTheDeviceCannotHoldOrNoDeviceThrows) {
  CTextureLayer layer;
  try {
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
    layer.Create(1280, 720);
    ADD_FAILURE() << "made beyond the maximum size";
  } catch (const CExecException& failure) {
    EXPECT_EQ(failure.GetMessage(),
              platform::Sjis("作成不可能なサイズを指定しています") + " 1280 x 720 -> 1024 x 720 max( 1024 x 1024 )");
  }
  EXPECT_EQ(layer.GetBits(), nullptr);
}

TEST_F(TextureLayerTest, NestedLocksUploadThePixelsOnceAfterTheLastUnlock) {
  MakeDevice(false, false, 4096, 4096);
  CountingDevice device;
  CTextureLayer layer;
  layer.Create(4, 4);
  const platform::TextureId texture = layer.PrepareTexture(&device.device, 1);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(device.Uploads(), 1) << "a new texture gets the pixels";

  ASSERT_EQ(layer.Lock(), 0);
  ASSERT_EQ(layer.Lock(), 0);
  SetPixel(layer, 0, 0, 0xFFFF0000);
  ASSERT_EQ(layer.Unlock(), 0);
  EXPECT_EQ(layer.PrepareTexture(&device.device, 1), texture);
  EXPECT_EQ(device.Uploads(), 1) << "still locked once";
  EXPECT_EQ(device.DrawnCorner(texture), 0xFF000000u);
  ASSERT_EQ(layer.Unlock(), 0);
  EXPECT_EQ(layer.PrepareTexture(&device.device, 1), texture);
  EXPECT_EQ(device.Uploads(), 2);
  EXPECT_EQ(device.DrawnCorner(texture), 0xFFFF0000u);
  layer.PrepareTexture(&device.device, 1);
  EXPECT_EQ(device.Uploads(), 2) << "unchanged pixels are not uploaded again";
}

TEST_F(TextureLayerTest, TheTextureIsMadeAgainForANewDeviceAndUploadedAgainWhenTheDeviceLostItsPixels) {
  MakeDevice(false, false, 4096, 4096);
  CountingDevice device;
  CTextureLayer layer;
  layer.Create(4, 4);
  const platform::TextureId first = layer.PrepareTexture(&device.device, 1);

  device.script->lostGenerations = 1;  // a reset that lost every texture's pixels
  EXPECT_EQ(layer.PrepareTexture(&device.device, 1), first);
  EXPECT_EQ(device.Creates(), 1);
  EXPECT_EQ(device.Uploads(), 2);

  const platform::TextureId second = layer.PrepareTexture(&device.device, 2);  // another device
  EXPECT_NE(second, first);
  EXPECT_EQ(device.Creates(), 2);
  EXPECT_EQ(device.Uploads(), 3);
}

TEST_F(TextureLayerTest, AnAttachedTextureIsDrawnInPlaceOfThePixels) {
  MakeDevice(false, false, 4096, 4096);
  CountingDevice device;
  CTextureLayer layer;
  layer.Create(4, 4);
  const platform::TextureId target = device.device.CreateTexture(32, 16, true);
  layer.AttachTexture(new CDirect3DTexture(target, 32, 16, 1));
  EXPECT_EQ(layer.GetWidth(), 32);
  EXPECT_EQ(layer.GetBits(), nullptr);
  EXPECT_EQ(layer.PrepareTexture(&device.device, 1), target);
  EXPECT_EQ(layer.PrepareTexture(&device.device, 2), 0u) << "made on another device";
  EXPECT_EQ(device.Uploads(), 0);
}

TEST_F(TextureLayerTest, ALayerWithoutPixelsRefusesLocksAndShowsWhy) {
  MakeDevice(false, false, 4096, 4096);
  CTextureLayer layer;
  EXPECT_EQ(layer.Lock(), platform::kRenderFail);
  EXPECT_EQ(layer.Unlock(), platform::kRenderFail);
  const std::string shown = platform::ToDisplayUtf8(GetDirect3DErrorText(platform::kRenderFail));
  EXPECT_EQ(messages_, (std::vector<std::string>{shown, shown}));
}

}  // namespace
