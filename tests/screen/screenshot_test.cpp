// A layered picture drawn into a real window on an X server (run under xvfb-run) and read back
// from the server, as the player would see it: a background composed in software into the
// primary layer, and texture sprites over it, one of them half transparent and one turned.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "frame/view.h"
#include "graphics/direct3d_app.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_texture.h"
#include "platform/clock.h"
#include "platform/window_host.h"
#include "support/app_fixture.h"
#include "x11_capture.h"

namespace {

constexpr uint32_t kSky = 0xFF3060A0;     // background
constexpr uint32_t kFigure = 0xFFE0C0A0;  // opaque figure
constexpr uint32_t kGlass = 0x80FFFFFF;   // half-transparent white pane
constexpr uint32_t kBar = 0xFF20C040;     // the turned bar
constexpr uint32_t kRing = 0xFFC02080;    // the heart of a picture that is clear around it

struct Rgb {
  int r, g, b;
};

Rgb Blend(uint32_t under, uint32_t over) {
  const int a = static_cast<int>(over >> 24);
  auto mix = [a](int d, int s) { return (s * a + d * (255 - a)) / 255; };
  return {mix((under >> 16) & 0xFF, (over >> 16) & 0xFF), mix((under >> 8) & 0xFF, (over >> 8) & 0xFF),
          mix(under & 0xFF, over & 0xFF)};
}

Rgb Opaque(uint32_t colour) {
  return {static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
          static_cast<int>(colour & 0xFF)};
}

class ScreenshotTest : public AppFixture {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    AppFixture::SetUp();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    ASSERT_TRUE(platform::StartVideo(&error)) << error;
    LoadApp();
  }
  void TearDown() override {
    if (!std::getenv("DISPLAY")) return;
    sprites_.clear();
    DeleteDirect3DApp();
    DeleteView();
    platform::StopVideo();
    AppFixture::TearDown();
  }

  void Pump(uint32_t milliseconds) {
    const uint32_t start = platform::Now();
    platform::Message message;
    while (platform::Now() - start < milliseconds) {
      while (platform::PeekAppMessage(&message)) platform::DispatchAppMessage(message);
      platform::SleepMs(5);
    }
  }

  CSprite* AddTexture(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, uint32_t priority) {
    auto sprite = std::make_unique<CSpriteTexture>();
    EXPECT_EQ(sprite->Create(x, y, w, h, priority), 1);
    sprite->FillRect(0, 0, w, h, colour, 1);
    sprite->SetVisible(1);
    CSprite* raw = sprite.get();
    sprites_.push_back(std::move(sprite));
    return raw;
  }

  std::vector<std::unique_ptr<CSprite>> sprites_;
};

