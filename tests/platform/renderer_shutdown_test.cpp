// At shut-down the window with its renderer, the drawing device and the menu painter go in
// whatever order the engine deletes its objects: the window may go first (a signal ends the
// program, or the view is deleted before the drawing object, as the engine's exit does), the
// device may go first, or video may stop with the window still open. SDL frees a renderer's
// textures with it, so in every order each owner must free its textures while the renderer
// still exists, and nothing may call SDL on a freed renderer or texture afterwards.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dummy_video.h"
#include "platform/render_device.h"
#include "platform/window_host.h"
#include "sdl_object_journal.h"

namespace {

using platform::IRenderDevice;
using platform::TextureId;

using RendererShutDown = DummyVideo;

TEST_F(RendererShutDown, TheJournalFindsATextureUsedAfterItsRenderer) {
  std::string error;
  ASSERT_TRUE(platform::StartVideo(&error)) << error;
  sdl_journal::Reset();
  SDL_Window* window = SDL_CreateWindow("journal", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_NE(renderer, nullptr);
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 2);
  ASSERT_NE(texture, nullptr);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyTexture(texture);
  SDL_GetRenderTarget(renderer);
  SDL_DestroyWindow(window);
  EXPECT_EQ(sdl_journal::Faults(), (std::vector<std::string>{
                                       "SDL_DestroyRenderer: a texture of 4 x 2 was left to it",
                                       "SDL_DestroyTexture: the texture was already freed",
                                       "SDL_GetRenderTarget: on a destroyed renderer",
                                   }));
}

enum class Step { DestroyWindow, UseLostDevice, DeleteDevice, StopVideo };

struct ShutDownOrder {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(RendererShutDown, EveryTextureGoesBeforeItsRendererWhateverGoesFirst) {
  const ShutDownOrder orders[] = {
      {"the window first (a signal, or the view deleted before the drawing object)",
       {Step::DestroyWindow, Step::DeleteDevice, Step::StopVideo}},
      {"the window first, the device still used", {Step::DestroyWindow, Step::UseLostDevice, Step::DeleteDevice}},
      {"the device first", {Step::DeleteDevice, Step::DestroyWindow, Step::StopVideo}},
      {"video stopped with the window open", {Step::StopVideo, Step::DeleteDevice, Step::DestroyWindow}},
  };
  for (const ShutDownOrder& order : orders) {
    SCOPED_TRACE(order.name);
    std::string error;
    ASSERT_TRUE(platform::StartVideo(&error)) << error;
    sdl_journal::Reset();

    // A window with a menu band, so that presenting also paints the menus (and makes their
    // font texture on the window's renderer).
    platform::WindowDescription description;
    description.width = 64;
    description.height = 48 + platform::GetMenuBarHeight();
    description.menu = platform::CreateHostMenu({platform::MenuItemSpec{"Game", 0, {{"Quit", 40001, {}}}}});
    const platform::WindowHandle window = platform::CreateHostWindow(description);
    ASSERT_NE(window, 0u);
    auto system = platform::CreateHostRenderSystem();
    platform::PresentParameters parameters;
    parameters.window = window;
    std::unique_ptr<IRenderDevice> device;
    ASSERT_EQ(system->CreateDevice(0, parameters, &device), platform::kRenderOk);

    const TextureId kept = device->CreateTexture(8, 8, false);
    const TextureId target = device->CreateTexture(8, 8, true);
    const TextureId givenUp = device->CreateTexture(8, 8, false);
    ASSERT_NE(kept, 0u);
    ASSERT_NE(target, 0u);
    ASSERT_NE(givenUp, 0u);
    ASSERT_EQ(device->BeginScene(), platform::kRenderOk);
    ASSERT_EQ(device->Clear(0xFF102030u), platform::kRenderOk);
    ASSERT_EQ(device->EndScene(), platform::kRenderOk);
    ASSERT_EQ(device->Present(), platform::kRenderOk);
    // Given up by another thread: queued until the main thread's next device call.
    std::thread([&device, givenUp] { device->DestroyTexture(givenUp); }).join();

    for (Step step : order.steps) {
      switch (step) {
        case Step::DestroyWindow:
          platform::DestroyHostWindow(window);
          break;
        case Step::UseLostDevice:
          // A device whose window went draws nothing more and makes nothing more.
          EXPECT_EQ(device->TestCooperativeLevel(), platform::kRenderDeviceLost);
          EXPECT_EQ(device->CreateTexture(8, 8, false), 0u);
          device->DestroyTexture(kept);
          EXPECT_EQ(device->Present(), platform::kRenderDeviceLost);
          break;
        case Step::DeleteDevice:
          device.reset();
          break;
        case Step::StopVideo:
          platform::StopVideo();
          break;
      }
    }
    platform::StopVideo();
    EXPECT_EQ(sdl_journal::Faults(), std::vector<std::string>{});
    platform::DestroyHostMenu(description.menu);
  }
}

TEST_F(RendererShutDown, TheFirstFrameAtANewWindowSizeIsShownTwice) {
  std::string error;
  ASSERT_TRUE(platform::StartVideo(&error)) << error;
  platform::WindowDescription description;
  description.width = 64;
  description.height = 48;
  const platform::WindowHandle window = platform::CreateHostWindow(description);
  ASSERT_NE(window, 0u);
  auto system = platform::CreateHostRenderSystem();
  platform::PresentParameters parameters;
  parameters.window = window;
  std::unique_ptr<IRenderDevice> device;
  ASSERT_EQ(system->CreateDevice(0, parameters, &device), platform::kRenderOk);
  sdl_journal::Reset();
  struct Step {
    const char* what;
    int32_t width, height;  // the window's size before the frame
    int presents;
  };
  const Step steps[] = {
      {"the first frame", 64, 48, 2},
      {"the next frame", 64, 48, 1},
      {"the first frame after a resize", 80, 40, 2},
      {"the next", 80, 40, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    platform::SetWindowPosition(window, 0, 0, step.width, step.height, false, true);
    sdl_journal::Reset();
    ASSERT_EQ(device->Present(), platform::kRenderOk);
    EXPECT_EQ(sdl_journal::Presents(), step.presents);
  }
  device.reset();
  platform::DestroyHostWindow(window);
}

}  // namespace
