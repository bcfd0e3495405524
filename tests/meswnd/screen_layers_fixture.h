// The screen-layer state on a real document: the sprite layers 0 (screen), 2 (screen image),
// 3 (work) and 6 (transition) as plain 1280 x 720 pictures, a layer archive of flat-coloured
// pictures, and an application whose every pump moves the injected clock one tick on and runs the
// test's task list, so blocking transitions are seen tick by tick.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/akb_writer.h"
#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/win_hook.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/screen_layers.h"
#include "platform/clock.h"
#include "script/document_fixture.h"
#include "script/game_parts.h"
#include "support/flat_picture.h"
#include "support/test_screen_host.h"
#include "support/ticking_app.h"
#include "ui/screen_context.h"

// Colours as layers hold them (B, G, R, A from the low byte up: 0xAARRGGBB).
constexpr uint32_t kGreen = 0xFF00FF00;  // the colour key
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kUntouched = 0xFF123456;
// The screen image's quadrants, split at (640, 360).
constexpr uint32_t kQuadrant[4] = {0xFF402010, 0xFF403010, 0xFF404010, 0xFF405010};

inline uint32_t Quadrant(int32_t x, int32_t y) { return kQuadrant[(x >= 640 ? 1 : 0) + (y >= 360 ? 2 : 0)]; }

// A picture whose pixel (x, y) is colour(x, y) inside the stored rectangle.
inline ArchiveMember Picture(const std::string& name, uint32_t width, uint32_t height,
                             const std::function<uint32_t(int32_t, int32_t)>& colour, platform::Rect stored = {}) {
  if (stored.right == 0) stored = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  std::vector<uint32_t> pixels(size_t{width} * height, 0);
  for (int32_t y = 0; y < static_cast<int32_t>(height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(width); ++x) pixels[size_t(y) * width + x] = colour(x, y);
  }
  return PictureMember(name, width, height, pixels, stored);
}

inline ArchiveMember Flat(const std::string& name, uint32_t width, uint32_t height, uint32_t colour) {
  return Picture(name, width, height, [colour](int32_t, int32_t) { return colour; });
}

class ScreenLayersFixture : public DocumentFixture {
 protected:
  std::unique_ptr<CWinApp> MakeApplication() override {
    auto app = std::make_unique<TickingApp>();
    app_ = app.get();
    return app;
  }
  void SetUp() override {
    DocumentFixture::SetUp();
    platform::SetClockSource([this] { return app_->now; });
    GetInput()->Create(0, hooks_);
  }
  void TearDown() override {
    GetInput()->Destroy(hooks_);
    DestroyInput();
    platform::SetClockSource(nullptr);
    DocumentFixture::TearDown();
  }

  // The document on a game of the standard pictures (and those given), with the four layers.
  void StartGame(std::vector<ArchiveMember> pictures = {}) {
    pictures.push_back(Picture("bg.akb", 1280, 720, Quadrant));
    // Left half the colour key, right half red.
    pictures.push_back(Picture("key.akb", 200, 100, [](int32_t x, int32_t) { return x < 100 ? kGreen : kRed; }));
    pictures.push_back(Flat("red.akb", 200, 100, kRed));
    pictures.push_back(Flat("half.akb", 100, 100, 0x80FFFFFF));  // white at alpha 128
    // Blue stored only at (100, 50) - (300, 250) of a 400 x 300 canvas.
    pictures.push_back(Picture("part.akb", 400, 300, [](int32_t, int32_t) { return kBlue; }, {100, 50, 300, 250}));
    Start({{"start.mes", "end\n"}}, pictures);
    for (int32_t number : {CScreenLayers::kScreenLayer, CScreenLayers::kImageLayer, CScreenLayers::kWorkLayer,
                           CScreenLayers::kTransitionLayer}) {
      std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
      ASSERT_TRUE(layer->Create(0, 0, 1280, 720, CSprite::kNoPriority));
      layer->FillRect(0, 0, 1280, 720, kUntouched, 1);
      document_->RegisterSpriteLayer(number, std::move(layer));
    }
    layers_ = std::make_unique<CScreenLayers>(Context(), state_);
  }
  // The test's document and the game parts it made.
  ScreenContext Context() {
    ScreenContext context;
    context.document = document_.get();
    context.host = &app_->host;
    context.flags = &document_->GetFlags();
    context.gameParts = FindGameParts();
    return context;
  }

  CSpriteLayer* Layer(int32_t number) { return document_->FindSpriteLayer(number); }
  uint32_t Pixel(int32_t layer, int32_t x, int32_t y) { return LayerPixel(Layer(layer), x, y); }

  TickingApp* app_ = nullptr;
  CWinHookList hooks_;
  ScreenLayerState state_;
  std::unique_ptr<CScreenLayers> layers_;
};
