/*
 * Drives the application object through creation, screen mode changes, device loss, resizing,
 * redraws and screen capture, with a fake render system standing in for the graphics device. A
 * test usually writes its settings or edits the adapters first, then creates the app, since the
 * window size and display modes are taken up at creation or at a mode change. The device's answers
 * are queued in a shared script, which also counts presents, resets and level tests, so a test can
 * check both what the app returned and what it asked of the device. Pixel checks read the back
 * buffer or a captured layer. The app, the render system factory and the character hooks are
 * global, so they are undone before the next test.
 */
#include "graphics/direct3d_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fake_render_system.h"
#include "frame/render_lock.h"
#include "frame/screen_mapping.h"
#include "frame/user_config.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_manager.h"
#include "graphics/sprite_texture.h"
#include "platform/emote_driver.h"
#include "support/app_fixture.h"

namespace {

using platform::DisplayMode;
using testing_support::FakeRenderSystem;
using testing_support::FakeSystemConfig;
using testing_support::MakeAdapter;

constexpr uint32_t kX8 = platform::kFormatX8R8G8B8;

// Installs the fake display and device around the app. The default display is 1920x1080 and also
// offers 1280x720, the logical size, so tests that need that mode to be absent replace the adapter
// or its mode list.
class Direct3DAppTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    config_ = std::make_shared<FakeSystemConfig>();
    config_->adapters.push_back(MakeAdapter(0, 0, 1920, 1080, {{1920, 1080, 60, kX8}, {1280, 720, 60, kX8}}));
    // The lambda holds its own reference to the configuration, so edits made through config_ after
    // this point still reach the render system built by Create.
    SetRenderSystemFactory([config = config_] { return std::make_unique<FakeRenderSystem>(config); });
  }
  void TearDown() override {
    // The app goes first, while the factory and the base fixture's environment still exist. Some
    // tests have deleted it already, so this call must also cope with there being no app.
    DeleteDirect3DApp();
    SetRenderSystemFactory(nullptr);
    AppFixture::TearDown();
  }
  // Success is 1 here, while ChangeScreenMode, Present, Resize and ResetDevice report success as
  // 0. The check is an EXPECT, so a failed creation is reported but the caller still gets the
  // pointer.
  CDirect3DApp* CreateApp() {
    CDirect3DApp* app = GetDirect3DApp();
    EXPECT_EQ(app->Create(), 1);
    return app;
  }
  testing_support::FakeDeviceScript& Script() { return *config_->script; }

  // Shared by the test, the factory and the render systems it makes; it exposes the devices
  // created, the last device and the script.
  std::shared_ptr<FakeSystemConfig> config_;
};

TEST(DrawnSize, FollowsTheDrawMode) {
  struct Case {
    int32_t w, h, mode;
    DrawnSize expected;
  };
  // Mode 1 on 1600x800 shows the choice: full width would need 1600 * 720 / 1280 = 900 lines, more
  // than 800, so the height is kept and the width becomes 800 * 1280 / 720 = 1422, rounded down.
  // On 1920x1200, mode 2 keeps the width, mode 3 keeps the height and may run past the sides, mode
  // 4 stretches to both, and the unlisted value 9 falls back to the logical size.
  const Case cases[] = {
      {1920, 1080, 1, {1920, 1080}},  // the same shape fills the screen
      {1280, 1024, 1, {1280, 720}},   // one side equal: the logical size
      {1600, 800, 1, {1422, 800}},    // too tall at full width: full height
      {1920, 1200, 2, {1920, 1080}}, {1920, 1200, 3, {2133, 1200}},
      {1920, 1200, 4, {1920, 1200}}, {1920, 1200, 9, {1280, 720}},
  };
  for (const Case& c : cases) {
    const DrawnSize size = ComputeDrawnSize(c.w, c.h, 1280, 720, c.mode);
    EXPECT_EQ(size.width, c.expected.width) << c.w << "x" << c.h << " mode " << c.mode;
    EXPECT_EQ(size.height, c.expected.height) << c.w << "x" << c.h << " mode " << c.mode;
  }
}

