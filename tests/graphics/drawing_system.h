// The drawing object on the fake render system for the tests of what it draws: without a view
// its device is an off-screen software device of the window size, whose pixels are exact.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "fake_render_system.h"
#include "graphics/direct3d_app.h"

class DrawingSystem {
 public:
  DrawingSystem() {
    config->adapters.push_back(testing_support::MakeAdapter(0, 0, 1920, 1080));
    SetRenderSystemFactory([config = config] { return std::make_unique<testing_support::FakeRenderSystem>(config); });
  }
  ~DrawingSystem() {
    DeleteDirect3DApp();
    SetRenderSystemFactory(nullptr);
  }
  DrawingSystem(const DrawingSystem&) = delete;
  DrawingSystem& operator=(const DrawingSystem&) = delete;

  // The drawing object with its device and primary layer; null when it could not be made.
  CDirect3DApp* Create() {
    CDirect3DApp* app = GetDirect3DApp();
    const int32_t result = app->Create();
    EXPECT_EQ(result, 1);
    return result == 1 ? app : nullptr;
  }
  platform::IRenderDevice* Device() { return config->lastDevice; }
  // A pixel of the back buffer as 0xAARRGGBB.
  uint32_t Pixel(int32_t x, int32_t y) {
    uint8_t bytes[4] = {};
    EXPECT_EQ(Device()->ReadPixels(platform::Rect{x, y, x + 1, y + 1}, bytes, 4), 0);
    uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
  }

  std::shared_ptr<testing_support::FakeSystemConfig> config = std::make_shared<testing_support::FakeSystemConfig>();
};