TEST_F(ScreenshotTest, LayeredPictureAsTheServerShowsIt) {
  CTalvirView* view = GetView();
  view->Create();
  view->Show(SW_SHOW);
  ASSERT_EQ(GetDirect3DApp()->Create(), 1);

  // Background: a software sprite, composed into the primary layer.
  auto background = std::make_unique<CSpriteLayer>();
  ASSERT_EQ(background->Create(0, 0, 1280, 720, 10), 1);
  background->FillRect(0, 0, 1280, 720, kSky, 1);
  background->SetVisible(1);
  sprites_.push_back(std::move(background));
  AddTexture(100, 100, 200, 300, kFigure, 20);
  AddTexture(250, 200, 200, 100, kGlass, 30);
  auto* bar = static_cast<CSpriteTexture*>(AddTexture(800, 300, 200, 20, kBar, 40));
  bar->SetRotationCenterInt(100, 10);
  bar->SetAngle(90.0f);  // a vertical bar 20 wide, 200 high, centred on (900, 310)

  Pump(300);
  Redraw();
  Pump(200);
  Redraw();
  SDL_Window* window = SDL_GetWindowFromID(1);
  for (uint32_t id = 1; !window && id < 16; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  const int band = platform::GetMenuBarHeight();
  std::vector<uint32_t> pixels;
  auto at = [&](int x, int y) {
    const uint32_t p = pixels[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)];
    return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
  };
  struct Probe {
    const char* what;
    int x, y;
    Rgb expected;
  };
  const Probe probes[] = {
      {"background", 20, 20, Opaque(kSky)},
      {"figure", 150, 150, Opaque(kFigure)},
      {"glass over the figure", 270, 250, Blend(kFigure, kGlass)},
      {"glass over the background", 420, 250, Blend(kSky, kGlass)},
      {"turned bar, upright", 900, 230, Opaque(kBar)},
      {"beside the turned bar", 960, 310, Opaque(kSky)},
  };
  auto expectPicture = [&] {
    std::string error;
    ASSERT_TRUE(CaptureWindowArea(window, 0, band, 1280, 720, &pixels, &error)) << error;
    for (const Probe& probe : probes) {
      const Rgb seen = at(probe.x, probe.y);
      EXPECT_NEAR(seen.r, probe.expected.r, 2) << probe.what;
      EXPECT_NEAR(seen.g, probe.expected.g, 2) << probe.what;
      EXPECT_NEAR(seen.b, probe.expected.b, 2) << probe.what;
    }
  };
  {
    SCOPED_TRACE("the engine's frame");
    expectPicture();
  }
  {
    // The window shown again by the window host, without a frame of the engine's: as when a menu
    // opens over the picture. What the renderer held is not kept by every driver after a
    // present: here it is spoilt first.
    SCOPED_TRACE("the window host's repaint");
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    ASSERT_NE(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    SDL_RenderClear(renderer);
    platform::PresentWindow(view->GetHandle());
    Pump(100);
    expectPicture();
  }
}

// Frames that change in a few places are drawn and shown only there (where the X server's GL
// can show part of a frame, as Mesa's can): a pane that moves, a figure that changes colour and one that goes
// leave the rest of the picture as it was and nothing behind them. A picture clear around its
// heart is drawn again only where its heart lies, and the pane shows over and beside it.
TEST_F(ScreenshotTest, FramesChangedInPlacesShowEveryChange) {
  CTalvirView* view = GetView();
  view->Create();
  view->Show(SW_SHOW);
  ASSERT_EQ(GetDirect3DApp()->Create(), 1);
  CSprite* sky = AddTexture(0, 0, 1280, 720, kSky, 10);
  auto* figure = static_cast<CSpriteTexture*>(AddTexture(100, 100, 200, 300, kFigure, 20));
  CSprite* glass = AddTexture(250, 200, 200, 100, kGlass, 30);
  CSprite* bar = AddTexture(900, 500, 100, 40, kBar, 40);
  // Its heart covers (330, 230)-(370, 270).
  auto* ring = static_cast<CSpriteTexture*>(AddTexture(250, 180, 200, 140, 0x00000000, 25));
  ring->FillRect(80, 50, 40, 40, kRing, 1);
  (void)sky;
  Pump(300);
  Redraw();
  Pump(200);
  // Where the GL cannot show part of a frame (a server or driver without the copy of a
  // rectangle), every frame is shown whole: the pictures must be the same either way.
  if (!platform::CanPresentPart(view->GetHandle())) std::printf("every frame is shown whole here\n");
  SDL_Window* window = SDL_GetWindowFromID(1);
  for (uint32_t id = 1; !window && id < 16; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  const int band = platform::GetMenuBarHeight();
  struct Probe {
    int x, y;
    Rgb expected;
  };
  auto expectPicture = [&](const std::vector<Probe>& probes) {
    std::vector<uint32_t> pixels;
    std::string error;
    ASSERT_TRUE(CaptureWindowArea(window, 0, band, 1280, 720, &pixels, &error)) << error;
    for (const Probe& probe : probes) {
      const uint32_t p = pixels[static_cast<size_t>(probe.y) * 1280 + static_cast<size_t>(probe.x)];
      const Rgb seen{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
      EXPECT_NEAR(seen.r, probe.expected.r, 2) << probe.x << "," << probe.y;
      EXPECT_NEAR(seen.g, probe.expected.g, 2) << probe.x << "," << probe.y;
      EXPECT_NEAR(seen.b, probe.expected.b, 2) << probe.x << "," << probe.y;
    }
  };
  // The pane goes right in steps, over the figure and off it: the first frame after a whole one
  // is drawn whole, the later ones only where they changed.
  for (int32_t step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    const int32_t x = 250 + step * 60;
    glass->SetPosition(x, 200);
    Redraw();
    Pump(50);
    auto under = [](int32_t px) { return px < 300 ? kFigure : px >= 330 && px < 370 ? kRing : kSky; };
    expectPicture({{x + 5, 250, Blend(under(x + 5), kGlass)},
                   {x - 5, 250, Opaque(under(x - 5))},
                   {350, 250, x <= 350 ? Blend(kRing, kGlass) : Opaque(kRing)},
                   {270, 190, Opaque(kFigure)},
                   {150, 150, Opaque(kFigure)},
                   {950, 520, Opaque(kBar)}});
  }
  {
    SCOPED_TRACE("a figure changes colour; another far away goes");
    figure->FillRect(0, 0, 200, 300, kBar, 1);
    bar->SetVisible(0);
    Redraw();
    Pump(50);
    expectPicture({{150, 150, Opaque(kBar)}, {950, 520, Opaque(kSky)}, {600, 250, Blend(kSky, kGlass)}});
  }
  {
    // The figure was one colour, which the device may keep as that colour: the part changed
    // shows, and so does the colour all around it, also where the figure is drawn anew (moved).
    SCOPED_TRACE("a part of a figure of one colour changes, and the figure moves");
    figure->FillRect(40, 100, 60, 100, kFigure, 1);
    Redraw();
    Pump(50);
    expectPicture({{170, 250, Opaque(kFigure)}, {150, 150, Opaque(kBar)}, {250, 250, Opaque(kBar)}});
    figure->SetPosition(110, 100);
    Redraw();
    Pump(50);
    expectPicture({{180, 250, Opaque(kFigure)},
                   {115, 105, Opaque(kBar)},
                   {160, 150, Opaque(kBar)},
                   {260, 250, Opaque(kBar)},
                   {305, 395, Opaque(kBar)},
                   {160, 395, Opaque(kBar)},
                   {105, 250, Opaque(kSky)}});
  }
  {
    // The picture a save keeps is the one the window shows, whole and at its place: after frames
    // shown in part the device copies it from the window rather than drawing the scene again.
    SCOPED_TRACE("the picture kept for a save");
    CSpriteLayer kept;
    ASSERT_EQ(kept.Create(0, 0, 1280, 720, CSprite::kNoPriority), 1);
    GetDirect3DApp()->CaptureScreen(&kept);
    std::vector<uint32_t> shown;
    std::string error;
    ASSERT_TRUE(CaptureWindowArea(window, 0, band, 1280, 720, &shown, &error)) << error;
    size_t differing = 0;
    std::string first;
    kept.Lock();
    for (int32_t y = 0; y < 720; ++y) {
      for (int32_t x = 0; x < 1280; ++x) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, kept.GetPixelAddress(x, y), 4);
        const uint32_t expected = 0xFF000000u | shown[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)];
        if (pixel == expected) continue;
        if (differing++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    }
    kept.Unlock();
    EXPECT_EQ(differing, 0u) << "first at " << first;
  }
}

}  // namespace