TEST_F(Direct3DAppTest, CreatesTheWindowDeviceAndThePrimaryLayer) {
  SetConfigInt("/Screen/Window/Width", 1920);
  SetConfigInt("/Screen/Window/Height", 1080);
  CDirect3DApp* app = CreateApp();
  ASSERT_EQ(config_->created.size(), 1u);
  EXPECT_TRUE(config_->created[0].windowed);
  EXPECT_EQ(config_->created[0].backBufferWidth, 1920);
  EXPECT_EQ(config_->created[0].backBufferHeight, 1080);
  EXPECT_EQ(app->GetState(), CDirect3DApp::kStateCreated | CDirect3DApp::kStateRestored);
  EXPECT_EQ(app->GetScreenMode(), 0u);
  // The scale leads from window pixels to logical ones: 1280 / 1920 is about 0.667, so a window
  // wider than the logical screen gives a value below 1.
  EXPECT_FLOAT_EQ(app->GetScaleX(), 1280.0f / 1920.0f);
  EXPECT_FLOAT_EQ(GetScreenMapping().scaleY, 720.0f / 1080.0f);

  CSpriteTexture* primary = app->GetPrimaryLayer();
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary->GetPriority(), 0u);
  EXPECT_EQ(primary->IsVisible(), 1);
  EXPECT_EQ(GetSpriteManager(), app->GetSpriteManager());
  // With priority 0 the primary layer stands at the front of the manager's list.
  EXPECT_EQ(GetSpriteManager()->GetSprites().front(), static_cast<CSprite*>(primary));
  EXPECT_TRUE(IsDrawingReady());
  EXPECT_EQ(GetDrawingDevice(), app);

  // An empty screen is the opaque clear colour, drawn at the back buffer's size.
  Redraw();
  EXPECT_EQ(Script().presents, 1);
  uint8_t pixel[4];
  // The point (1900, 1000) lies outside 1280x720, so it is opaque only if the clear covered the
  // whole 1920x1080 back buffer rather than the logical area.
  ASSERT_EQ(config_->lastDevice->ReadPixels(platform::Rect{1900, 1000, 1901, 1001}, pixel, 4), 0);
  EXPECT_EQ(pixel[3], 255);
  // The OR of the three colour bytes is zero only when each of them is zero.
  EXPECT_EQ(pixel[0] | pixel[1] | pixel[2], 0);
}

TEST_F(Direct3DAppTest, RefusesDisplaysWithoutAUsableDevice) {
  struct Case {
    const char* name;
    std::function<void(FakeSystemConfig&)> setUp;
    uint32_t expected;
  };
  const Case cases[] = {
      {"no display", [](FakeSystemConfig& c) { c.adapters.clear(); }, kD3dNoDevice},
      {"16-bit colours only",
       [](FakeSystemConfig& c) {
         c.adapters[0].modes = {{1280, 720, 60, platform::kFormatA4R4G4B4}};
         c.adapters[0].desktop.format = platform::kFormatA4R4G4B4;
       },
       kD3dNoDevice},
      {"a device that draws nothing", [](FakeSystemConfig& c) { c.caps.nullReference = true; }, kD3dNoReferenceDevice},
  };
  for (const Case& c : cases) {
    // Each case gets its own configuration and factory in place of the fixture's, so a change such
    // as the cleared adapter list does not leak into the next case.
    auto config = std::make_shared<FakeSystemConfig>();
    config->adapters.push_back(MakeAdapter(0, 0, 1280, 720));
    c.setUp(*config);
    SetRenderSystemFactory([config] { return std::make_unique<FakeRenderSystem>(config); });
    // The error codes are declared unsigned, so the signed result is cast before comparing.
    // Drawing must stay marked as not ready after a refused creation.
    EXPECT_EQ(static_cast<uint32_t>(GetDirect3DApp()->Create()), c.expected) << c.name;
    EXPECT_FALSE(IsDrawingReady()) << c.name;
    DeleteDirect3DApp();
  }
}

TEST_F(Direct3DAppTest, SwitchesToFullScreenAndBack) {
  SetConfigInt("/Screen/ChangeMode", 1);
  CDirect3DApp* app = CreateApp();

  // The display offers the logical size: an exclusive mode of that size.
  ASSERT_EQ(app->ChangeScreenMode(), 0);
  EXPECT_EQ(app->GetScreenMode(), 1u);
  EXPECT_FALSE(app->GetPresentParameters().windowed);
  EXPECT_EQ(app->GetPresentParameters().fullScreenMode.width, 1280u);
  EXPECT_EQ(app->GetDestination().width, 1280);
  EXPECT_EQ(app->GetState() & CDirect3DApp::kStateRestored, CDirect3DApp::kStateRestored);
  EXPECT_EQ(app->GetActive() & 1u, 1u);

  // The same call toggles: a second one leaves full screen and restores a windowed device of 1280
  // pixels, the width in use when no window size is configured.
  ASSERT_EQ(app->ChangeScreenMode(), 0);
  EXPECT_EQ(app->GetScreenMode(), 0u);
  EXPECT_TRUE(app->GetPresentParameters().windowed);
  EXPECT_EQ(app->GetPresentParameters().backBufferWidth, 1280);
}

