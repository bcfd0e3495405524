// A frame drawn straight into a window whose renderer keeps the last frame (SDL's software
// renderer draws into the window's surface) is drawn again only where it changed. What the window
// then holds must be, pixel for pixel, the frame drawn whole: scaled, turned and blended quads
// cut at the edge of a changed place included, and render targets drawn into on the way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dummy_video.h"
#include "platform/render_device.h"
#include "platform/window_host.h"
#include "platform/window_host_state.h"

namespace {

using platform::IRenderDevice;
using platform::QuadBlend;
using platform::QuadCorner;
using platform::Rect;
using platform::TextureId;

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 100;

// A texture of its own pattern: every texel differs from its neighbours, so a texel read from the
// wrong place shows.
std::vector<uint32_t> Pattern(int32_t width, int32_t height, uint32_t seed, uint32_t alpha) {
  std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t mix = (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u) ^ seed;
      texels[static_cast<size_t>(y) * width + x] = (alpha << 24) | (mix & 0xFFFFFFu);
    }
  }
  return texels;
}

struct SceneTextures {
  TextureId back = 0, sprite = 0, layer = 0, mark = 0;
};

SceneTextures MakeTextures(IRenderDevice& device) {
  SceneTextures made;
  const auto upload = [&device](int32_t width, int32_t height, const std::vector<uint32_t>& texels) {
    const TextureId texture = device.CreateTexture(width, height, false);
    EXPECT_NE(texture, 0u);
    device.UpdateTexture(texture, Rect{0, 0, width, height}, reinterpret_cast<const uint8_t*>(texels.data()),
                         width * 4);
    return texture;
  };
  made.back = upload(kWidth, kHeight, Pattern(kWidth, kHeight, 1, 0xFF));
  made.sprite = upload(16, 12, Pattern(16, 12, 2, 0xC0));
  made.layer = upload(kWidth, kHeight, std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0));
  made.mark = upload(6, 6, Pattern(6, 6, 3, 0xFF));
  return made;
}

// Step n of the scene's changes: a patch of the layer lit (each step a new place, over the quads).
void Change(IRenderDevice& device, const SceneTextures& textures, int step) {
  const Rect patch{20 + 17 * step, 18 + 9 * step, 20 + 17 * step + 11, 18 + 9 * step + 7};
  const std::vector<uint32_t> texels = Pattern(patch.Width(), patch.Height(), 10u + step, 0x90);
  device.UpdateTexture(textures.layer, patch, reinterpret_cast<const uint8_t*>(texels.data()), patch.Width() * 4);
}

void Quad(IRenderDevice& device, TextureId texture, const QuadCorner (&corners)[4], QuadBlend blend) {
  EXPECT_EQ(device.DrawQuad(texture, corners, blend), platform::kRenderOk);
}

// The scene at step n: the picture, a sprite grown 2.5 times, the same sprite turned by 30
// degrees, the layer blended over everything, and a mark that moves a few pixels each step.
void DrawScene(IRenderDevice& device, const SceneTextures& textures, int step) {
  ASSERT_EQ(device.BeginScene(), platform::kRenderOk);
  const float w = kWidth, h = kHeight;
  Quad(device, textures.back, {{0, 0, 0, 0, ~0u}, {w, 0, w, 0, ~0u}, {w, h, w, h, ~0u}, {0, h, 0, h, ~0u}},
       QuadBlend::kOpaque);
  Quad(device, textures.sprite,
       {{30, 20, 0, 0, ~0u}, {70, 20, 16, 0, ~0u}, {70, 50, 16, 12, ~0u}, {30, 50, 0, 12, ~0u}}, QuadBlend::kAlpha);
  const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
  const float ox = 100, oy = 30;
  QuadCorner turned[4] = {{ox, oy, 0, 0, ~0u},
                          {ox + 32 * c, oy + 32 * s, 16, 0, ~0u},
                          {ox + 32 * c - 24 * s, oy + 32 * s + 24 * c, 16, 12, ~0u},
                          {ox - 24 * s, oy + 24 * c, 0, 12, ~0u}};
  EXPECT_EQ(device.DrawQuad(textures.sprite, turned, QuadBlend::kAlpha), platform::kRenderOk);
  Quad(device, textures.layer, {{0, 0, 0, 0, ~0u}, {w, 0, w, 0, ~0u}, {w, h, w, h, ~0u}, {0, h, 0, h, ~0u}},
       QuadBlend::kAlpha);
  const float mx = 28.0f + 9.0f * step, my = 40.0f - 3.0f * step;
  Quad(device, textures.mark,
       {{mx, my, 0, 0, ~0u}, {mx + 6, my, 6, 0, ~0u}, {mx + 6, my + 6, 6, 6, ~0u}, {mx, my + 6, 0, 6, ~0u}},
       QuadBlend::kAlpha);
  ASSERT_EQ(device.EndScene(), platform::kRenderOk);
}

