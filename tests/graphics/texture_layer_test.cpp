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

// A software device that counts what is asked of it and whose texture generation the test moves
// (a device whose textures lost their pixels).
class CountingDevice final : public platform::IRenderDevice {
 public:
  CountingDevice() : inner_(platform::CreateSoftwareRenderDevice(64, 64)) {}

  int32_t TestCooperativeLevel() override { return inner_->TestCooperativeLevel(); }
  int32_t Reset(const platform::PresentParameters& parameters) override { return inner_->Reset(parameters); }
  uint64_t GetTextureGeneration() override { return generation; }
  platform::DeviceCaps GetCaps() override { return inner_->GetCaps(); }
  int32_t GetBackBufferWidth() override { return inner_->GetBackBufferWidth(); }
  int32_t GetBackBufferHeight() override { return inner_->GetBackBufferHeight(); }
  int32_t SetViewport(const platform::Rect& viewport) override { return inner_->SetViewport(viewport); }
  int32_t Clear(uint32_t argb) override { return inner_->Clear(argb); }
  int32_t BeginScene() override { return inner_->BeginScene(); }
  int32_t EndScene() override { return inner_->EndScene(); }
  platform::TextureId CreateTexture(int32_t width, int32_t height, bool renderTarget) override {
    ++creates;
    return inner_->CreateTexture(width, height, renderTarget);
  }
  void DestroyTexture(platform::TextureId texture) override { inner_->DestroyTexture(texture); }
  int32_t UpdateTexture(platform::TextureId texture, const platform::Rect& area, const uint8_t* pixels,
                        intptr_t pitch) override {
    ++uploads;
    return inner_->UpdateTexture(texture, area, pixels, pitch);
  }
  int32_t DrawQuad(platform::TextureId texture, const platform::QuadCorner corners[4], bool additive) override {
    return inner_->DrawQuad(texture, corners, additive);
  }
  int32_t SetRenderTarget(platform::TextureId target) override { return inner_->SetRenderTarget(target); }
  int32_t ReadPixels(const platform::Rect& area, uint8_t* pixels, intptr_t pitch) override {
    return inner_->ReadPixels(area, pixels, pitch);
  }
  int32_t Present() override { return inner_->Present(); }
  int32_t GetRasterStatus(bool* inVerticalBlank) override { return inner_->GetRasterStatus(inVerticalBlank); }
  int32_t SetVsync(bool vsync) override { return inner_->SetVsync(vsync); }

  // The top-left texel of the texture, drawn as it is over black, read back as 0xAARRGGBB.
  uint32_t DrawnCorner(platform::TextureId texture) {
    inner_->Clear(0xFF000000);
    inner_->BeginScene();
    platform::QuadCorner quad[4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}};
    EXPECT_EQ(inner_->DrawQuad(texture, quad, false), 0);
    inner_->EndScene();
    uint8_t bytes[4] = {};
    EXPECT_EQ(inner_->ReadPixels(platform::Rect{0, 0, 1, 1}, bytes, 4), 0);
    uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
  }

  uint64_t generation = 1;
  int creates = 0;
  int uploads = 0;

 private:
  std::unique_ptr<platform::IRenderDevice> inner_;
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
  const platform::TextureId texture = layer.PrepareTexture(&device, 1);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(device.uploads, 1) << "a new texture gets the pixels";

  ASSERT_EQ(layer.Lock(), 0);
  ASSERT_EQ(layer.Lock(), 0);
  SetPixel(layer, 0, 0, 0xFFFF0000);
  ASSERT_EQ(layer.Unlock(), 0);
  EXPECT_EQ(layer.PrepareTexture(&device, 1), texture);
  EXPECT_EQ(device.uploads, 1) << "still locked once";
  EXPECT_EQ(device.DrawnCorner(texture), 0xFF000000u);
  ASSERT_EQ(layer.Unlock(), 0);
  EXPECT_EQ(layer.PrepareTexture(&device, 1), texture);
  EXPECT_EQ(device.uploads, 2);
  EXPECT_EQ(device.DrawnCorner(texture), 0xFFFF0000u);
  layer.PrepareTexture(&device, 1);
  EXPECT_EQ(device.uploads, 2) << "unchanged pixels are not uploaded again";
}

TEST_F(TextureLayerTest, TheTextureIsMadeAgainForANewDeviceAndUploadedAgainWhenTheDeviceLostItsPixels) {
  MakeDevice(false, false, 4096, 4096);
  CountingDevice device;
  CTextureLayer layer;
  layer.Create(4, 4);
  const platform::TextureId first = layer.PrepareTexture(&device, 1);

  device.generation = 2;  // a reset that lost every texture's pixels
  EXPECT_EQ(layer.PrepareTexture(&device, 1), first);
  EXPECT_EQ(device.creates, 1);
  EXPECT_EQ(device.uploads, 2);

  const platform::TextureId second = layer.PrepareTexture(&device, 2);  // another device
  EXPECT_NE(second, first);
  EXPECT_EQ(device.creates, 2);
  EXPECT_EQ(device.uploads, 3);
}

TEST_F(TextureLayerTest, AnAttachedTextureIsDrawnInPlaceOfThePixels) {
  MakeDevice(false, false, 4096, 4096);
  CountingDevice device;
  CTextureLayer layer;
  layer.Create(4, 4);
  const platform::TextureId target = device.CreateTexture(32, 16, true);
  layer.AttachTexture(new CDirect3DTexture(target, 32, 16, 1));
  EXPECT_EQ(layer.GetWidth(), 32);
  EXPECT_EQ(layer.GetBits(), nullptr);
  EXPECT_EQ(layer.PrepareTexture(&device, 1), target);
  EXPECT_EQ(layer.PrepareTexture(&device, 2), 0u) << "made on another device";
  EXPECT_EQ(device.uploads, 0);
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