TEST_F(Direct3DAppTest, WithoutAModeOfTheLogicalSizeTheFullScreenIsAWindowOverTheDisplay) {
  SetConfigInt("/Screen/ChangeMode", 1);
  // Dropping 1280x720 from the list leaves no exclusive mode of the logical size, so even with
  // ChangeMode set the result is mode 2: a windowed device as large as the desktop, with a scale
  // of 1280 / 1920.
  config_->adapters[0].modes = {{1920, 1080, 60, kX8}};
  CDirect3DApp* app = CreateApp();
  ASSERT_EQ(app->ChangeScreenMode(), 0);
  EXPECT_EQ(app->GetScreenMode(), 2u);
  EXPECT_TRUE(app->GetPresentParameters().windowed);
  EXPECT_EQ(app->GetPresentParameters().backBufferWidth, 1920);
  EXPECT_EQ(app->GetDestination().width, 1920);
  EXPECT_EQ(app->GetDestination().x, 0);
  EXPECT_NEAR(app->GetScaleX(), 0.6667f, 1e-4f);
}

TEST_F(Direct3DAppTest, AWiderDrawnScreenIsCentredAndTheViewportStartsAtZero) {
  SetConfigInt("/Screen/Full/DrawMode", 3);
  config_->adapters[0] = MakeAdapter(0, 0, 1920, 1200);
  CDirect3DApp* app = CreateApp();
  ASSERT_EQ(app->ChangeScreenMode(), 0);
  // Draw mode 3 fills the 1200 lines, giving a width of 1200 * 1280 / 720 = 2133. Centring it
  // gives (1920 - 2133) / 2 = -106, as integer division drops the half towards zero.
  EXPECT_EQ(app->GetDestination().x, -106);
  EXPECT_EQ(app->GetDestination().width, 2133);
  ASSERT_FALSE(Script().viewports.empty());
  // The viewport is kept inside the back buffer although the picture starts left of it; the
  // negative offset is carried by the screen mapping instead.
  EXPECT_EQ(Script().viewports.back().left, 0);
  EXPECT_EQ(GetScreenMapping().offsetX, -106.0f);
}

TEST_F(Direct3DAppTest, NearestMonitor) {
  config_->adapters = {MakeAdapter(0, 0, 1000, 1000), MakeAdapter(2000, 0, 1000, 1000)};
  CDirect3DApp* app = CreateApp();
  struct Case {
    int32_t x, y;
    int32_t expectedLeft;
  };
  // The displays span 0 to 1000 and 2000 to 3000, with a gap between. The point 1500 is 500 from
  // both edges, so the tie goes to the earlier one, while 2400 lies inside the second.
  const Case cases[] = {
      {1500, 500, 0},     // equally far: the first display
      {2400, 500, 2000},  // nearer the second
      {90000, 500, 0},    // both too far: the first
  };
  for (const Case& c : cases) {
    platform::Rect monitor;
    app->FindNearestMonitor(&monitor, c.x, c.y);
    EXPECT_EQ(monitor.left, c.expectedLeft) << c.x;
  }
}