// The frame's colours (without alpha, which a window's surface does not keep).
std::vector<uint32_t> Colours(IRenderDevice& device) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  EXPECT_EQ(device.ReadPixels(Rect{0, 0, kWidth, kHeight}, reinterpret_cast<uint8_t*>(pixels.data()), kWidth * 4),
            platform::kRenderOk);
  for (uint32_t& pixel : pixels) pixel &= 0xFFFFFFu;
  return pixels;
}

// What the window shows: its surface, which the software renderer draws into.
std::vector<uint32_t> WindowColours(platform::WindowHandle handle) {
  std::vector<uint32_t> pixels;
  const platform::host::HostWindow* window = platform::host::Find(handle);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window->sdl) : nullptr;
  if (!surface || surface->format->BytesPerPixel != 4 || surface->w < kWidth || surface->h < kHeight) {
    ADD_FAILURE() << "the window has no surface of 32-bit pixels";
    return pixels;
  }
  pixels.resize(static_cast<size_t>(kWidth) * kHeight);
  SDL_LockSurface(surface);
  for (int32_t y = 0; y < kHeight; ++y) {
    std::memcpy(&pixels[static_cast<size_t>(y) * kWidth],
                static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch, kWidth * 4);
  }
  SDL_UnlockSurface(surface);
  for (uint32_t& pixel : pixels) pixel &= 0xFFFFFFu;
  return pixels;
}

struct Shown {
  platform::WindowHandle window = 0;
  std::unique_ptr<IRenderDevice> device;
  SceneTextures textures;
};

Shown MakeWindowDevice(platform::IRenderSystem& system) {
  Shown shown;
  platform::WindowDescription description;
  description.width = kWidth;
  description.height = kHeight;
  shown.window = platform::CreateHostWindow(description);
  EXPECT_NE(shown.window, 0u);
  platform::PresentParameters parameters;
  parameters.window = shown.window;
  EXPECT_EQ(system.CreateDevice(0, parameters, &shown.device), platform::kRenderOk);
  if (shown.device) shown.textures = MakeTextures(*shown.device);
  return shown;
}

using PartialFrame = DummyVideo;

TEST_F(PartialFrame, AFrameDrawnAgainWhereItChangedEqualsTheFrameDrawnWhole) {
  std::string error;
  ASSERT_TRUE(platform::StartVideo(&error)) << error;
  auto system = platform::CreateHostRenderSystem();
  Shown partly = MakeWindowDevice(*system);
  ASSERT_TRUE(partly.device);
  int step = 0;
  partly.device->SetSceneRepaint([&] { DrawScene(*partly.device, partly.textures, step); });
  constexpr int kSteps = 6;
  for (step = 0; step < kSteps; ++step) {
    SCOPED_TRACE(step);
    Change(*partly.device, partly.textures, step);
    DrawScene(*partly.device, partly.textures, step);
    ASSERT_EQ(partly.device->Present(), platform::kRenderOk);
    // The first frame goes through the back buffer and is copied whole; from the second on the
    // window's surface holds the frame, drawn again where it changed from the third on.
    const std::vector<uint32_t> drawn = WindowColours(partly.window);

    // The same scene as the first frame of a window of its own, drawn whole into its back buffer.
    Shown whole = MakeWindowDevice(*system);
    ASSERT_TRUE(whole.device);
    for (int change = 0; change <= step; ++change) Change(*whole.device, whole.textures, change);
    DrawScene(*whole.device, whole.textures, step);
    EXPECT_EQ(drawn, Colours(*whole.device));
    whole.device.reset();
    platform::DestroyHostWindow(whole.window);
  }
  partly.device.reset();
  platform::DestroyHostWindow(partly.window);
}

// Render targets drawn into in the middle of a frame, as a character is drawn into its own
// target: `kept` shows a picture that changes every other step and is left as it is between;
// `twice` is shown, drawn into again and shown again elsewhere in the same frame at step 4; at
// step 5 a texture the frame showed already changes while a target is being drawn into.
struct Targets {
  TextureId kept = 0, twice = 0;
};
constexpr int32_t kTargetSide = 40;

void DrawIntoTarget(IRenderDevice& device, TextureId target, TextureId picture, float x, float y) {
  ASSERT_EQ(device.SetRenderTarget(target), platform::kRenderOk);
  ASSERT_EQ(device.ClearArea(Rect{0, 0, kTargetSide, kTargetSide}, 0), platform::kRenderOk);
  Quad(device, picture,
       {{x, y, 0, 0, ~0u}, {x + 16, y, 16, 0, ~0u}, {x + 16, y + 12, 16, 12, ~0u}, {x, y + 12, 0, 12, ~0u}},
       QuadBlend::kOpaque);
  ASSERT_EQ(device.SetRenderTarget(0), platform::kRenderOk);
}