TEST_F(Direct3DAppTest, ALostDeviceSkipsFramesUntilItCanBeReset) {
  CDirect3DApp* app = CreateApp();
  // A loss found while presenting is not reported as a failure: Present returns 0 and only sets
  // the lost state, which the next Render acts on.
  Script().presentResults.push_back(platform::kRenderDeviceLost);
  EXPECT_EQ(app->Present(), 0);
  EXPECT_EQ(app->GetState() & CDirect3DApp::kStateLost, CDirect3DApp::kStateLost);

  // While the device still answers that it is lost, a reset would be useless, so the frame is
  // skipped and the reset count stays at 0.
  Script().cooperativeLevels = {platform::kRenderDeviceLost};
  EXPECT_LT(app->Render(), 0);  // not drawn
  EXPECT_EQ(Script().resets, 0);

  // Two answers are queued because the level is asked for more than once in this frame: Render has
  // to learn that a reset is possible, and the reset does its own testing.
  Script().cooperativeLevels = {platform::kRenderDeviceNotReset, platform::kRenderDeviceNotReset};
  EXPECT_LT(app->Render(), 0);  // reset, still not drawn in this frame
  EXPECT_EQ(Script().resets, 1);
  EXPECT_EQ(app->GetState() & CDirect3DApp::kStateRestored, CDirect3DApp::kStateRestored);

  // With the queue used up the device answers normally, so this frame is drawn and the lost state
  // is cleared.
  EXPECT_EQ(app->Render(), 0);
  EXPECT_EQ(app->GetState() & CDirect3DApp::kStateLost, 0u);
}

TEST_F(Direct3DAppTest, ResetTriesSixtyTimesThenResetsAnywayAndStopsOnAnInternalError) {
  CDirect3DApp* app = CreateApp();
  // Sixty failing answers use up the retries exactly. The reset is then made regardless, which is
  // why one reset is counted and the call still returns 0.
  Script().cooperativeLevels.assign(60, platform::kRenderFail);
  EXPECT_EQ(app->ResetDevice(), 0);
  EXPECT_EQ(Script().resets, 1);
  EXPECT_EQ(Script().cooperativeTests, 60);

  // A driver error is not retried like the failures above: it leaves ResetDevice as an exception,
  // so callers cannot rely on the return value alone.
  Script().cooperativeLevels = {platform::kRenderDriverInternalError};
  EXPECT_THROW(app->ResetDevice(), tagDirect3DExecException);
}

TEST_F(Direct3DAppTest, WaitingForTheVerticalBlankDropsFramesOutsideIt) {
  SetConfigInt("/Direct3D/VSyncWait", 1);
  CDirect3DApp* app = CreateApp();
  EXPECT_TRUE(Script().vsync);
  // Zero means that the raster query succeeded, so its answer counts: outside the vertical blank
  // the frame is dropped, yet Present still returns 0.
  Script().rasterResult = 0;
  Script().inVerticalBlank = false;
  EXPECT_EQ(app->Present(), 0);
  EXPECT_EQ(Script().presents, 0);
  Script().inVerticalBlank = true;
  EXPECT_EQ(app->Present(), 0);
  EXPECT_EQ(Script().presents, 1);
  Script().rasterResult = platform::kRenderFail;  // the host cannot tell: present
  Script().inVerticalBlank = false;
  EXPECT_EQ(app->Present(), 0);
  EXPECT_EQ(Script().presents, 2);
}

TEST_F(Direct3DAppTest, PresentReportsFailuresOtherThanLossAndOcclusion) {
  CDirect3DApp* app = CreateApp();
  // The results are consumed in order. An occluded window counts as success, while the general
  // failure is handed back to the caller unchanged.
  Script().presentResults = {platform::kRenderPresentOccluded, platform::kRenderFail};
  EXPECT_EQ(app->Present(), 0);
  EXPECT_EQ(app->Present(), platform::kRenderFail);
}

TEST_F(Direct3DAppTest, CaptureDrawsTheSceneAtTheLogicalSize) {
  // The window is 1.5 times the logical size, so a capture that wrongly kept the window's scale
  // would put the marker at 150 instead of 100.
  SetConfigInt("/Screen/Window/Width", 1920);
  SetConfigInt("/Screen/Window/Height", 1080);
  CDirect3DApp* app = CreateApp();
  CSpriteTexture marker;
  ASSERT_EQ(marker.Create(100, 100, 10, 10, 5), 1);
  marker.FillRect(0, 0, 10, 10, 0x80FF0000, 1);  // half-transparent red
  marker.SetVisible(1);

  CSpriteLayer target;
  ASSERT_EQ(target.Create(0, 0, 1280, 720, CSprite::kNoPriority), 1);
  app->CaptureScreen(&target);
  // The pixel address is only used between Lock and Unlock, and the value is copied out before the
  // layer is unlocked.
  auto pixel = [&](int32_t x, int32_t y) {
    target.Lock();
    uint32_t value;
    std::memcpy(&value, target.GetPixelAddress(x, y), 4);
    target.Unlock();
    return value;
  };
  // At its logical place and size, half red on black, opaque.
  for (const uint32_t inside : {pixel(100, 100), pixel(109, 109)}) {
    // The mask leaves alpha, green and blue: alpha must be full although the marker is half
    // transparent. Red is 255 * 0x80 / 255 = 128, with one step allowed for rounding.
    EXPECT_EQ(inside & 0xFF00FFFFu, 0xFF000000u);
    EXPECT_NEAR(static_cast<int>((inside >> 16) & 0xFF), 128, 1);
  }
  // The marker covers 100 to 109, so 110 and 99 are the first pixels beyond its edges and must
  // show the plain background.
  EXPECT_EQ(pixel(110, 110), 0xFF000000u);
  EXPECT_EQ(pixel(99, 100), 0xFF000000u);
  // The window's drawing comes back afterwards.
  EXPECT_EQ(app->GetDestination().width, 1920);
  EXPECT_FLOAT_EQ(app->GetScaleX(), 1280.0f / 1920.0f);
  EXPECT_FLOAT_EQ(app->GetCaptureScaleX(), 1.0f);
}

// A window sized away from the logical screen draws its sprites smoothed: every line one pixel
// wide (the strokes of small captions) still shows in a shrunk window, where taking the nearest
// texel loses one in five at 80%. A window of the logical size still shows the sprites' exact
// pixels.
TEST_F(Direct3DAppTest, AScaledWindowKeepsEveryLineOnePixelWide) {
  constexpr uint32_t kWhite = 0xFFFFFFFF;
  constexpr uint32_t kBlack = 0xFF000000;
  constexpr int32_t kSpacing = 4;  // a line on every fourth pixel
  constexpr int32_t kLines = 30;
  constexpr int32_t kLength = 40;
  constexpr platform::Point kColumnsAt = {200, 100};  // vertical lines
  constexpr platform::Point kRowsAt = {400, 100};     // horizontal lines
  // The scales are 0.8, 0.5 and 1; the last is the case in which no smoothing may show.
  for (const auto& [width, height] : {std::pair{1024, 576}, std::pair{640, 360}, std::pair{1280, 720}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    SetConfigInt("/Screen/Window/Width", width);
    SetConfigInt("/Screen/Window/Height", height);
    CDirect3DApp* app = CreateApp();
    {
      // The inner block destroys both sprites before the app is deleted at the end of the round.
      CSpriteTexture columns;
      CSpriteTexture rows;
      ASSERT_EQ(columns.Create(kColumnsAt.x, kColumnsAt.y, kSpacing * kLines, kLength, 5), 1);
      ASSERT_EQ(rows.Create(kRowsAt.x, kRowsAt.y, kLength, kSpacing * kLines, 5), 1);
      columns.FillRect(0, 0, kSpacing * kLines, kLength, kBlack, 1);
      rows.FillRect(0, 0, kLength, kSpacing * kLines, kBlack, 1);
      for (int32_t line = 0; line < kLines; ++line) {
        columns.FillRect(kSpacing * line, 0, 1, kLength, kWhite, 1);
        rows.FillRect(0, kSpacing * line, kLength, 1, kWhite, 1);
      }
      columns.SetVisible(1);
      rows.SetVisible(1);
      Redraw();

      std::vector<uint32_t> frame(static_cast<size_t>(width) * height);
      ASSERT_EQ(config_->lastDevice->ReadPixels(platform::Rect{0, 0, width, height},
                                                reinterpret_cast<uint8_t*>(frame.data()), width * 4),
                0);
      const double scale = static_cast<double>(width) / app->GetLogicalWidth();
      const int32_t stride = width;  // a structured binding is not captured by older compilers
      const auto red = [&](int32_t x, int32_t y) { return (frame[static_cast<size_t>(y) * stride + x] >> 16) & 0xFF; };
      // The window's pixels that the logical pixel `at` (and its nearest sampling) falls on.
      const auto span = [scale](int32_t at) {
        // Both ends are inclusive, with a pixel to spare on the left for sampling that rounds
        // down. At scale 0.5 the logical pixel 204 gives floor(102) - 1 = 101 and ceil(102.5) =
        // 103.
        return std::pair{static_cast<int32_t>(std::floor(at * scale)) - 1,
                         static_cast<int32_t>(std::ceil((at + 1) * scale))};
      };
      // The scans cross the lines at half their length, at logical y 120 and x 420, away from the
      // ends, where smoothing would also blend in the background.
      const int32_t acrossColumns = static_cast<int32_t>((kColumnsAt.y + kLength / 2) * scale);
      const int32_t acrossRows = static_cast<int32_t>((kRowsAt.x + kLength / 2) * scale);
      for (int32_t line = 0; line < kLines; ++line) {
        uint32_t column = 0;
        const auto [left, right] = span(kColumnsAt.x + kSpacing * line);
        for (int32_t x = left; x <= right; ++x) column = std::max(column, red(x, acrossColumns));
        uint32_t row = 0;
        const auto [top, bottom] = span(kRowsAt.y + kSpacing * line);
        for (int32_t y = top; y <= bottom; ++y) row = std::max(row, red(acrossRows, y));
        // Black reads 0 and white 255, so 0x40 asks for about a quarter of full brightness in the
        // brightest pixel of the span. A line that was skipped altogether would read 0.
        EXPECT_GE(column, 0x40u) << "vertical line " << line;
        EXPECT_GE(row, 0x40u) << "horizontal line " << line;
      }
      if (width == app->GetLogicalWidth()) {
        for (int32_t x = 0; x < kSpacing * kLines; ++x) {
          EXPECT_EQ(frame[static_cast<size_t>(acrossColumns) * width + kColumnsAt.x + x],
                    x % kSpacing ? kBlack : kWhite)
              << x;
        }
      }
    }
    // The next round needs a new app, because the window size it has just configured is taken up
    // by Create.
    DeleteDirect3DApp();
  }
}

// A layer that takes the whole picture is read into at once; a smaller one gets the picture's
// top-left corner through a copy. Both hold the same opaque pixels where they overlap.
TEST_F(Direct3DAppTest, CaptureIntoLayersOfOtherSizesHoldsTheSamePicture) {
  CDirect3DApp* app = CreateApp();
  CSpriteTexture marker;
  ASSERT_EQ(marker.Create(100, 100, 30, 20, 5), 1);
  marker.FillRect(0, 0, 30, 20, 0x8040C020, 1);
  marker.SetVisible(1);
  auto capture = [&](int32_t width, int32_t height) {
    CSpriteLayer target;
    EXPECT_EQ(target.Create(0, 0, width, height, CSprite::kNoPriority), 1);
    app->CaptureScreen(&target);
    // The 140x130 corner holds the whole marker, which ends at (130, 120), with some background
    // around it, and it fits into the smallest layer tested, 640x360.
    std::vector<uint32_t> corner(140 * 130);
    target.Lock();
    // Rows are copied one at a time because the layer's rows are wider than the 140 pixels kept
    // here.
    for (int32_t y = 0; y < 130; ++y) std::memcpy(&corner[y * 140], target.GetPixelAddress(0, y), 140 * 4);
    target.Unlock();
    return corner;
  };
  const std::vector<uint32_t> whole = capture(1280, 720);
  EXPECT_EQ(whole[110 * 140 + 110] >> 24, 0xFFu);
  // Pixel (110, 110) is inside the marker and pixel 0 is background. Without this check, captures
  // that were all blank would compare equal below.
  EXPECT_NE(whole[110 * 140 + 110], whole[0]);
  for (const auto& [width, height] : {std::pair{1300, 740}, std::pair{640, 360}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    EXPECT_EQ(capture(width, height), whole);
  }
}

TEST_F(Direct3DAppTest, ResizeFollowsTheClientAreaOnlyWhenItChanged) {
  platform::WindowDescription description;
  description.width = 1280;
  description.height = 720;
  description.proc = platform::DefWindowProcedure;
  const platform::WindowHandle window = platform::CreateHostWindow(description);
  CDirect3DApp* app = GetDirect3DApp();
  // The window is handed over before Create so that the device is made for it and Resize has its
  // client area to follow.
  app->SetWindow(window);
  ASSERT_EQ(app->Create(), 1);

  EXPECT_EQ(app->Resize(), 0);
  EXPECT_EQ(Script().resets, 0);  // the same size: nothing happens

  platform::SetWindowPosition(window, 0, 0, 640, 360, false, true);
  EXPECT_EQ(app->Resize(), 0);
  ASSERT_EQ(Script().resets, 1);
  // The expected sizes come from the client area, as the 640x360 asked for may include the
  // window's frame.
  EXPECT_EQ(Script().resetParameters[0].backBufferWidth, platform::GetClientRect(window).Width());
  EXPECT_EQ(app->GetDestination().height, platform::GetClientRect(window).Height());
  EXPECT_FLOAT_EQ(app->GetScaleX(), 1280.0f / static_cast<float>(platform::GetClientRect(window).Width()));
  EXPECT_EQ(app->GetActive() & 1u, 1u);
  // The app is deleted while its window still exists; only then is the window destroyed.
  DeleteDirect3DApp();
  platform::DestroyHostWindow(window);
}

TEST_F(Direct3DAppTest, ARedrawAskedForByAnotherThreadIsDrawnByTheMainThread) {
  CreateApp();
  // From here on this thread counts as the main one, so the worker's request is left pending
  // instead of being drawn on the worker.
  SetMainThread();
  const int before = Script().presents;
  std::thread worker([] { CallRedrawHandler(); });
  worker.join();
  EXPECT_EQ(Script().presents, before);  // the worker drew nothing
  // Serving draws one frame and clears the request, so the second call finds nothing and returns
  // false.
  EXPECT_TRUE(ServePendingRedraw());
  EXPECT_EQ(Script().presents, before + 1);
  EXPECT_FALSE(ServePendingRedraw());
  // The main thread mark is global and would otherwise carry over into later tests.
  ForgetMainThread();
}

}  // namespace

// The animated characters draw through their own targets: around a capture they swap to
// stand-by ones, which the capture sees, and they are back afterwards; a lost device is told to
// their device.
TEST_F(Direct3DAppTest, TheAnimatedCharactersSwapTargetsAroundACaptureAndHearOfALostDevice) {
  CDirect3DApp* app = CreateApp();
  CSpriteTexture character;
  ASSERT_EQ(character.Create(100, 100, 10, 10, 5), 1);
  character.FillRect(0, 0, 10, 10, 0xFFFF0000, 1);  // red in its own target
  character.SetVisible(1);
  platform::IEmoteDevice* device = platform::EmoteCreate(app->GetDevice());
  ASSERT_NE(device, nullptr);
  std::vector<std::string> journal;
  AnimatedCharacterHooks hooks;
  // The hooks refer to the local journal and character, so they must be removed before those go
  // out of scope.
  hooks.prepareCapture = [&] {
    journal.push_back("prepare");
    character.FillRect(0, 0, 10, 10, 0xFF0000FF, 1);  // blue in the stand-by target
  };
  hooks.finishCapture = [&] {
    journal.push_back("finish");
    character.FillRect(0, 0, 10, 10, 0xFFFF0000, 1);
  };
  hooks.device = device;
  SetAnimatedCharacterHooks(hooks);
  // Being declared last among these locals, this guard is destroyed before what the hooks refer
  // to, even when an ASSERT leaves the test early.
  struct Forget {
    ~Forget() { SetAnimatedCharacterHooks({}); }
  } forget;

  CSpriteLayer target;
  ASSERT_EQ(target.Create(0, 0, 1280, 720, CSprite::kNoPriority), 1);
  app->CaptureScreen(&target);
  target.Lock();
  uint32_t captured;
  std::memcpy(&captured, target.GetPixelAddress(105, 105), 4);
  target.Unlock();
  EXPECT_EQ(captured, 0xFF0000FFu) << "the capture draws what the stand-by target holds";
  EXPECT_EQ(journal, (std::vector<std::string>{"prepare", "finish"}));
  character.Lock();
  uint32_t shown;
  // Addresses are relative to the layer: (5, 5) in the character is the point captured at (105,
  // 105), as the sprite sits at (100, 100).
  std::memcpy(&shown, character.GetPixelAddress(5, 5), 4);
  character.Unlock();
  EXPECT_EQ(shown, 0xFFFF0000u) << "the character's own target is back";

  // Lost and reset: the characters' device hears of it once.
  const auto losses = [&] {
    const std::vector<std::string> log = device->GetCallLog();
    return std::count(log.begin(), log.end(), "OnDeviceLost()");
  };
  Script().presentResults.push_back(platform::kRenderDeviceLost);
  app->Present();
  Script().cooperativeLevels = {platform::kRenderDeviceNotReset, platform::kRenderDeviceNotReset};
  app->Render();
  EXPECT_EQ(Script().resets, 1);
  EXPECT_EQ(losses(), 1);
  // The hooks still hold the raw device pointer, so they are cleared before the device is
  // released.
  SetAnimatedCharacterHooks({});
  device->Release();
}