void ShowTarget(IRenderDevice& device, TextureId target, float x, float y) {
  const float side = kTargetSide;
  Quad(device, target,
       {{x, y, 0, 0, ~0u},
        {x + side, y, side, 0, ~0u},
        {x + side, y + side, side, side, ~0u},
        {x, y + side, 0, side, ~0u}},
       QuadBlend::kAlpha);
}

// `redrawKept`: the kept target is drawn into (its picture of this step); otherwise it holds the
// picture of the step before.
void DrawTargetScene(IRenderDevice& device, const SceneTextures& textures, const Targets& targets, int step,
                     bool redrawKept) {
  ASSERT_EQ(device.BeginScene(), platform::kRenderOk);
  const float w = kWidth, h = kHeight;
  Quad(device, textures.back, {{0, 0, 0, 0, ~0u}, {w, 0, w, 0, ~0u}, {w, h, w, h, ~0u}, {0, h, 0, h, ~0u}},
       QuadBlend::kOpaque);
  Quad(device, textures.layer, {{0, 0, 0, 0, ~0u}, {w, 0, w, 0, ~0u}, {w, h, w, h, ~0u}, {0, h, 0, h, ~0u}},
       QuadBlend::kAlpha);
  if (redrawKept) DrawIntoTarget(device, targets.kept, textures.sprite, 4.0f + 6.0f * (step / 2), 10.0f);
  if (step == 5) {
    ASSERT_EQ(device.SetRenderTarget(targets.twice), platform::kRenderOk);
    Change(device, textures, step);
    ASSERT_EQ(device.SetRenderTarget(0), platform::kRenderOk);
  }
  ShowTarget(device, targets.kept, 90, 40);
  if (step == 4) {
    DrawIntoTarget(device, targets.twice, textures.mark, 3, 5);
    ShowTarget(device, targets.twice, 10, 50);
    DrawIntoTarget(device, targets.twice, textures.sprite, 20, 25);
    ShowTarget(device, targets.twice, 40, 55);
  }
  const float mx = 28.0f + 9.0f * step, my = 40.0f - 3.0f * step;
  Quad(device, textures.mark,
       {{mx, my, 0, 0, ~0u}, {mx + 6, my, 6, 0, ~0u}, {mx + 6, my + 6, 6, 6, ~0u}, {mx, my + 6, 0, 6, ~0u}},
       QuadBlend::kAlpha);
  ASSERT_EQ(device.EndScene(), platform::kRenderOk);
}

Targets MakeTargets(IRenderDevice& device) {
  Targets made{device.CreateTexture(kTargetSide, kTargetSide, true),
               device.CreateTexture(kTargetSide, kTargetSide, true)};
  EXPECT_NE(made.kept, 0u);
  EXPECT_NE(made.twice, 0u);
  return made;
}

TEST_F(PartialFrame, AFrameThatDrawsIntoRenderTargetsOnTheWayEqualsTheFrameDrawnWhole) {
  std::string error;
  ASSERT_TRUE(platform::StartVideo(&error)) << error;
  auto system = platform::CreateHostRenderSystem();
  Shown partly = MakeWindowDevice(*system);
  ASSERT_TRUE(partly.device);
  const Targets targets = MakeTargets(*partly.device);
  int step = 0;
  partly.device->SetSceneRepaint([&] { DrawTargetScene(*partly.device, partly.textures, targets, step, false); });
  constexpr int kSteps = 8;
  for (step = 0; step < kSteps; ++step) {
    SCOPED_TRACE(step);
    if (step != 5) Change(*partly.device, partly.textures, step);
    DrawTargetScene(*partly.device, partly.textures, targets, step, step % 2 == 0);
    ASSERT_EQ(partly.device->Present(), platform::kRenderOk);
    const std::vector<uint32_t> drawn = WindowColours(partly.window);

    // The same frame drawn whole by a window of its own, its targets drawn afresh.
    Shown whole = MakeWindowDevice(*system);
    ASSERT_TRUE(whole.device);
    const Targets wholeTargets = MakeTargets(*whole.device);
    // The layer's changes so far; that of step 5 is made by its scene.
    for (int change = 0; change <= step; ++change)
      if (change != 5 || step > 5) Change(*whole.device, whole.textures, change);
    if (step % 2 == 1) {
      // What the kept target held since the step before.
      ASSERT_EQ(whole.device->BeginScene(), platform::kRenderOk);
      DrawIntoTarget(*whole.device, wholeTargets.kept, whole.textures.sprite, 4.0f + 6.0f * (step / 2), 10.0f);
      ASSERT_EQ(whole.device->EndScene(), platform::kRenderOk);
    }
    DrawTargetScene(*whole.device, whole.textures, wholeTargets, step, step % 2 == 0);
    EXPECT_EQ(drawn, Colours(*whole.device));
    whole.device.reset();
    platform::DestroyHostWindow(whole.window);
  }
  partly.device.reset();
  platform::DestroyHostWindow(partly.window);
}

}  // namespace
